// Edit data files that were damaged or edited by hand: counts that do not match the sections.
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
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes edit files as GBK text into a temporary order folder and checks what the readers return
// when counts and sections disagree. The table of list kinds gives each reader the same shape, so
// one set of damage cases runs against all of them. Two further tests cover the limit on the
// records of a whole product and the restore of a complete order. The readers report damage
// through a truncated flag, which the tests check along with the entries.
class DamagedEditFilesTest : public ::testing::Test
{
protected:
    // Both folder paths end with '/', because file names are appended to them directly.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_datePath = m_dir.path() + QStringLiteral("/orderpath/2019-1-7/");
        m_run = QStringLiteral("20190107001");
        m_orderFolder = m_datePath + m_run + u'/';
        ASSERT_TRUE(QDir().mkpath(m_orderFolder));
    }

    // The tests write the same path again with new text, so Profile has to forget the path after
    // each write, not before it. The assertion leaves only this helper: a failed write marks the
    // test as failed but does not stop it.
    static void writeRaw(const QString &path, const QString &text)
    {
        ASSERT_TRUE(writeFile(path, gbk::encode(text)));
        Profile::forget(path);
    }

    QTemporaryDir m_dir;
    QString m_datePath, m_run, m_orderFolder;
};

// One kind of list in an edit file: how its count and its entries are written, and what each entry
// reads as.
struct ListKind
{
    const char *name;
    // The highest count the reader accepts. The test writes one section more than this to see the
    // list cut.
    int cap;
    QString (*head)(int count);
    QString (*entry)(int n);
    QString (*expected)(int n); // the value of entry n when its section is there
    // A null string here also matches an empty value, since QString's == does not tell the two
    // apart.
    QString missing;            // the value of an entry whose section is missing
    // One value per entry read.
    QStringList (*read)(const QString &path, int count, bool *truncated);
};

// The lambdas capture nothing, so they convert to the plain function pointers of ListKind. The
// table is built on the first call and shared after that.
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
             // This reader returns its flag inside the result, so it is copied out to fit the
             // common signature.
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
             // Page 1 is section 01f and its layers are 01f_1f, 01f_2f and so on. Each layer
             // carries its own number as layid, so an entry that moved to another position shows
             // up.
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
             // Text sections end in t where layer sections end in f. The head sets only tfcount,
             // so the page has no layers that could use up a limit.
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
             // The number of pages comes from the caller and not from the file, which is why the
             // head is empty and only this reader uses its count argument.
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

// Both ends are included, so range(1, 3) gives 1, 2, 3. The list is empty when from is greater
// than to.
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
        QList<int> present; // cap + 1 stands for "up to one past the cap"
        int entries;        // -1: the cap
        bool truncated;
    };
    // Marks a count that depends on the kind and so cannot stand in the table. The negative count
    // case uses -5 to stay clear of this value.
    const int pastCap = -1;
    // In the first case sections 71 to 74 are missing, yet 75 entries are expected. In the fourth,
    // sections 1, 2, 3 and 10 give 10 entries, with 4 to 9 as defaults. The numbers hold only
    // while each cap is at least 100.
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
            writeRaw(path, text);

            // Starts as the opposite of the expected value, so a reader that leaves the flag
            // untouched fails.
            bool truncated = !c.truncated;
            const QStringList got = kind.read(path, count, &truncated);
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            EXPECT_EQ(got.size(), entries);
            EXPECT_EQ(truncated, c.truncated);
            // The size check above does not end the test, so the loop stops at the shorter of the
            // two lengths to keep got[n - 1] in range.
            for (int n = 1; n <= std::min<int>(entries, got.size()); ++n) {
                const QString want = present.contains(n) ? kind.expected(n) : kind.missing;
                if (got[n - 1] != want) {
                    ADD_FAILURE() << "entry " << n << ": " << got[n - 1].toStdString() << ", not "
                                  << want.toStdString();
                    // One lost entry shifts all that follow, so only the first mismatch is
                    // reported.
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
    // Each page asks for kMaxItems layers and as many texts, both within the limit of a page, and
    // has no section for any of them.
    QString text;
    for (int i = 1; i <= editformat::kMaxPages; ++i)
        text +=
            QStringLiteral("[%1]\npfcount=%2\ntfcount=%2\n").arg(editformat::pageSection(i)).arg(editformat::kMaxItems);
    const QString path = m_orderFolder + QStringLiteral("A01_1.spf");
    writeRaw(path, text);

    PageList pages;
    bool truncated = false;
    // The page count is exactly at its cap, so the flag expected below can come only from the
    // limit on records.
    ProductEditFile::restorePages(path, editformat::kMaxPages, pages, &truncated);
    ASSERT_EQ(pages.pageCount(), editformat::kMaxPages);
    int records = 0;
    for (const auto &p : pages)
        records += p->layerCount() + p->textCount();
    // Equality checks both sides: the reader fills the product up to the limit and stops there.
    EXPECT_EQ(records, editformat::kMaxProductRecords);
    EXPECT_TRUE(truncated);
}

// The damage sits in one file of the order, and the restored order as a whole has to carry the
// flag.
TEST_F(DamagedEditFilesTest, RestoreTellsOfADamagedCount)
{
    writeRaw(OrderInfoFile::path(m_orderFolder),
             QStringLiteral("[main]\npcount=2000000000\n[1]\npcode=A01\nmakeid=1\nbvalue=1\npagenum=2\n"));
    // The summary gives the product 2 pages, but only page 01f is written here. The second page is
    // still restored, from defaults.
    writeRaw(ProductEditFile::path(m_orderFolder, QStringLiteral("A01"), QStringLiteral("1")),
             QStringLiteral("[01f]\npfcount=1\n[01f_1f]\nlayerclass=2\n"));
    writeRaw(UploadListFile::path(m_orderFolder), QStringLiteral("[main]\ncount=1\n[1]\nsrcFile=/p/1.jpg\n"));
    const RestoredOrder damaged = OrderRestore::restoreOrder(m_datePath, m_run);
    ASSERT_EQ(damaged.basket.size(), 1u);
    EXPECT_EQ(damaged.pages.pageCount(), 2);
    EXPECT_EQ(damaged.photos.size(), 1u);
    EXPECT_TRUE(damaged.truncated);

    // Only the count changes and the other files stay as they were, so the flag above is due to
    // the count alone.
    writeRaw(OrderInfoFile::path(m_orderFolder),
             QStringLiteral("[main]\npcount=1\n[1]\npcode=A01\nmakeid=1\nbvalue=1\npagenum=2\n"));
    EXPECT_FALSE(OrderRestore::restoreOrder(m_datePath, m_run).truncated);
}

} // namespace
