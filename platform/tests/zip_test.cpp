// ZipReader against real archives written with minizip's zip interface.
#include "gbk.h"
#include "zipreader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

struct Entry
{
    QByteArray name; // bytes as stored in the archive
    QByteArray data;
    bool utf8Flag = false;
    bool stored = false; // no compression, so tests can find and damage the bytes
};

bool writeZip(const QString &path, const QList<Entry> &entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const Entry &e : entries) {
        zip_fileinfo zi{};
        const int method = e.stored ? 0 : Z_DEFLATED;
        const int level = e.stored ? 0 : Z_DEFAULT_COMPRESSION;
        ok = ok && zipOpenNewFileInZip4_64(zf, e.name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, method, level,
                                           0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                           e.utf8Flag ? (1u << 11) : 0u, 0) == ZIP_OK;
        if (ok && !e.data.isEmpty())
            ok = zipWriteInFileInZip(zf, e.data.constData(), unsigned(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below `folder`, relative, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

class ZipReaderTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString zipPath() const { return tmp.filePath(QStringLiteral("t.zip")); }
    QString outDir() const { return tmp.filePath(QStringLiteral("out")); }
};

TEST_F(ZipReaderTest, ExtractsMembersWithTheirFolders)
{
    ASSERT_TRUE(writeZip(zipPath(), {{"frameini.ini", "[main]\r\npagenumb=2\r\n"},
                                     {"page/1.jpg", QByteArray(70000, 'a')},
                                     {"page\\2.jpg", "two"},
                                     {"empty/", {}},
                                     {"deep/er/x.txt", ""}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    ASSERT_EQ(zip.count(), 5);
    EXPECT_EQ(zip.name(2), QStringLiteral("page\\2.jpg")); // as stored
    EXPECT_TRUE(zip.isDirectory(3));
    EXPECT_FALSE(zip.isDirectory(0));
    for (int i = 0; i < zip.count(); ++i) {
        QString written;
        EXPECT_TRUE(zip.extractInto(i, outDir(), &written)) << i;
        EXPECT_TRUE(written.startsWith(outDir())) << written.toStdString();
    }
    EXPECT_EQ(filesBelow(outDir()), QStringList({"deep/er/x.txt", "frameini.ini", "page/1.jpg", "page/2.jpg"}));
    EXPECT_EQ(readAll(outDir() + "/page/1.jpg"), QByteArray(70000, 'a'));
    EXPECT_EQ(readAll(outDir() + "/page/2.jpg"), QByteArray("two"));
    EXPECT_TRUE(QFileInfo(outDir() + "/empty").isDir());
    EXPECT_TRUE(QFileInfo::exists(outDir() + "/deep/er/x.txt"));

    // extract() to an explicit path creates the path's folders.
    const QString target = tmp.filePath("a/b/c.ini");
    EXPECT_TRUE(zip.extract(0, target));
    EXPECT_EQ(readAll(target), QByteArray("[main]\r\npagenumb=2\r\n"));
    zip.close();
    EXPECT_FALSE(zip.isOpen());
    EXPECT_EQ(zip.count(), 0);
}

TEST_F(ZipReaderTest, NamesAreGbkUnlessFlaggedUtf8)
{
    const QString chinese = QStringLiteral("模板/封面.jpg");
    ASSERT_TRUE(writeZip(zipPath(), {{gbk::encode(chinese), "gbk"}, {chinese.toUtf8(), "utf8", true}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    EXPECT_EQ(zip.name(0), chinese);
    EXPECT_EQ(zip.name(1), chinese);
    EXPECT_EQ(zip.name(7), QString());
    ASSERT_TRUE(zip.extractInto(0, outDir()));
    EXPECT_EQ(readAll(outDir() + "/" + chinese), QByteArray("gbk"));
}

TEST_F(ZipReaderTest, RefusesMembersThatLeaveTheFolder)
{
    const QList<QByteArray> bad = {"../evil.txt",
                                   "..\\evil.txt",
                                   "sub/../../evil.txt",
                                   "sub\\..\\..\\evil.txt",
                                   "/evil-abs.txt",
                                   "\\evil.txt",
                                   "C:\\evil.txt",
                                   "c:evil.txt",
                                   "..",
                                   "sub/.."};
    QList<Entry> entries;
    for (const QByteArray &name : bad)
        entries.append(Entry{name, "evil"});
    entries.append(Entry{"good.txt", "good"});
    ASSERT_TRUE(writeZip(zipPath(), entries));

    // The folder sits two levels down so that "../.." escapes still land inside tmp, where we look.
    const QString folder = tmp.filePath("x/y/out");
    ASSERT_TRUE(QDir().mkpath(folder));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    ASSERT_EQ(zip.count(), bad.size() + 1);
    for (int i = 0; i < bad.size(); ++i) {
        QString written = QStringLiteral("unchanged");
        EXPECT_FALSE(zip.extractInto(i, folder, &written)) << bad.at(i).constData();
        EXPECT_TRUE(written.isEmpty());
    }
    EXPECT_TRUE(zip.extractInto(bad.size(), folder));
    QStringList all = filesBelow(tmp.path());
    all.removeAll(QStringLiteral("t.zip"));
    EXPECT_EQ(all, QStringList({"x/y/out/good.txt"}));
}

TEST_F(ZipReaderTest, ExtractRefusesTargetOutsideRoot)
{
    ASSERT_TRUE(writeZip(zipPath(), {{"a.txt", "a"}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    const QString root = tmp.filePath("root");
    EXPECT_FALSE(zip.extract(0, root + "/../outside.txt", root));
    EXPECT_FALSE(zip.extract(0, tmp.filePath("rootsibling/a.txt"), root)); // a prefix is not "inside"
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("outside.txt")));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("rootsibling")));
    EXPECT_TRUE(zip.extract(0, root + "/sub/a.txt", root));
}

TEST_F(ZipReaderTest, CorruptArchivesAreRefused)
{
    ASSERT_TRUE(writeZip(zipPath(), {{"a.txt", QByteArray(5000, 'q')}, {"b.txt", "bbb"}}));
    const QByteArray good = readAll(zipPath());
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"empty", {}},
        {"not a zip", QByteArray(4096, 'z')},
        {"cut in half", good.left(good.size() / 2)},
        {"tail only", good.right(30)},
    };
    for (const Case &c : cases) {
        const QString path = tmp.filePath(QString::fromLatin1(c.what) + ".zip");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        ZipReader zip;
        EXPECT_FALSE(zip.open(path)) << c.what;
        EXPECT_FALSE(zip.isOpen());
        EXPECT_EQ(zip.count(), 0);
        EXPECT_FALSE(zip.extractInto(0, outDir()));
    }
    ZipReader zip;
    EXPECT_FALSE(zip.open(tmp.filePath("missing.zip")));
}

TEST_F(ZipReaderTest, DamagedMemberLeavesNoFileAndKeepsTheOldOne)
{
    const QByteArray content = QByteArray("0123456789abcdef").repeated(100);
    ASSERT_TRUE(writeZip(zipPath(), {{"a.txt", content, false, true}}));
    QByteArray bytes = readAll(zipPath());
    const qsizetype at = bytes.indexOf(content);
    ASSERT_GT(at, 0);
    bytes[at + 500] = 'X'; // the CRC no longer matches
    QFile f(zipPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    EXPECT_FALSE(zip.extractInto(0, outDir()));
    EXPECT_FALSE(QFileInfo::exists(outDir() + "/a.txt"));

    const QString old = tmp.filePath("old/a.txt");
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("old")));
    QFile o(old);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("previous");
    o.close();
    EXPECT_FALSE(zip.extract(0, old));
    EXPECT_EQ(readAll(old), QByteArray("previous"));
    EXPECT_EQ(filesBelow(tmp.filePath("old")), QStringList({"a.txt"})); // no temp file left behind
}

} // namespace
