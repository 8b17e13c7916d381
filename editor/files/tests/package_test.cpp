// Template package addresses and unpacking, on real zip files built here.
#include "gbk.h"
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

const QString kMaker = QStringLiteral("www.maker.test");

// A package message as the scripted prompter records it.
QString shown(const QString &text)
{
    return TemplatePackage::failureCaption() + QStringLiteral(": ") + text;
}

class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_data = m_tmp.path() + QStringLiteral("/data/");
        ASSERT_TRUE(QDir().mkpath(m_data + QStringLiteral("templet")));
        setPrompter(&m_prompter);
    }
    void TearDown() override { setPrompter(nullptr); }

    QString zipPath(const QString &name = QStringLiteral("T100.zip")) const { return m_data + "templet/" + name; }
    QString folder() const { return m_data + QStringLiteral("templet/T100/"); }

    QTemporaryDir m_tmp;
    QString m_data;
    ScriptedPrompter m_prompter;
};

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
    ASSERT_TRUE(writeFile(folder() + "frameini.ini", "old"));
    ASSERT_TRUE(writeFile(folder() + QStringLiteral("旧/old.png"), "kept"));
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
    EXPECT_FALSE(TemplatePackage::unpack(zipPath(), folder(), kMaker));
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked[0].text, folder() + QStringLiteral("frameini.ini/keep.txt\r\n") + zipPath() +
                                            QStringLiteral("\r\n数据解包失败!请通过") + kMaker +
                                            QStringLiteral("联系服务商解决!"));
    // Nothing of the failed package is in the template, and nothing is left beside it.
    EXPECT_EQ(filesBelow(folder()), QStringList({"01.jpg", "frameini.ini"}));
    EXPECT_EQ(readFile(folder() + "frameini.ini"), QByteArray("old"));
    EXPECT_EQ(QDir(m_data + "templet").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"T100", "T100.zip"}));
}

TEST_F(PackageTest, TargetPathOverTheBufferIsNamed)
{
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
        ASSERT_TRUE(makeZip(zipPath(), {{"ok.png", "ok"}, {name, "evil"}}));
        EXPECT_FALSE(TemplatePackage::unpack(zipPath(), folder(), kMaker)) << name.constData();
        ASSERT_EQ(m_prompter.asked.size(), 1) << name.constData();
        const QString target = folder() + QString::fromLatin1(name).replace(u'\\', u'/');
        EXPECT_TRUE(m_prompter.asked[0].text.startsWith(target + QStringLiteral("\r\n"))) << name.constData();
        EXPECT_TRUE(m_prompter.asked[0].text.contains(QStringLiteral("数据解包失败!请通过")));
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
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    const bool unpacked = TemplatePackage::unpack(zipPath(), QString(), kMaker);
    QDir::setCurrent(cwd);
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(m_prompter.texts(), QStringList({shown(TemplatePackage::openFailedText(zipPath(), kMaker))}));
    EXPECT_TRUE(QDir(work).isEmpty());

    m_prompter.asked.clear();
    const TemplatePackage pkg(m_data, ServerAddress("h"), "T100", "album");
    EXPECT_TRUE(pkg.unpack(QString(), kMaker));
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(readFile(folder() + "frameini.ini"), QByteArray("ini"));
}

// An unpack cut short between the two renames of its swap leaves the old template beside the
// folder: it comes back (and keeps the files the new package does not hold); a staging folder goes.
TEST_F(PackageTest, InterruptedSwapIsRecoveredAtTheNextUnpack)
{
    const QString templet = m_data + QStringLiteral("templet/");
    ASSERT_TRUE(writeFile(templet + ".T100.unpack-abc.old/old.png", "old"));
    ASSERT_TRUE(writeFile(templet + ".T100.unpack-xyz/half.png", "half"));
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "ini"}}));
    ASSERT_TRUE(TemplatePackage::unpack(zipPath(), folder(), kMaker));
    EXPECT_EQ(filesBelow(folder()), QStringList({"frameini.ini", "old.png"}));
    EXPECT_EQ(QDir(templet).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"T100", "T100.zip"}));
}

// Odd and hostile packages through the real unpack, each over a good template. A refused or
// failed one tells its message, leaves the old template as it was and writes nothing anywhere
// else; an unpacked one gives the template's files.
class HostilePackageTest : public PackageTest
{
protected:
    enum Outcome {
        Unpacked,
        OpenFailed,   // "打开数据包失败"
        IndexFailed,  // "获取包内索引失败"
        MemberFailed, // "数据解包失败", naming the member's target
    };
    struct Case
    {
        const char *what;
        std::function<bool(const QString &zip)> make;
        Outcome outcome;
        QString member;    // MemberFailed: the name after the template folder in the message
        QStringList files; // Unpacked: the template's files afterwards
        std::function<void()> check = nullptr;
        ZipLimits limits = TemplatePackage::packageLimits();
    };

    QString outside() const { return m_tmp.path() + QStringLiteral("/outside"); }

    void resetOldTemplate()
    {
        QDir(folder()).removeRecursively();
        QDir(outside()).removeRecursively();
        QFile::remove(zipPath());
        for (const auto &[name, data] : kOld)
            ASSERT_TRUE(writeFile(folder() + name, data));
        ASSERT_TRUE(writeFile(outside() + "/p1.jpg", "outside"));
    }

    // Every file outside the template folder with its bytes (the package itself left out).
    QMap<QString, QByteArray> filesAround() const
    {
        QMap<QString, QByteArray> out;
        for (const QString &f : filesBelow(m_tmp.path())) {
            if (!f.startsWith(QStringLiteral("data/templet/T100/")) && f != QStringLiteral("data/templet/T100.zip"))
                out.insert(f, readFile(m_tmp.path() + u'/' + f));
        }
        return out;
    }

    void run(const Case &c)
    {
        SCOPED_TRACE(c.what);
        resetOldTemplate();
        m_prompter.asked.clear();
        ASSERT_TRUE(c.make(zipPath()));
        const QMap<QString, QByteArray> around = filesAround();

        const bool ok = TemplatePackage::unpack(zipPath(), folder(), kMaker, nullptr, c.limits);

        EXPECT_EQ(ok, c.outcome == Unpacked);
        QStringList expected;
        if (c.outcome == OpenFailed)
            expected << TemplatePackage::openFailedText(zipPath(), kMaker);
        else if (c.outcome == IndexFailed)
            expected << TemplatePackage::indexFailedText(zipPath(), kMaker);
        else if (c.outcome == MemberFailed)
            expected << TemplatePackage::extractFailedText(folder() + c.member, zipPath(), kMaker);
        for (QString &text : expected)
            text = shown(text);
        EXPECT_EQ(m_prompter.texts(), expected);
        EXPECT_EQ(filesAround(), around); // nothing written outside, no staging folder left
        EXPECT_EQ(QDir(m_data + "templet").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"T100", "T100.zip"}));
        if (c.outcome == Unpacked) {
            QStringList files = c.files;
            files.sort();
            EXPECT_EQ(filesBelow(folder()), files);
        } else {
            QStringList old;
            for (const auto &[name, data] : kOld) {
                old << name;
                EXPECT_EQ(readFile(folder() + name), data) << name.toStdString();
            }
            old.sort();
            EXPECT_EQ(filesBelow(folder()), old);
        }
        if (c.check)
            c.check();
    }

    const QList<std::pair<QString, QByteArray>> kOld = {
        {"frameini.ini", "[main]\r\npagecount=1\r\n; old\r\n"}, {"01.jpg", "old page"}, {"keep/old.png", "old mask"}};
};

TEST_F(HostilePackageTest, EachPackageGivesItsOutcome)
{
    const QByteArray ini = "[main]\r\npagecount=1\r\n";
    const QByteArray page = QByteArray("new page ").repeated(50);
    const auto zip = [](const QList<ZipMember> &members) {
        return [members](const QString &path) { return makeZip(path, members); };
    };
    const auto damaged = [&](const QString &path) {
        if (!makeZip(path, {{"frameini.ini", ini}, {"01.jpg", page, false, true}}))
            return false;
        QByteArray bytes = readFile(path);
        const qsizetype at = bytes.indexOf(page);
        bytes[at + 100] = 'X'; // the CRC no longer matches
        return writeFile(path, bytes);
    };
    const auto truncated = [&](const QString &path) {
        return makeZip(path, {{"frameini.ini", ini}, {"01.jpg", page}}) &&
               writeFile(path, readFile(path).left(readFile(path).size() / 2));
    };
    const auto sharedStream = [&](const QString &path) {
        QList<RawEntry> entries;
        for (int i = 1; i <= 8; ++i)
            entries.append({"0" + QByteArray::number(i) + ".jpg", page, 0});
        return writeRawZip(path, storedRecord("01.jpg", page), entries);
    };
    const auto nested = [&](const QString &path) {
        const QByteArray inner = storedRecord("02.jpg", page);
        return writeRawZip(path, storedRecord("01.jpg", inner), {{"01.jpg", inner, 0}, {"02.jpg", page, 30 + 6}});
    };
    const auto manyMembers = [&](const QString &path) {
        QList<ZipMember> members;
        for (int i = 0; i <= TemplatePackage::kMaxMembers; ++i)
            members.append({"m" + QByteArray::number(i) + ".png", "x", false, true});
        return makeZip(path, members);
    };
    const auto lyingBomb = [&](const QString &path) {
        return makeZerosZip(path, "01.jpg", 2 << 20, {{"frameini.ini", ini}}) && setDeclaredSize(path, 1, 1000);
    };
    const auto linkedOld = [&](const QString &path) {
        return QFile::link(outside(), folder() + "img") && makeZip(path, {{"frameini.ini", ini}, {"img/p1.jpg", page}});
    };
    const ZipLimits oneMiB{TemplatePackage::kMaxMembers, 1 << 20};
    const QString gbkFrame = QStringLiteral("相框乗"); // ends in the byte 0x5c

    const Case cases[] = {
        {"a good package replaces the template and keeps old files it does not hold",
         zip({{"frameini.ini", ini}, {"01.jpg", page}, {"02.jpg", page}}),
         Unpacked,
         {},
         {"01.jpg", "02.jpg", "frameini.ini", "keep/old.png"},
         [&] { EXPECT_EQ(readFile(folder() + "01.jpg"), page); }},
        {"zip slip with ..", zip({{"frameini.ini", ini}, {"../evil.txt", "evil"}}), MemberFailed, "../evil.txt"},
        {"zip slip with \\..\\", zip({{"frameini.ini", ini}, {"img\\..\\..\\..\\evil.txt", "evil"}}), MemberFailed,
         "img/../../../evil.txt"},
        {"absolute name", zip({{"frameini.ini", ini}, {"/evil.txt", "evil"}}), MemberFailed, "/evil.txt"},
        {"drive letter", zip({{"frameini.ini", ini}, {"C:\\evil.txt", "evil"}}), MemberFailed, "C:/evil.txt"},
        {"symlink member is written as a plain file",
         zip({{"frameini.ini", ini}, {"link", "../../../outside", false, false, true}}),
         Unpacked,
         {},
         {"01.jpg", "frameini.ini", "keep/old.png", "link"},
         [&] { EXPECT_FALSE(QFileInfo(folder() + "link").isSymLink()); }},
        {"member through a symlink member",
         zip({{"link", "../../../outside", false, false, true}, {"link/p1.jpg", "evil"}}), MemberFailed, "link/p1.jpg"},
        {"old template's sub-folder is a link to elsewhere",
         linkedOld,
         Unpacked,
         {},
         {"01.jpg", "frameini.ini", "img/p1.jpg", "keep/old.png"},
         [&] {
             EXPECT_FALSE(QFileInfo(folder() + "img").isSymLink());
             EXPECT_EQ(readFile(outside() + "/p1.jpg"), QByteArray("outside"));
         }},
        {"a member declaring one byte more than the cap allows",
         [&](const QString &p) {
             return makeZip(p, {{"frameini.ini", ini}, {"01.jpg", page}}) &&
                    setDeclaredSize(p, 1, quint32(TemplatePackage::kMaxUnpackedSize - ini.size() + 1));
         },
         IndexFailed},
        {"bomb over a 1 MiB cap",
         [&](const QString &p) {
             return makeZerosZip(p, "01.jpg", 2 << 20, {{"frameini.ini", ini}});
         },
         IndexFailed,
         {},
         {},
         nullptr,
         oneMiB},
        {"bomb that declares less than it inflates to", lyingBomb, MemberFailed, "01.jpg", {}, nullptr, oneMiB},
        {"eight entries on one stream", sharedStream, IndexFailed},
        {"an entry inside another's data", nested, IndexFailed},
        {"one member more than the cap", manyMembers, IndexFailed},
        {"encrypted member", zip({{"frameini.ini", ini}, {"01.jpg", page, false, false, false, "pw"}}), MemberFailed,
         "01.jpg"},
        {"bad CRC over a good template", damaged, MemberFailed, "01.jpg"},
        {"truncated archive", truncated, OpenFailed},
        {"GBK names without the UTF-8 flag, UTF-8 names with it",
         zip({{"frameini.ini", ini},
              {gbk::encode(QStringLiteral("蒙版\\圆形.png")), "mask"},
              {gbk::encode(gbkFrame), "frame"},
              {QStringLiteral("封面.jpg").toUtf8(), "cover", true}}),
         Unpacked,
         {},
         {"01.jpg", "frameini.ini", "keep/old.png", gbkFrame, QStringLiteral("封面.jpg"),
          QStringLiteral("蒙版/圆形.png")}},
        {"everything in one top folder, as Windows' compressed folder makes it",
         zip({{"T100/", {}}, {"T100/frameini.ini", ini}, {"T100/01.jpg", page}, {"t100\\mask\\m.png", "m"}}),
         Unpacked,
         {},
         {"01.jpg", "frameini.ini", "keep/old.png", "mask/m.png"},
         [&] { EXPECT_EQ(readFile(folder() + "01.jpg"), page); }},
        {"upper-case names replace their lower-case old files",
         zip({{"FRAMEINI.INI", ini}, {"01.JPG", page}, {"KEEP/NEW.PNG", "n"}}),
         Unpacked,
         {},
         {"01.JPG", "FRAMEINI.INI", "KEEP/NEW.PNG", "KEEP/old.png"}},
    };
    for (const Case &c : cases)
        run(c);
}

// What customers' packages look like open with their pages: the loader finds "FRAMEINI.INI",
// page images and masks whatever their case, in a package stripped of its top folder, with GBK names.
TEST_F(PackageTest, PackagesFromWindowsOpenWithTheirPages)
{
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
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(makeZip(zipPath(), c.members));
        ASSERT_TRUE(TemplatePackage::unpack(zipPath(), folder(), kMaker));
        const QString templateFolder = TemplateLoader::templateFolder(m_data, "T100");
        const QString iniPath = TemplateLoader::frameIniPath(templateFolder);
        Profile::forget(iniPath);
        const TemplateMain main = TemplateLoader::readMain(iniPath);
        EXPECT_EQ(main.pagecount, c.pages);
        if (c.pages == 0)
            continue; // the edit session refuses it with the package message
        PageList pages;
        TemplateLoader::loadPages(templateFolder, iniPath, main.pagecount, pages);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(readFile(pages.page(1)->tpfile), QByteArray("p"));
        ASSERT_EQ(pages.page(1)->layerCount(), 1);
        EXPECT_EQ(readFile(pages.page(1)->layer(0)->maskfile), QByteArray("m"));
    }
}

} // namespace
