// Edit data files that were damaged or edited by hand: counts that do not match the sections, and
// values that would lead out of the order folder or to something that is not a file.
#include "editformat.h"
#include "gbk.h"
#include "orderinfofile.h"
#include "orderrestore.h"
#include "printphotolistfile.h"
#include "producteditfile.h"
#include "profile.h"
#include "testfiles.h"
#include "uploadlistfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <limits>

#include "orderfolderfixture.h"

#include <gtest/gtest.h>

namespace {

class DamagedEditFilesTest : public OrderFolderTest
{
};

// One kind of list in an edit file: how its count and its entries are written, and what each entry
// reads as.
struct ListKind
{
    const char *name;
    int cap;
    QString (*head)(int count);
    QString (*entry)(int n);
    QString (*expected)(int n); // the value of entry n when its section is there
    QString missing;            // the value of an entry whose section is missing
    // One value per entry read.
    QStringList (*read)(const QString &path, int count, bool *truncated);
};

const QList<ListKind> &listKinds()
{
    static const QList<ListKind> kinds = {
        {"photo list", editformat::kMaxPhotos,
         [](int count) { return QStringLiteral("[main]\ncount=%1\n").arg(count); },
         [](int n) { return QStringLiteral("[%1]\nsrcFile=/p/%1.jpg\nbvalue=1\n").arg(n); },
         [](int n) { return QStringLiteral("/p/%1.jpg").arg(n); }, QStringLiteral("0"),
         [](const QString &path, int, bool *truncated) {
             PhotoList list;
             UploadListFile::read(path, list, truncated);
             QStringList out;
             for (const auto &r : list)
                 out.append(r->srcFile);
             return out;
         }},
        {"print photo list", editformat::kMaxPhotos,
         [](int count) { return QStringLiteral("[main]\npcount=%1\n").arg(count); },
         [](int n) { return QStringLiteral("[%1]\nsrcfile=/p/%1.jpg\n").arg(n); },
         [](int n) { return QStringLiteral("/p/%1.jpg").arg(n); }, QString(),
         [](const QString &path, int, bool *truncated) {
             QStringList out;
             for (const PrintPhotoEntry &p : PrintPhotoListFile::read(path, truncated))
                 out.append(p.srcfile);
             return out;
         }},
        {"order summary", editformat::kMaxItems,
         [](int count) { return QStringLiteral("[main]\npcount=%1\n").arg(count); },
         [](int n) { return QStringLiteral("[%1]\npcode=P%1\nbvalue=1\n").arg(n); },
         [](int n) { return QStringLiteral("P%1").arg(n); }, QStringLiteral("0"),
         [](const QString &path, int, bool *truncated) {
             const OrderInfo info = OrderInfoFile::read(path);
             *truncated = info.truncated;
             QStringList out;
             for (const auto &p : info.products)
                 out.append(p->pcode);
             return out;
         }},
        {"layers of a page", editformat::kMaxItems,
         [](int count) { return QStringLiteral("[01f]\npfcount=%1\n").arg(count); },
         [](int n) { return QStringLiteral("[01f_%1f]\nlayerclass=2\nlayid=%1\n").arg(n); },
         [](int n) { return QString::number(n); }, QStringLiteral("0"),
         [](const QString &path, int, bool *truncated) {
             const auto page = ProductEditFile::restorePage(path, 1, truncated);
             QStringList out;
             for (const auto &l : page->layers)
                 out.append(QString::number(l->layid));
             return out;
         }},
        {"texts of a page", editformat::kMaxItems,
         [](int count) { return QStringLiteral("[01f]\ntfcount=%1\n").arg(count); },
         [](int n) { return QStringLiteral("[01f_%1t]\ntextstr=T%1\n").arg(n); },
         [](int n) { return QStringLiteral("T%1").arg(n); }, QString(),
         [](const QString &path, int, bool *truncated) {
             const auto page = ProductEditFile::restorePage(path, 1, truncated);
             QStringList out;
             for (const auto &t : page->texts)
                 out.append(t->textstr);
             return out;
         }},
        {"pages of a product", editformat::kMaxPages, [](int) { return QString(); },
         [](int n) { return QStringLiteral("[%1]\ntpfile=/t/%2.jpg\n").arg(editformat::pageSection(n)).arg(n); },
         [](int n) { return QStringLiteral("/t/%1.jpg").arg(n); }, QString(),
         [](const QString &path, int count, bool *truncated) {
             PageList pages;
             ProductEditFile::restorePages(path, count, pages, truncated);
             QStringList out;
             for (const auto &p : pages)
                 out.append(p->tpfile);
             return out;
         }},
    };
    return kinds;
}

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int n = from; n <= to; ++n)
        out.append(n);
    return out;
}

// A count within its cap stands, and a missing section gives an entry of defaults in its place, so
// the entries after a gap keep their positions (a layer's upload index points into the photo list).
// A count beyond the cap is damage: nothing past the last section there is read, nothing past the
// cap either, and the caller is told.
TEST_F(DamagedEditFilesTest, CountsAgainstTheSectionsThere)
{
    struct Case
    {
        const char *what;
        int count;
        QList<int> present; // the entry sections in the file (pastCap: 1 to cap + 1)
        int entries;        // -1: the cap
        bool truncated;
    };
    const int pastCap = -1;
    const QList<Case> cases = {
        {"a gap before the last entry", 75, range(1, 70) << 75, 75, false},
        {"missing sections at the end", 8, range(1, 5), 8, false},
        {"an absurd count", 2000000000, range(1, 100), 100, true},
        {"an absurd count and a gap", 2000000000, range(1, 3) << 10, 10, true},
        {"more sections than the cap", pastCap, {}, -1, true},
        {"a negative count", -5, range(1, 3), 0, false},
    };
    const QString path = m_orderFolder + QStringLiteral("list.spf");
    for (const ListKind &kind : listKinds()) {
        for (const Case &c : cases) {
            const int count = c.count == pastCap ? kind.cap + 1 : c.count;
            const QList<int> present = c.count == pastCap ? range(1, kind.cap + 1) : c.present;
            const int entries = c.entries < 0 ? kind.cap : c.entries;
            QString text = kind.head(count);
            for (int n : present)
                text += kind.entry(n);
            const QSet<int> there(present.begin(), present.end());
            writeRaw(path, text);

            bool truncated = !c.truncated;
            const QStringList got = kind.read(path, count, &truncated);
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            EXPECT_EQ(got.size(), entries);
            EXPECT_EQ(truncated, c.truncated);
            for (int n = 1; n <= std::min<int>(entries, got.size()); ++n) {
                const QString want = there.contains(n) ? kind.expected(n) : kind.missing;
                if (got[n - 1] != want) {
                    ADD_FAILURE() << "entry " << n << ": " << got[n - 1].toStdString() << ", not "
                                  << want.toStdString();
                    break;
                }
            }
        }
    }
}

// Missing layer and text sections cost nothing on disk, so the records of one product are bounded
// as a whole as well as per page.
TEST_F(DamagedEditFilesTest, RecordsOfAProductAreBoundedAsAWhole)
{
    QString text;
    for (int i = 1; i <= editformat::kMaxPages; ++i)
        text +=
            QStringLiteral("[%1]\npfcount=%2\ntfcount=%2\n").arg(editformat::pageSection(i)).arg(editformat::kMaxItems);
    const QString path = m_orderFolder + QStringLiteral("A01_1.spf");
    writeRaw(path, text);

    PageList pages;
    bool truncated = false;
    ProductEditFile::restorePages(path, editformat::kMaxPages, pages, &truncated);
    ASSERT_EQ(pages.pageCount(), editformat::kMaxPages);
    int records = 0;
    for (const auto &p : pages)
        records += p->layerCount() + p->textCount();
    EXPECT_EQ(records, editformat::kMaxProductRecords);
    EXPECT_TRUE(truncated);
}

TEST_F(DamagedEditFilesTest, RestoreTellsOfADamagedCount)
{
    writeRaw(OrderInfoFile::path(m_orderFolder),
             QStringLiteral("[main]\npcount=2000000000\n[1]\npcode=A01\nmakeid=1\nbvalue=1\npagenum=2\n"));
    writeRaw(ProductEditFile::path(m_orderFolder, QStringLiteral("A01"), QStringLiteral("1")),
             QStringLiteral("[01f]\npfcount=1\n[01f_1f]\nlayerclass=2\n"));
    writeRaw(UploadListFile::path(m_orderFolder), QStringLiteral("[main]\ncount=1\n[1]\nsrcFile=/p/1.jpg\n"));
    const RestoredOrder damaged = OrderRestore::restoreOrder(m_datePath, m_run);
    ASSERT_EQ(damaged.basket.size(), 1u);
    EXPECT_EQ(damaged.pages.pageCount(), 2);
    EXPECT_EQ(damaged.photos.size(), 1u);
    EXPECT_TRUE(damaged.truncated);

    writeRaw(OrderInfoFile::path(m_orderFolder),
             QStringLiteral("[main]\npcount=1\n[1]\npcode=A01\nmakeid=1\nbvalue=1\npagenum=2\n"));
    EXPECT_FALSE(OrderRestore::restoreOrder(m_datePath, m_run).truncated);
}

// Paths that name a device, a FIFO or a folder: opening one later would wait for a writer or read
// without end. Every such path in an edit file reads as if its key were missing.
TEST_F(DamagedEditFilesTest, PathsThatNameNoRegularFileReadAsMissing)
{
    const QString regular = m_orderFolder + QStringLiteral("photobk/1.jpg");
    ASSERT_TRUE(writeFile(regular, "jpeg"));
    struct Case
    {
        QString path;
        bool kept;
    };
    QList<Case> cases = {
        {regular, true},
        {m_orderFolder + QStringLiteral("photobk/not yet there.jpg"), true},
        {m_orderFolder + QStringLiteral("photobk"), false},
    };
#ifdef Q_OS_UNIX
    const QString fifo = m_orderFolder + QStringLiteral("photobk/fifo.jpg");
    ASSERT_TRUE(makeFifo(fifo));
    cases.append({fifo, false});
    if (QFileInfo::exists(QStringLiteral("/dev/zero"))) {
        cases.append({QStringLiteral("/dev/zero"), false});
        const QString link = m_orderFolder + QStringLiteral("photobk/zero.jpg");
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
        cases.append({link, false});
    }
#endif
    const QString product = m_orderFolder + QStringLiteral("A01_1.spf");
    const QString photos = UploadListFile::path(m_orderFolder);
    const QString prints = m_orderFolder + QStringLiteral("P01_1.spf");
    for (const Case &c : cases) {
        const QString v = c.path;
        writeRaw(product, QStringLiteral("[01f]\npfcount=1\nbdiy=1\nlayclass=12\ntpfile=%1\ndiyfile=%1\nphotofile=%1\n"
                                         "bkfile=%1\n[01f_1f]\nlayerclass=0\nmaskfile=%1\nphotofile=%1\nbkfile=%1\n")
                              .arg(v));
        writeRaw(photos, QStringLiteral("[main]\ncount=1\n[1]\nsrcFile=%1\nbvalue=1\n").arg(v));
        writeRaw(prints, QStringLiteral("[main]\npcount=1\n[1]\nsrcfile=%1\n").arg(v));

        const auto page = ProductEditFile::restorePage(product, 1);
        ASSERT_NE(page->background, nullptr);
        ASSERT_EQ(page->layerCount(), 1);
        const CLayerRecord &l = *page->layer(0);
        PhotoList list;
        UploadListFile::read(photos, list);
        ASSERT_EQ(list.size(), 1u);
        const QList<PrintPhotoEntry> printList = PrintPhotoListFile::read(prints);
        ASSERT_EQ(printList.size(), 1);

        const QStringList got = {page->tpfile,
                                 page->diyfile,
                                 page->background->photofile,
                                 page->background->bkfile,
                                 l.maskfile,
                                 l.photofile,
                                 l.bkfile,
                                 list[0]->srcFile,
                                 printList[0].srcfile};
        const QStringList missing = {"", "", "", "", "", "", "", "0", ""};
        QStringList want;
        for (const QString &m : missing)
            want.append(c.kept ? v : m);
        EXPECT_EQ(got, want) << v.toStdString();
    }
}

// Values that are joined into a path as one name (product code and make number form the edit
// file's name, the template id the template folder's, a border frame id a folder under its
// library), and the server names of photos.
TEST_F(DamagedEditFilesTest, NamesThatBecomePathPartsStayInTheirFolder)
{
    struct Case
    {
        const char *value;
        bool plain, remote; // kept as a name, kept as a server name
    };
    const QList<Case> cases = {
        {"A01", true, true},
        {"T 7", true, true},
        {"相册", true, true},
        {"..", false, false},
        {"...", false, false},
        {"../other", false, false},
        {"a/b", false, true},
        {"2019-1-7\\R\\photo\\1.jpg", false, true},
        {"..\\..\\x.jpg", false, false},
        {"/etc/passwd", false, false},
        {"C:\\x", false, false},
        {"a/../../b", false, false},
    };
    const QString summary = OrderInfoFile::path(m_orderFolder);
    const QString product = m_orderFolder + QStringLiteral("A01_1.spf");
    const QString photos = UploadListFile::path(m_orderFolder);
    for (const Case &c : cases) {
        const QString v = QString::fromUtf8(c.value);
        writeRaw(summary, QStringLiteral("[main]\npcount=1\n[1]\npcode=%1\nmakeid=%1\ntpid=%1\npname=%1\n").arg(v));
        writeRaw(product,
                 QStringLiteral("[01f]\npfcount=1\n[01f_1f]\nlayerclass=1\nphotofile=p.jpg\npurlid=%1\n").arg(v));
        writeRaw(photos, QStringLiteral("[main]\ncount=1\n[1]\nsrcFile=a.jpg\ndstFile=%1\n").arg(v));

        const OrderInfo info = OrderInfoFile::read(summary);
        ASSERT_EQ(info.products.size(), 1u);
        const CProductRecord &p = *info.products[0];
        const auto page = ProductEditFile::restorePage(product, 1);
        ASSERT_EQ(page->layerCount(), 1);
        PhotoList list;
        UploadListFile::read(photos, list);
        ASSERT_EQ(list.size(), 1u);

        SCOPED_TRACE(c.value);
        EXPECT_EQ(p.pcode, c.plain ? v : QStringLiteral("0"));
        EXPECT_EQ(p.makeid, c.plain ? v : QStringLiteral("0"));
        EXPECT_EQ(p.tpid, c.plain ? v : QStringLiteral("0"));
        EXPECT_EQ(p.pname, v); // only a label
        EXPECT_EQ(page->layer(0)->purlid, c.plain ? v : QStringLiteral("1"));
        EXPECT_EQ(list[0]->dstFile, c.remote ? v : QStringLiteral("0"));
    }
}

TEST_F(DamagedEditFilesTest, RestoreReadsNothingOutsideTheOrderFolder)
{
    // A product edit file beside the order folder, and a summary whose product code leads there.
    writeRaw(m_datePath + QStringLiteral("other/A01_1.spf"),
             QStringLiteral("[01f]\npfcount=1\n[01f_1f]\nlayerclass=2\n"));
    writeRaw(OrderInfoFile::path(m_orderFolder),
             QStringLiteral("[main]\npcount=1\n[1]\npcode=../other/A01\nmakeid=1\nbvalue=1\npagenum=1\n"));
    const RestoredOrder o = OrderRestore::restoreOrder(m_datePath, m_run);
    ASSERT_EQ(o.basket.size(), 1u);
    EXPECT_EQ(o.basket[0]->pcode, QStringLiteral("0"));
    ASSERT_EQ(o.pages.pageCount(), 1);
    EXPECT_EQ(o.pages.page(1)->layerCount(), 0);

    // A run number is one folder name.
    const RestoredOrder viaRun =
        OrderRestore::restoreOrder(m_dir.path() + QStringLiteral("/orderpath/"), QStringLiteral("2019-1-7/") + m_run);
    EXPECT_TRUE(viaRun.basket.empty());
    EXPECT_TRUE(OrderInfoFile::path(m_datePath, QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(UploadListFile::path(m_datePath, QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(ProductEditFile::path(m_orderFolder, QStringLiteral("../A01"), QStringLiteral("1")).isEmpty());
}

// An edit file that is a FIFO, a device or a folder, or that is far larger than any edit file can
// be, reads as a missing file.
TEST_F(DamagedEditFilesTest, EditFilesThatAreNoRegularFileOfBoundedSizeReadAsMissing)
{
    const QString path = UploadListFile::path(m_orderFolder);
    const QByteArray list = "[main]\ncount=1\n[1]\nsrcFile=/p/1.jpg\n";
    struct Case
    {
        const char *what;
        std::function<bool()> make;
    };
    QList<Case> cases = {
        {"a folder", [&] { return QDir().mkpath(path); }},
        {"a giant",
         [&] {
             // A hole up to the bound, then an entry.
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.seek(editformat::kMaxEditFileBytes) && f.write("\n" + list) > 0;
         }},
    };
#ifdef Q_OS_UNIX
    cases.append({"a FIFO", [&] { return makeFifo(path); }});
    if (QFileInfo::exists(QStringLiteral("/dev/zero")))
        cases.append({"a link to /dev/zero", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); }});
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path).removeRecursively();
        QFile::remove(path);
        Profile::forget(path);
        ASSERT_TRUE(c.make());
        PhotoList photos;
        UploadListFile::read(path, photos);
        EXPECT_TRUE(photos.empty());
    }
    // The same entry in a file of ordinary size is read.
    QFile::remove(path);
    writeRaw(path, QString::fromLatin1(list));
    PhotoList photos;
    UploadListFile::read(path, photos);
    EXPECT_EQ(photos.size(), 1u);
}

// A decimal beyond the range of its float field saturates (a plain conversion would be undefined).
TEST_F(DamagedEditFilesTest, DecimalsBeyondAFloatSaturate)
{
    const QString product = m_orderFolder + QStringLiteral("A01_1.spf");
    writeRaw(product, QStringLiteral("[01f]\npfcount=1\ntfcount=1\n[01f_1f]\nlayerclass=2\nzoomrate=1e300\n"
                                     "photorate=-4e38\n[01f_1t]\nfontsize=3e39\nlinewidth=12.5\n"));
    const auto page = ProductEditFile::restorePage(product, 1);
    ASSERT_EQ(page->layerCount(), 1);
    ASSERT_EQ(page->textCount(), 1);
    EXPECT_EQ(page->layer(0)->zoomrate, std::numeric_limits<float>::max());
    EXPECT_EQ(page->layer(0)->photorate, -std::numeric_limits<float>::max());
    EXPECT_EQ(page->text(0)->fontsize, std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(page->text(0)->linewidth, 12.5f);
}

} // namespace
