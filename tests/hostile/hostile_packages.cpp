// Odd and hostile packages through the real unpack, each over a good template that must stay as
// it was when the package is refused.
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
        // Gets the path where the package must be written. It runs after the old template is in
        // place, so it may change that template too, as linkedOld does.
        std::function<bool(const QString &zip)> make;
        Outcome outcome;
        QString member;    // MemberFailed: the name after the template folder in the message
        QStringList files; // Unpacked: the template's files afterwards
        std::function<void()> check = nullptr;
        ZipLimits limits = TemplatePackage::packageLimits();
    };

    // Lies three levels above the template folder data/templet/T100, so a link there to
    // "../../../outside" leads exactly here.
    QString outside() const { return m_tmp.path() + QStringLiteral("/outside"); }

    // Removes whatever the previous case left, including its package, so that no case can pass or
    // fail on another's files.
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
        // The prefix ends in a slash, so a folder beside the template whose name merely begins
        // with "T100" is still reported.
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

        const bool ok = TemplatePackage::unpack(zipPath(), folder(), kMaker, c.limits);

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

    // The "; old" line and the page text differ from what the packages bring, so a replaced file
    // is noticed. No package holds keep/old.png, which shows that files missing from a good
    // package survive.
    const QList<std::pair<QString, QByteArray>> kOld = {
        {"frameini.ini", "[main]\r\npagecount=1\r\n; old\r\n"}, {"01.jpg", "old page"}, {"keep/old.png", "old mask"}};
};

TEST_F(HostilePackageTest, EachPackageGivesItsOutcome)
{
    const QByteArray ini = "[main]\r\npagecount=1\r\n";
    // 450 bytes, long enough for the changed byte at offset 100 to fall inside the data.
    const QByteArray page = QByteArray("new page ").repeated(50);
    const auto zip = [](const QList<ZipMember> &members) {
        return [members](const QString &path) { return makeZip(path, members); };
    };
    const auto damaged = [&](const QString &path) {
        if (!makeZip(path, {{"frameini.ini", ini}, {"01.jpg", page, false, true}}))
            return false;
        // The member is stored uncompressed, so its bytes can be found in the archive. Offset 100
        // holds an "e" (100 = 11 * 9 + 1), so writing "X" is a real change.
        QByteArray bytes = readFile(path);
        const qsizetype at = bytes.indexOf(page);
        bytes[at + 100] = 'X'; // the CRC no longer matches
        return writeFile(path, bytes);
    };
    const auto truncated = [&](const QString &path) {
        // A zip keeps its directory at the end, so the first half alone cannot be opened.
        return makeZip(path, {{"frameini.ini", ini}, {"01.jpg", page}}) &&
               writeFile(path, readFile(path).left(readFile(path).size() / 2));
    };
    const auto sharedStream = [&](const QString &path) {
        QList<RawEntry> entries;
        // All eight directory entries point to the record at offset 0, so a small archive claims
        // eight times its data.
        for (int i = 1; i <= 8; ++i)
            entries.append({"0" + QByteArray::number(i) + ".jpg", page, 0});
        return writeRawZip(path, storedRecord("01.jpg", page), entries);
    };
    const auto nested = [&](const QString &path) {
        const QByteArray inner = storedRecord("02.jpg", page);
        // The data of 01.jpg is itself a complete record for 02.jpg. It begins at offset 36, after
        // the 30-byte local header and the six bytes of the name "01.jpg".
        return writeRawZip(path, storedRecord("01.jpg", inner), {{"01.jpg", inner, 0}, {"02.jpg", page, 30 + 6}});
    };
    const auto manyMembers = [&](const QString &path) {
        QList<ZipMember> members;
        // Counting from 0 up to and including the cap gives one member too many.
        for (int i = 0; i <= TemplatePackage::kMaxMembers; ++i)
            members.append({"m" + QByteArray::number(i) + ".png", "x", false, true});
        return makeZip(path, members);
    };
    const auto lyingBomb = [&](const QString &path) {
        // The 2 MiB of zeros are declared as 1000 bytes. The index check under the 1 MiB limit
        // therefore passes, and the excess has to be noticed while the member is inflated.
        return makeZerosZip(path, "01.jpg", 2 << 20, {{"frameini.ini", ini}}) && setDeclaredSize(path, 1, 1000);
    };
    const auto linkedOld = [&](const QString &path) {
        // Writing through the link would replace outside/p1.jpg. The link has to become a real
        // folder instead.
        return QFile::link(outside(), folder() + "img") && makeZip(path, {{"frameini.ini", ini}, {"img/p1.jpg", page}});
    };
    const ZipLimits oneMiB{TemplatePackage::kMaxMembers, 1 << 20};
    // As a single byte 0x5c is a backslash, so names must be decoded before separators are
    // converted, or this one would be split.
    const QString gbkFrame = QStringLiteral("相框乗"); // ends in the byte 0x5c

    // IndexFailed cases are refused on the listing, MemberFailed cases at one member. In most of
    // the latter a good frameini.ini comes first, so writing straight into the template would
    // already have replaced the old one. Messages name members with forward slashes: "C:\evil.txt"
    // is reported as "C:/evil.txt". A shared top folder is dropped whatever its case, so
    // "t100\mask\m.png" lands in mask/m.png.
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
             // The cap covers the sum of all members. With the 21 bytes of the ini, this declared
             // size comes to exactly one byte over it, although the real data is tiny.
             return makeZip(p, {{"frameini.ini", ini}, {"01.jpg", page}}) &&
                    setDeclaredSize(p, 1, quint32(TemplatePackage::kMaxUnpackedSize - ini.size() + 1));
         },
         IndexFailed},
        {"bomb over a 1 MiB cap",
         [&](const QString &p) {
             // Here the 2 MiB are declared honestly, so the listing alone is enough to refuse the
             // package.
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
    // A failed ASSERT inside run leaves that call alone, so the remaining cases are still tried.
    for (const Case &c : cases)
        run(c);
}

// What customers' packages look like open with their pages: the loader finds "FRAMEINI.INI",
// page images and masks whatever their case, in a package stripped of its top folder, with GBK names.
} // namespace
