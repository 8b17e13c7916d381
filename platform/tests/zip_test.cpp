// ZipReader against real archives written with minizip's zip interface.
#include "gbk.h"
#include "paths.h"
#include "testfiles.h"
#include "zipbuilder.h"
#include "zipreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary folder, deleted with the fixture. The out folder is not
// created here, so tests that do not make it themselves also check that extraction does.
class ZipReaderTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString zipPath() const { return tmp.filePath(QStringLiteral("t.zip")); }
    QString outDir() const { return tmp.filePath(QStringLiteral("out")); }
};

TEST_F(ZipReaderTest, ExtractsMembersWithTheirFolders)
{
    // One entry uses a backslash as separator, one is a bare folder, and one is a file without
    // content, which must not be mistaken for a folder.
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "[main]\r\npagenumb=2\r\n"},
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
    // Five entries give four files: empty/ yields only a folder, checked separately, and
    // page\2.jpg lands beside page/1.jpg because extraction takes its backslash as a separator,
    // though name() keeps it.
    EXPECT_EQ(filesBelow(outDir()), QStringList({"deep/er/x.txt", "frameini.ini", "page/1.jpg", "page/2.jpg"}));
    EXPECT_EQ(readFile(outDir() + "/page/1.jpg"), QByteArray(70000, 'a'));
    EXPECT_EQ(readFile(outDir() + "/page/2.jpg"), QByteArray("two"));
    EXPECT_TRUE(QFileInfo(outDir() + "/empty").isDir());
    EXPECT_TRUE(QFileInfo::exists(outDir() + "/deep/er/x.txt"));

    // extract() to an explicit path creates the path's folders.
    const QString target = tmp.filePath("a/b/c.ini");
    EXPECT_TRUE(zip.extract(0, target));
    EXPECT_EQ(readFile(target), QByteArray("[main]\r\npagenumb=2\r\n"));
    zip.close();
    EXPECT_FALSE(zip.isOpen());
    EXPECT_EQ(zip.count(), 0);
}

TEST_F(ZipReaderTest, NamesAreGbkUnlessFlaggedUtf8)
{
    const QString chinese = QStringLiteral("模板/封面.jpg");
    // The same name is stored twice, as GBK bytes and as UTF-8 with the flag set; the contents
    // differ so that the file read back shows which member was extracted.
    ASSERT_TRUE(makeZip(zipPath(), {{gbk::encode(chinese), "gbk"}, {chinese.toUtf8(), "utf8", true}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    EXPECT_EQ(zip.name(0), chinese);
    EXPECT_EQ(zip.name(1), chinese);
    EXPECT_EQ(zip.name(7), QString());
    ASSERT_TRUE(zip.extractInto(0, outDir()));
    EXPECT_EQ(readFile(outDir() + "/" + chinese), QByteArray("gbk"));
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
    QList<ZipMember> entries;
    for (const QByteArray &name : bad)
        entries.append(ZipMember{name, "evil"});
    entries.append(ZipMember{"good.txt", "good"});
    ASSERT_TRUE(makeZip(zipPath(), entries));

    // The folder sits two levels down so that "../.." escapes still land inside tmp, where we look.
    const QString folder = tmp.filePath("x/y/out");
    ASSERT_TRUE(QDir().mkpath(folder));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    // Bad names do not stop the archive from opening: they are counted, and each is refused when
    // extracted.
    ASSERT_EQ(zip.count(), bad.size() + 1);
    for (int i = 0; i < bad.size(); ++i) {
        // The non-empty start value shows that a refused extraction clears the output path.
        QString written = QStringLiteral("unchanged");
        EXPECT_FALSE(zip.extractInto(i, folder, &written)) << bad.at(i).constData();
        EXPECT_TRUE(written.isEmpty());
    }
    EXPECT_TRUE(zip.extractInto(bad.size(), folder));
    // The search covers the whole temporary folder, not just the target, so an escaped file would
    // show up; the archive lies there too and is taken out of the list.
    QStringList all = filesBelow(tmp.path());
    all.removeAll(QStringLiteral("t.zip"));
    EXPECT_EQ(all, QStringList({"x/y/out/good.txt"}));
}

TEST_F(ZipReaderTest, ExtractRefusesTargetOutsideRoot)
{
    ASSERT_TRUE(makeZip(zipPath(), {{"a.txt", "a"}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    const QString root = tmp.filePath("root");
    // With a root given, the target is judged after .. is resolved: root/../outside.txt is a
    // sibling of root, not a file below it.
    EXPECT_FALSE(zip.extract(0, root + "/../outside.txt", root));
    EXPECT_FALSE(zip.extract(0, tmp.filePath("rootsibling/a.txt"), root)); // a prefix is not "inside"
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("outside.txt")));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("rootsibling")));
    EXPECT_TRUE(zip.extract(0, root + "/sub/a.txt", root));
}

TEST_F(ZipReaderTest, CorruptArchivesAreRefused)
{
    ASSERT_TRUE(makeZip(zipPath(), {{"a.txt", QByteArray(5000, 'q')}, {"b.txt", "bbb"}}));
    const QByteArray good = readFile(zipPath());
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // A zip is read from the end record at its tail. The first half lacks that record; the last 30
    // bytes keep the 22-byte record but only a scrap of the directory it points to.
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
        EXPECT_EQ(zip.error(), ZipReader::Error::Unreadable) << c.what;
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
    ASSERT_TRUE(makeZip(zipPath(), {{"a.txt", content, false, true}}));
    QByteArray bytes = readFile(zipPath());
    // Finding the content verbatim needs the member to be stored uncompressed, hence the last true
    // in its entry.
    const qsizetype at = bytes.indexOf(content);
    ASSERT_GT(at, 0);
    // The content is 16 × 100 = 1600 bytes, so offset 500 lies inside it; 500 mod 16 is 4, so a
    // '4' becomes X and the size stays the same.
    bytes[at + 500] = 'X'; // the CRC no longer matches
    QFile f(zipPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    ZipReader zip;
    // Opening still succeeds because only member data was changed, not the directory; the mismatch
    // comes out during extraction.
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
    EXPECT_EQ(readFile(old), QByteArray("previous"));
    EXPECT_EQ(filesBelow(tmp.filePath("old")), QStringList({"a.txt"})); // no temp file left behind
}

// A GBK name may end in a character whose second byte is that of '\' (0x5c): it is a file.
TEST_F(ZipReaderTest, GbkNameEndingInTheBackslashByteIsAFile)
{
    const QString name = QStringLiteral("相框乗"); // 乗 is 0x81 0x5c in GBK
    // This guards the premise: the encoded name really ends in 0x5c, so a folder test on the raw
    // last byte would misjudge it.
    ASSERT_TRUE(gbk::encode(name).endsWith('\\'));
    // The second name ends in a real backslash after a complete character, so it does denote a
    // folder.
    ASSERT_TRUE(makeZip(zipPath(), {{gbk::encode(name), "frame"}, {gbk::encode(QStringLiteral("蒙版\\")), {}}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    EXPECT_EQ(zip.name(0), name);
    EXPECT_FALSE(zip.isDirectory(0));
    EXPECT_TRUE(zip.isDirectory(1));
    ASSERT_TRUE(zip.extractInto(0, outDir()));
    EXPECT_EQ(readFile(outDir() + u'/' + name), QByteArray("frame"));
}

// Archives past the limits, and archives whose members share bytes, are refused at open, before
// anything is extracted; the end record's count is not trusted alone.
TEST_F(ZipReaderTest, LimitsAndOverlappingMembersRefuseTheArchive)
{
    // a is 13 × 20 = 260 bytes and b is 6, together 266; the tight byte limits below are set
    // around that sum.
    const QByteArray a = QByteArray("first member ").repeated(20), b = "second";
    const QByteArray inner = storedRecord("b.txt", b);
    struct Case
    {
        const char *what;
        std::function<bool(const QString &)> make;
        ZipLimits limits;
        ZipReader::Error error;
    };
    const Case cases[] = {
        {"within the limits",
         [&](const QString &p) {
             return makeZip(p, {{"a.txt", a}, {"b.txt", b}});
         },
         {2, 266},
         ZipReader::Error::None},
        {"one member too many",
         [&](const QString &p) {
             return makeZip(p, {{"a.txt", a}, {"b.txt", b}, {"c.txt", b}});
         },
         {2, 1000},
         ZipReader::Error::TooManyMembers},
        {"one byte too many",
         [&](const QString &p) {
             // The total of 266 bytes meets a limit of 265; the first case shows that a total
             // equal to the limit still passes.
             return makeZip(p, {{"a.txt", a}, {"b.txt", b}});
         },
         {2, 265},
         ZipReader::Error::TooLarge},
        {"a member claiming 3.75 GiB",
         [&](const QString &p) {
             // Only the declared size is raised while the data stays at 260 bytes, so the limit
             // must be applied to what the archive claims.
             return makeZip(p, {{"a.txt", a}}) && setDeclaredSize(p, 0, 0xf0000000u);
         },
         ZipLimits(), ZipReader::Error::TooLarge},
        {"members laid out one after another",
         [&](const QString &p) {
             const QByteArray first = storedRecord("a.txt", a);
             // b's offset is the size of a's record, so the two touch without sharing a byte,
             // which must be accepted.
             return writeRawZip(p, first + storedRecord("b.txt", b),
                                {{"a.txt", a, 0}, {"b.txt", b, quint32(first.size())}});
         },
         ZipLimits(), ZipReader::Error::None},
        {"eight entries on one stream",
         [&](const QString &p) {
             QList<RawEntry> entries;
             // Eight names all point at the record at offset 0, so 260 bytes of content would
             // unpack to 8 × 260 = 2080.
             for (int i = 1; i <= 8; ++i)
                 entries.append({"a" + QByteArray::number(i) + ".txt", a, 0});
             return writeRawZip(p, storedRecord("a1.txt", a), entries);
         },
         ZipLimits(), ZipReader::Error::Overlapping},
        {"an entry inside another's data",
         [&](const QString &p) {
             // a's data is itself a complete record for b.txt. It begins after a's 30-byte local
             // header and 5-byte name, at 35, and the second entry points there.
             return writeRawZip(p, storedRecord("a.txt", inner), {{"a.txt", inner, 0}, {"b.txt", b, 30 + 5}});
         },
         ZipLimits(), ZipReader::Error::Overlapping},
    };
    for (const Case &c : cases) {
        QFile::remove(zipPath());
        ASSERT_TRUE(c.make(zipPath())) << c.what;
        ZipReader zip;
        EXPECT_EQ(zip.open(zipPath(), c.limits), c.error == ZipReader::Error::None) << c.what;
        EXPECT_EQ(zip.error(), c.error) << c.what;
        if (c.error != ZipReader::Error::None) {
            EXPECT_EQ(zip.count(), 0) << c.what;
            continue;
        }
        for (int i = 0; i < zip.count(); ++i)
            EXPECT_TRUE(zip.extractInto(i, outDir())) << c.what;
        EXPECT_EQ(readFile(outDir() + "/a.txt"), a) << c.what;
        EXPECT_EQ(readFile(outDir() + "/b.txt"), b) << c.what;
        // The folder is removed so that the next accepted case cannot pass on files left by this
        // one.
        QDir(outDir()).removeRecursively();
    }
}

// There is no password to give: an encrypted member is not extracted, not even as garbage.
TEST_F(ZipReaderTest, EncryptedMemberIsNotExtracted)
{
    // Only the second member has a password, its last field; the first must still come out, so
    // encryption is refused per member, not per archive.
    ASSERT_TRUE(makeZip(zipPath(), {{"plain.txt", "plain"}, {"secret.txt", "secret", false, false, false, "pw"}}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    EXPECT_FALSE(zip.isEncrypted(0));
    ASSERT_TRUE(zip.isEncrypted(1));
    EXPECT_TRUE(zip.extractInto(0, outDir()));
    EXPECT_FALSE(zip.extractInto(1, outDir()));
    EXPECT_EQ(filesBelow(outDir()), QStringList({"plain.txt"}));
}

// A sub-folder of the target that is a link to elsewhere does not let a member out.
TEST_F(ZipReaderTest, LinkedSubFolderDoesNotLeadOutside)
{
    ASSERT_TRUE(makeZip(zipPath(), {{"sub/evil.txt", "evil"}, {"sub2/evil.txt", "evil"}}));
    const QString elsewhere = tmp.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(outDir()));
    // As text, out/sub/evil.txt lies inside out; only resolving the link shows that it leads
    // elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere, outDir() + "/sub"));
    // This link dangles: a plain existence check reports sub2 as missing, though writing through
    // it could create the folder it names.
    ASSERT_TRUE(QFile::link(tmp.filePath("nowhere"), outDir() + "/sub2"));
    ZipReader zip;
    ASSERT_TRUE(zip.open(zipPath()));
    EXPECT_FALSE(zip.extractInto(0, outDir()));
    EXPECT_FALSE(zip.extract(0, outDir() + "/sub/evil.txt", outDir()));
    EXPECT_FALSE(zip.extractInto(1, outDir()));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("nowhere")));
}

} // namespace
