// Template package addresses and unpacking, on real zip files built here.
#include "gbk.h"
#include "packagefixture.h"
#include "profile.h"
#include "prompter.h"
#include "scripteduser.h"
#include "templateloader.h"
#include "templatepackage.h"
#include "testfiles.h"
#include "zipbuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Both cases expect the same local file and folder although their addresses differ: the sub folder
// is part of the address alone, so packages of one id from two sub folders share
// /d/templet/T100.zip.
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
        // The data directory comes with its closing slash and the local paths carry straight on
        // from it, "/d/" giving "/d/templet/T100/". An empty sub folder must not leave a doubled
        // slash after "album".
        TemplatePackage p(QStringLiteral("/d/"), ServerAddress(QStringLiteral("shop.example")), QStringLiteral("T100"),
                          c.path, c.sub);
        EXPECT_EQ(p.packageUrl(), c.url) << c.sub.toStdString();
        EXPECT_EQ(p.packageName(), QStringLiteral("T100.zip"));
        EXPECT_EQ(p.localPackageFile(), QStringLiteral("/d/templet/T100.zip"));
        EXPECT_EQ(p.templateFolder(), QStringLiteral("/d/templet/T100/"));
    }
    // A port that is set is part of the address.
    const TemplatePackage onPort(QStringLiteral("/d/"), ServerAddress(QStringLiteral("shop.example"), 8081),
                                 QStringLiteral("T100"), QStringLiteral("album"));
    EXPECT_EQ(onPort.packageUrl(), QStringLiteral("http://shop.example:8081/zadadirud/templet/album/T100.zip"));
}

// The id names both a file and a folder, so it must be one path component, without separators or
// dot names. A refused id gives empty strings for the two local paths and the address, which keeps
// a caller from working with a half-built path.
TEST(TemplatePackageNames, TemplateIdMustBeOnePlainName)
{
    const struct
    {
        const char *id;
        bool valid;
    } cases[] = {{"T100", true}, {"模板1", true}, {"", false},     {"..", false}, {"../T100", false},
                 {"a/b", false}, {"a\\b", false}, {"/abs", false}, {".", false}};
    for (const auto &c : cases) {
        TemplatePackage p("/d/", ServerAddress("h"), QString::fromUtf8(c.id), "album");
        EXPECT_EQ(p.isValid(), c.valid) << c.id;
        EXPECT_EQ(p.localPackageFile().isEmpty(), !c.valid) << c.id;
        EXPECT_EQ(p.templateFolder().isEmpty(), !c.valid) << c.id;
        EXPECT_EQ(p.packageUrl().isEmpty(), !c.valid) << c.id;
    }
}

TEST_F(PackageTest, UnpacksMembersIntoTemplateFolderIncludingSubFolders)
{
    // The members cover a Windows separator, a folder entry of its own (closing slash, no content)
    // and a name in raw GBK bytes. A \x escape swallows the hex digits that follow it, so the last
    // one relies on the dot to end it.
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "[main]\r\npagecount=2\r\n"},
                                    {"img\\p1.jpg", "jpeg-bytes"},
                                    {"img/sub/", ""},
                                    {"\xc4\xa3\xb0\xe5.png", "gbk-name"}})); // "模板.png" in GBK
    TemplatePackage pkg(m_data, ServerAddress("h"), "T100", "album");
    ASSERT_TRUE(TemplatePackage::unpack(pkg.localPackageFile(), pkg.templateFolder(), kMaker));
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(readFile(folder() + "frameini.ini"), QByteArray("[main]\r\npagecount=2\r\n"));
    EXPECT_EQ(readFile(folder() + "img/p1.jpg"), QByteArray("jpeg-bytes"));
    EXPECT_TRUE(QFileInfo(folder() + "img/sub").isDir());
    EXPECT_EQ(readFile(folder() + QStringLiteral("模板.png")), QByteArray("gbk-name"));
    // The package stays in the template root for the next opening.
    EXPECT_TRUE(QFileInfo::exists(pkg.localPackageFile()));
}

TEST_F(PackageTest, ReadOnlyFrameIniIsReplacedAndOtherFilesStay)
{
    // SetUp makes only "templet", so T100 comes into being with these two files: one that the
    // package replaces and one that it does not hold.
    ASSERT_TRUE(writeFile(folder() + "frameini.ini", "old"));
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("旧/old.png"), "kept"));
    // Without the owner's write permission the old file could not simply be opened and
    // overwritten; unpacking has to put the new one in its place all the same.
    ASSERT_TRUE(QFile::setPermissions(folder() + "frameini.ini", QFileDevice::ReadOwner | QFileDevice::ReadUser));
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "new"}}));
    ASSERT_TRUE(TemplatePackage::unpack(zipPath(), folder(), kMaker));
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(readFile(folder() + "frameini.ini"), QByteArray("new"));
    EXPECT_EQ(readFile(folder() + QStringLiteral("旧/old.png")), QByteArray("kept")); // files the package lacks stay
}

TEST_F(PackageTest, MissingOrCorruptPackageCannotBeOpened)
{
    ASSERT_TRUE(writeFile(zipPath("bad.zip"), "this is not a zip archive"));
    for (const QString &p : {zipPath("bad.zip"), zipPath("missing.zip")}) {
        // The prompter keeps adding to its list, so each round starts with an empty one; otherwise
        // the second package would find two messages where one is expected.
        m_prompter.asked.clear();
        EXPECT_FALSE(TemplatePackage::unpack(p, folder(), kMaker));
        ASSERT_EQ(m_prompter.asked.size(), 1);
        EXPECT_EQ(m_prompter.asked[0].caption, QStringLiteral("数据解包失败-特别提示!"));
        EXPECT_EQ(m_prompter.asked[0].buttons, Prompter::OkOnly);
        EXPECT_EQ(m_prompter.asked[0].text,
                  p + QStringLiteral("\r\n打开数据包失败!请通过") + kMaker + QStringLiteral("联系服务商解决!"));
    }
}

TEST_F(PackageTest, EmptyPackageHasNoIndex)
{
    const QString plain = zipPath("plain.zip"), stub = zipPath("stub.zip");
    // These archives fail at a later stage than a broken file does: the message speaks of the
    // index inside the package, not of opening it. The two texts must stay distinct.
    ASSERT_TRUE(makeZip(plain, {}));
    ASSERT_TRUE(makeEmptyZipWithStub(stub));
    for (const QString &p : {plain, stub}) {
        m_prompter.asked.clear();
        EXPECT_FALSE(TemplatePackage::unpack(p, folder(), kMaker));
        ASSERT_EQ(m_prompter.asked.size(), 1);
        EXPECT_EQ(m_prompter.asked[0].text,
                  p + QStringLiteral("\r\n获取包内索引失败!请通过") + kMaker + QStringLiteral("联系服务商解决!"));
    }
}

TEST_F(PackageTest, MemberThatCannotBeWrittenIsNamedAndTheOldTemplateStays)
{
    ASSERT_TRUE(writeFile(folder() + "frameini.ini", "old"));
    ASSERT_TRUE(writeFile(folder() + "01.jpg", "old page"));
    // A member inside a file that the package wrote just before cannot be written, whoever runs this.
    ASSERT_TRUE(
        makeZip(zipPath(), {{"a.png", "a"}, {"frameini.ini", "new"}, {"frameini.ini/keep.txt", "x"}, {"z.png", "z"}}));
    // By the time "frameini.ini/keep.txt" fails, "a.png" and the new "frameini.ini" have already
    // had their turn. The old content checked below shows that members must not go straight into
    // the live template folder.
    EXPECT_FALSE(TemplatePackage::unpack(zipPath(), folder(), kMaker));
    ASSERT_EQ(m_prompter.asked.size(), 1);
    // The message gives the member's path in the final template folder first, then the package,
    // then the reason. A path in a temporary unpacking folder would mean nothing to the user.
    EXPECT_EQ(m_prompter.asked[0].text, folder() + QStringLiteral("frameini.ini/keep.txt\r\n") + zipPath() +
                                            QStringLiteral("\r\n数据解包失败!请通过") + kMaker +
                                            QStringLiteral("联系服务商解决!"));
    // Nothing of the failed package is in the template, and nothing is left beside it.
    EXPECT_EQ(filesBelow(folder()), QStringList({"01.jpg", "frameini.ini"}));
    EXPECT_EQ(readFile(folder() + "frameini.ini"), QByteArray("old"));
    // Hidden entries are listed too, because the staging folders have names that start with a dot
    // and would otherwise be missed.
    EXPECT_EQ(QDir(m_data + "templet").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"T100", "T100.zip"}));
}

TEST_F(PackageTest, TargetPathOverTheBufferIsNamed)
{
    // The name alone is 304 bytes long, so the outcome does not hang on how long the path of the
    // temporary directory happens to be.
    const QByteArray longName = QByteArray(300, 'n') + ".png";
    ASSERT_TRUE(makeZip(zipPath(), {{longName, "x"}}));
    EXPECT_FALSE(TemplatePackage::unpack(zipPath(), folder(), kMaker));
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_TRUE(m_prompter.asked[0].text.startsWith(folder() + QString::fromLatin1(longName) + "\r\n"));
}

TEST_F(PackageTest, MembersLeavingTheFolderAreRefused)
{
    const QByteArray names[] = {"..\\evil.txt", "../evil.txt", "img/../../evil.txt", "/evil.txt"};
    for (const QByteArray &name : names) {
        m_prompter.asked.clear();
        // A good member stands in front of the bad one: a single name that leads outside fails the
        // package as a whole, wherever it stands in the list.
        ASSERT_TRUE(makeZip(zipPath(), {{"ok.png", "ok"}, {name, "evil"}}));
        EXPECT_FALSE(TemplatePackage::unpack(zipPath(), folder(), kMaker)) << name.constData();
        ASSERT_EQ(m_prompter.asked.size(), 1) << name.constData();
        // The message shows the name as stored, with only the backslashes turned: ".." is not
        // resolved, and "/evil.txt" appears as ".../T100//evil.txt".
        const QString target = folder() + QString::fromLatin1(name).replace(u'\\', u'/');
        EXPECT_TRUE(m_prompter.asked[0].text.startsWith(target + QStringLiteral("\r\n"))) << name.constData();
        EXPECT_TRUE(m_prompter.asked[0].text.contains(QStringLiteral("数据解包失败!请通过")));
        // From T100, one step up is "templet", where "../evil.txt" and "img/../../evil.txt" would
        // both land. The data directory and the file system root are looked at as well.
        EXPECT_FALSE(QFileInfo::exists(m_data + "templet/evil.txt")) << name.constData();
        EXPECT_FALSE(QFileInfo::exists(m_data + "evil.txt"));
        EXPECT_FALSE(QFileInfo::exists("/evil.txt"));
        QFile::remove(zipPath());
    }
}

TEST_F(PackageTest, EmptyFolderMeansTheTemplateFolderNeverTheWorkingFolder)
{
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "ini"}}));
    const QString work = m_tmp.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(work));
    // The working folder belongs to the whole process. The result is kept in a variable and the
    // old folder restored before anything is checked, so later tests do not run inside a directory
    // that is deleted with this fixture.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    const bool unpacked = TemplatePackage::unpack(zipPath(), QString(), kMaker);
    QDir::setCurrent(cwd);
    EXPECT_FALSE(unpacked);
    // The static call knows no template id, so it has nothing to put in place of an empty folder
    // and must fail with the message for a package that cannot be opened.
    EXPECT_EQ(m_prompter.texts(), QStringList({shown(TemplatePackage::openFailedText(zipPath(), kMaker))}));
    EXPECT_TRUE(QDir(work).isEmpty());

    m_prompter.asked.clear();
    const TemplatePackage pkg(m_data, ServerAddress("h"), "T100", "album");
    // The member call does know its package, so the same empty folder now stands for T100 under
    // the data directory.
    EXPECT_TRUE(pkg.unpack(QString(), kMaker));
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(readFile(folder() + "frameini.ini"), QByteArray("ini"));
}

// An unpack cut short between the two renames of its swap leaves the old template beside the
// folder: it comes back (and keeps the files the new package does not hold); a staging folder goes.
TEST_F(PackageTest, InterruptedSwapIsRecoveredAtTheNextUnpack)
{
    const QString templet = m_data + QStringLiteral("templet/");
    // T100 itself does not exist at this point. The name ending in ".old" marks the set-aside
    // template; the one without it, below, is an unfinished staging folder.
    ASSERT_TRUE(writeFile(templet + ".T100.unpack-abc.old/old.png", "old"));
    ASSERT_TRUE(writeFile(templet + ".T100.unpack-xyz/half.png", "half"));
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "ini"}}));
    ASSERT_TRUE(TemplatePackage::unpack(zipPath(), folder(), kMaker));
    // "old.png" came back and was merged with the new "frameini.ini", while "half.png" must not
    // turn up.
    EXPECT_EQ(filesBelow(folder()), QStringList({"frameini.ini", "old.png"}));
    EXPECT_EQ(QDir(templet).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"T100", "T100.zip"}));
}

// Odd and hostile packages through the real unpack, each over a good template. A refused or
// failed one tells its message, leaves the old template as it was and writes nothing anywhere
// else; an unpacked one gives the template's files.
TEST_F(PackageTest, PackagesFromWindowsOpenWithTheirPages)
{
    // Upper and lower case disagree on purpose: section "01F" against "01f_1", and "Round.png" in
    // the text against "ROUND.PNG" in the archive. Pages and masks must be found regardless of
    // case.
    const QByteArray ini = gbk::encode(QStringLiteral("[MAIN]\r\nPageCount=1\r\n[01F]\r\nframecount=1\r\n[01f_1]\r\n"
                                                      "maskfile=蒙版\\Round.png\r\n"));
    const QByteArray mask = gbk::encode(QStringLiteral("蒙版\\ROUND.PNG"));
    const struct
    {
        const char *what;
        QList<ZipMember> members;
        int pages;
    } cases[] = {
        {"upper-case names", {{"FRAMEINI.INI", ini}, {"01.JPG", "p"}, {mask, "m"}}, 1},
        {"one top folder", {{"T100\\frameini.ini", ini}, {"T100\\01.jpg", "p"}, {"T100\\" + mask, "m"}}, 1},
        {"two top folders: no pages", {{"a/frameini.ini", ini}, {"b/01.jpg", "p"}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Unpacking keeps files that the package lacks, so the pages of the previous case would
        // still be there and could hide a failure.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(makeZip(zipPath(), c.members));
        ASSERT_TRUE(TemplatePackage::unpack(zipPath(), folder(), kMaker));
        const QString templateFolder = TemplateLoader::templateFolder(m_data, "T100");
        const QString iniPath = TemplateLoader::frameIniPath(templateFolder);
        // Each case writes the same path, and the profile cache could still hold the text of the
        // case before.
        Profile::forget(iniPath);
        const TemplateMain main = TemplateLoader::readMain(iniPath);
        // With two top folders no page definition sits directly in T100, so the page count falls
        // back to 0 as for a missing file.
        EXPECT_EQ(main.pagecount, c.pages);
        if (c.pages == 0)
            continue; // the edit session refuses it with the package message
        PageList pages;
        TemplateLoader::loadPages(templateFolder, iniPath, main.pagecount, pages);
        ASSERT_EQ(pages.pageCount(), 1);
        // The content is read through the path in the page record, which proves that the path
        // leads to a real file and not just to a plausible name.
        EXPECT_EQ(readFile(pages.page(1)->tpfile), QByteArray("p"));
        ASSERT_EQ(pages.page(1)->layerCount(), 1);
        EXPECT_EQ(readFile(pages.page(1)->layer(0)->maskfile), QByteArray("m"));
    }
}

} // namespace
