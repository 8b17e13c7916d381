// Template package addresses and unpacking, on real zip files built here.
#include "prompter.h"
#include "templatepackage.h"
#include "unpackdlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <minizip/zip.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct Member
{
    QByteArray name; // as stored in the archive (GBK)
    QByteArray data;
};

// Writes the members in the given order, with their names stored as the raw bytes passed in, so a
// test can use GBK names, backslashes or climbing paths.
bool makeZip(const QString &path, const QList<Member> &members)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    // Once a step fails, ok stays false and the remaining calls are skipped, but the archive is
    // still closed at the end.
    bool ok = true;
    for (const Member &m : members) {
        // The zeroed info carries no attributes, so a folder member is marked only by the slash
        // that ends its name.
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zf, m.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, m.data.constData(), unsigned(m.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    // zipClose stands before ok so that it runs after a failure too. It writes the archive's index
    // and frees the handle.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// An archive of no members with a stub before it (as a self-extracting one has).
bool makeEmptyZipWithStub(const QString &path)
{
    if (!makeZip(path, {}))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // An archive of no members is just its 22-byte end record. Written again behind the 4 bytes of
    // "stub" it makes 26 bytes, and the index offset stored in it no longer matches its real
    // place.
    const QByteArray end = f.readAll();
    f.seek(0);
    return f.write(QByteArray("stub") + end) == end.size() + 4;
}

// A file that cannot be opened gives an empty array, just like an empty file, so the tests compare
// with contents that are not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing parent folders first, since opening a file for writing does not. The file is
// closed on return, so its data is there for the code under test.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Gives each test a fresh temporary data folder and a prompter whose asked list shows which
// messages the code raised. A test for success expects that list to be empty, and a test for
// failure expects exactly one entry.
class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_data = m_tmp.path() + QStringLiteral("/data/");
        // Only the template root is made here. The T100 folder below it must come from unpacking
        // or from writeFile().
        ASSERT_TRUE(QDir().mkpath(m_data + QStringLiteral("templet")));
        setPrompter(&m_prompter);
    }
    // The prompter is a member of the fixture, so the global pointer must be reset before the
    // fixture is destroyed.
    void TearDown() override { setPrompter(nullptr); }

    QString zipPath(const QString &name = QStringLiteral("T100.zip")) const { return m_data + "templet/" + name; }
    QString folder() const { return m_data + QStringLiteral("templet/T100/"); }

    QTemporaryDir m_tmp;
    QString m_data;
    ScriptedPrompter m_prompter;
};

// A sub path adds one segment to the address, and an empty one adds none, not even a second slash.
// The local file and folder are the same in both cases, as they depend on the data folder and the
// id alone.
TEST(TemplatePackageNames, AddressesAndLocalPaths)
{
    struct Case
    {
        QString path, sub, url;
    } cases[] = {
        {"album", "", "http://shop.example/zadadirud/templet/album/T100.zip"},
        {"album", "10inch", "http://shop.example/zadadirud/templet/album/10inch/T100.zip"},
    };
    for (const Case &c : cases) {
        TemplatePackage p(QStringLiteral("/d/"), QStringLiteral("shop.example"), QStringLiteral("T100"), c.path, c.sub);
        EXPECT_EQ(p.packageUrl(), c.url) << c.sub.toStdString();
        EXPECT_EQ(p.packageName(), QStringLiteral("T100.zip"));
        EXPECT_EQ(p.localPackageFile(), QStringLiteral("/d/templet/T100.zip"));
        EXPECT_EQ(p.templateFolder(), QStringLiteral("/d/templet/T100/"));
    }
}

// An id is used as a file and folder name, so either kind of slash, "." and ".." and the empty id
// are refused. An invalid package gives empty paths and an empty address instead of partly built
// ones.
TEST(TemplatePackageNames, TemplateIdMustBeOnePlainName)
{
    const struct
    {
        const char *id;
        bool valid;
    } cases[] = {{"T100", true}, {"模板1", true}, {"", false},     {"..", false}, {"../T100", false},
                 {"a/b", false}, {"a\\b", false}, {"/abs", false}, {".", false}};
    for (const auto &c : cases) {
        TemplatePackage p("/d/", "h", QString::fromUtf8(c.id), "album");
        EXPECT_EQ(p.isValid(), c.valid) << c.id;
        EXPECT_EQ(p.localPackageFile().isEmpty(), !c.valid) << c.id;
        EXPECT_EQ(p.templateFolder().isEmpty(), !c.valid) << c.id;
        EXPECT_EQ(p.packageUrl().isEmpty(), !c.valid) << c.id;
    }
}

TEST_F(PackageTest, UnpacksMembersIntoTemplateFolderIncludingSubFolders)
{
    // The backslash in the second name must act as a folder separator, and img must be created for
    // it, because no earlier member names that folder.
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "[main]\r\npagecount=2\r\n"},
                                    {"img\\p1.jpg", "jpeg-bytes"},
                                    {"img/sub/", ""},
                                    {"\xc4\xa3\xb0\xe5.png", "gbk-name"}})); // "模板.png" in GBK
    TemplatePackage pkg(m_data, "h", "T100", "album");
    ASSERT_TRUE(pkg.unpack());
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(readAll(folder() + "frameini.ini"), QByteArray("[main]\r\npagecount=2\r\n"));
    EXPECT_EQ(readAll(folder() + "img/p1.jpg"), QByteArray("jpeg-bytes"));
    EXPECT_TRUE(QFileInfo(folder() + "img/sub").isDir());
    EXPECT_EQ(readAll(folder() + QStringLiteral("模板.png")), QByteArray("gbk-name"));
    // The package stays in the template root for the next opening.
    EXPECT_TRUE(QFileInfo::exists(pkg.localPackageFile()));
}

TEST_F(PackageTest, ReadOnlyFrameIniIsReplacedAndOtherFilesStay)
{
    ASSERT_TRUE(writeFile(folder() + "frameini.ini", "old"));
    ASSERT_TRUE(writeFile(folder() + "old.png", "kept"));
    // Without write permission the old file cannot simply be opened and overwritten, so unpacking
    // has to get it out of the way first. A run as root ignores the permission and does not
    // exercise this.
    ASSERT_TRUE(QFile::setPermissions(folder() + "frameini.ini", QFileDevice::ReadOwner | QFileDevice::ReadUser));
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "new"}}));
    ASSERT_TRUE(TemplatePackage::unpack(zipPath(), folder()));
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(readAll(folder() + "frameini.ini"), QByteArray("new"));
    EXPECT_EQ(readAll(folder() + "old.png"), QByteArray("kept")); // never emptied first
}

// A file that is no archive and a file that does not exist give the same message, which starts
// with the package path.
TEST_F(PackageTest, MissingOrCorruptPackageGivesMessageA)
{
    ASSERT_TRUE(writeFile(zipPath("bad.zip"), "this is not a zip archive"));
    for (const QString &p : {zipPath("bad.zip"), zipPath("missing.zip")}) {
        // Cleared on each pass, so that the count of 1 below covers this call alone.
        m_prompter.asked.clear();
        EXPECT_FALSE(TemplatePackage::unpack(p, folder()));
        // ASSERT ends the test here if nothing was asked, since the next lines index the first
        // entry.
        ASSERT_EQ(m_prompter.asked.size(), 1);
        EXPECT_EQ(m_prompter.asked[0].caption, QStringLiteral("数据解包失败-特别提示!"));
        EXPECT_EQ(m_prompter.asked[0].buttons, Prompter::OkOnly);
        EXPECT_EQ(m_prompter.asked[0].text, p + QStringLiteral("\r\n打开数据包失败!请通过") +
                                                TemplatePackage::makerWebAddress() + QStringLiteral("联系服务商解决!"));
    }
}

TEST_F(PackageTest, EmptyPackageGivesMessageB)
{
    const QString plain = zipPath("plain.zip"), stub = zipPath("stub.zip");
    ASSERT_TRUE(makeZip(plain, {}));
    ASSERT_TRUE(makeEmptyZipWithStub(stub));
    // The archive with the stub must get as far as the index message. If its end record were
    // looked for only at the start of the file, it would give the open failure message instead.
    for (const QString &p : {plain, stub}) {
        m_prompter.asked.clear();
        EXPECT_FALSE(TemplatePackage::unpack(p, folder()));
        ASSERT_EQ(m_prompter.asked.size(), 1);
        EXPECT_EQ(m_prompter.asked[0].text, p + QStringLiteral("\r\n获取包内索引失败!请通过") +
                                                TemplatePackage::makerWebAddress() + QStringLiteral("联系服务商解决!"));
    }
}

// Members are written in archive order and the first failure ends the run with a single message:
// a.png is written, frameini.ini fails and z.png is never reached. The text names the target file
// first and then the package.
TEST_F(PackageTest, MemberThatCannotBeWrittenGivesMessageCNamingItsTarget)
{
    // A folder where the member's file should go cannot be deleted as a file, whoever runs this.
    ASSERT_TRUE(writeFile(folder() + "frameini.ini/keep.txt", "x"));
    ASSERT_TRUE(makeZip(zipPath(), {{"a.png", "a"}, {"frameini.ini", "new"}, {"z.png", "z"}}));
    EXPECT_FALSE(TemplatePackage::unpack(zipPath(), folder()));
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked[0].text, folder() + QStringLiteral("frameini.ini\r\n") + zipPath() +
                                            QStringLiteral("\r\n数据解包失败!请通过") +
                                            TemplatePackage::makerWebAddress() + QStringLiteral("联系服务商解决!"));
    // Members before the failure stay; the ones after it are not written.
    EXPECT_EQ(readAll(folder() + "a.png"), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "z.png"));
}

TEST_F(PackageTest, TargetPathOverTheBufferGivesMessageC)
{
    // The name has 304 characters, more than the 255 that common file systems allow, so it could
    // not be created under a short folder path either.
    const QByteArray longName = QByteArray(300, 'n') + ".png";
    ASSERT_TRUE(makeZip(zipPath(), {{longName, "x"}}));
    EXPECT_FALSE(TemplatePackage::unpack(zipPath(), folder()));
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_TRUE(m_prompter.asked[0].text.startsWith(folder() + QString::fromLatin1(longName) + "\r\n"));
}

TEST_F(PackageTest, MembersLeavingTheFolderAreRefused)
{
    // The names climb with a backslash, climb with a slash, climb from behind a subfolder and
    // start at the root. "img/../../evil.txt" goes down one level and up two, so it would end in
    // templet, beside T100.
    const QByteArray names[] = {"..\\evil.txt", "../evil.txt", "img/../../evil.txt", "/evil.txt"};
    for (const QByteArray &name : names) {
        m_prompter.asked.clear();
        ASSERT_TRUE(makeZip(zipPath(), {{"ok.png", "ok"}, {name, "evil"}}));
        EXPECT_FALSE(TemplatePackage::unpack(zipPath(), folder())) << name.constData();
        ASSERT_EQ(m_prompter.asked.size(), 1) << name.constData();
        // The message shows the joined path with forward slashes but with its ".." parts
        // unresolved. For "/evil.txt" it therefore has two slashes after T100.
        const QString target = folder() + QString::fromLatin1(name).replace(u'\\', u'/');
        EXPECT_TRUE(m_prompter.asked[0].text.startsWith(target + QStringLiteral("\r\n"))) << name.constData();
        EXPECT_TRUE(m_prompter.asked[0].text.contains(QStringLiteral("数据解包失败!请通过")));
        // These are the places a climbing or absolute name could reach: one level above T100, two
        // levels above it, and the root of the disk.
        EXPECT_FALSE(QFileInfo::exists(m_data + "templet/evil.txt")) << name.constData();
        EXPECT_FALSE(QFileInfo::exists(m_data + "evil.txt"));
        EXPECT_FALSE(QFileInfo::exists("/evil.txt"));
        QFile::remove(zipPath());
    }
}

TEST_F(PackageTest, MakerAddressIsASetting)
{
    const QString ini = m_tmp.path() + "/param.ini";
    // The settings file does not exist yet, so reading it falls back to the default address.
    EXPECT_EQ(TemplatePackage::readMakerWebSetting(ini), TemplatePackage::defaultMakerWebAddress());
    ASSERT_TRUE(writeFile(ini, "[main]\r\nmakerweb=www.maker.test\r\n"));
    EXPECT_EQ(TemplatePackage::readMakerWebSetting(ini), QStringLiteral("www.maker.test"));
    TemplatePackage::setMakerWebAddress(QStringLiteral("www.maker.test"));
    EXPECT_TRUE(TemplatePackage::indexFailedText("p").endsWith(QStringLiteral("请通过www.maker.test联系服务商解决!")));
    // An empty address brings the default back. The address is shared by the whole process, so
    // this also keeps the test value out of later tests.
    TemplatePackage::setMakerWebAddress(QString());
    EXPECT_EQ(TemplatePackage::makerWebAddress(), TemplatePackage::defaultMakerWebAddress());
}

// exec() runs its own event loop and returns once the dialog closes itself, so nothing has to be
// clicked. The return code carries the unpack result to the caller.
TEST_F(PackageTest, UnpackDialogEndsWithTheUnpackResult)
{
    const UnpackDelays fast{5, 5, 5};
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "ini"}}));
    UnpackDlg good(zipPath(), folder(), nullptr, fast);
    EXPECT_EQ(good.exec(), QDialog::Accepted);
    EXPECT_EQ(readAll(folder() + "frameini.ini"), QByteArray("ini"));
    EXPECT_TRUE(m_prompter.asked.isEmpty());

    ASSERT_TRUE(writeFile(zipPath("bad.zip"), "not a zip"));
    UnpackDlg bad(zipPath("bad.zip"), folder(), nullptr, fast);
    EXPECT_EQ(bad.exec(), QDialog::Rejected);
    // The first dialog asked nothing, so the one entry comes from the bad package.
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_TRUE(m_prompter.asked[0].text.contains(QStringLiteral("打开数据包失败!")));
}

TEST_F(PackageTest, UnpackDialogCreatesAMissingTemplateFolder)
{
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "ini"}}));
    // Checks the starting state, so that the folder found at the end can only have been made by
    // the dialog.
    ASSERT_FALSE(QFileInfo::exists(folder()));
    UnpackDlg dlg(zipPath(), folder(), nullptr, UnpackDelays{1, 1, 1});
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(folder()).isDir());
}

} // namespace
