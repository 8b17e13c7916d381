// The update installer's job on real program directories: unpacking real zip packages, reading
// copy lists, copying with backup and rollback, and starting the main program.
#include "copylist.h"
#include "eventwait.h"
#include "patchjob.h"
#include "profile.h"
#include "testfiles.h"
#include "updateinstall.h"
#include "updatepackage.h"
#include "zipbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

struct Shown
{
    QString caption, text;
};

// A program directory in a temporary folder, with a main program that notes each start.
class ProgramDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Profile::forgetAll();
        // A runtime folder of its own: the main program's lock here is the test's alone.
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp.path()));
        dir = tmp.path() + "/prog/";
        ASSERT_TRUE(QDir().mkpath(dir + "updata"));
        ASSERT_TRUE(writeFile(dir + "Atrium", "#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.txt\"\n"));
        QFile::setPermissions(dir + "Atrium", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup);
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        // Read-only files made by a test must not keep the folder from going.
        for (const QString &f : filesBelow(tmp.path()))
            QFile::setPermissions(tmp.path() + "/" + f, QFile::ReadOwner | QFile::WriteOwner);
        Profile::forgetAll();
    }

    // A package whose members are `files` and whose copy list is `list` (INI text).
    bool makePackage(const QList<QPair<QByteArray, QByteArray>> &files, const QByteArray &list)
    {
        QList<ZipMember> members;
        for (const auto &f : files)
            members.append({f.first, f.second});
        if (!list.isNull())
            members.append({"updata.ini", list});
        return makeZip(dir + "updata/updata.patchkit", members);
    }
    static QByteArray listOf(const QList<QPair<QByteArray, QByteArray>> &entries)
    {
        QByteArray s = "[idcount]\r\nidcount=" + QByteArray::number(entries.size()) + "\r\n";
        for (int i = 0; i < entries.size(); ++i)
            s += "[" + QByteArray::number(i + 1) + "]\r\nsfile=" + entries[i].first + "\r\ndfile=" + entries[i].second +
                 "\r\n";
        return s;
    }

    PatchJob::Outcome runJob()
    {
        PatchJob job(dir, QStringLiteral("www.example.cn"));
        return job.run([this](const QString &c, const QString &t) { shown.append({c, t}); });
    }
    bool startedOnce() const
    {
        // The main program is started detached: wait for its note.
        uiwait::waitFor([this] { return readFile(dir + "started.txt").endsWith('\n'); }, 20000);
        return readFile(dir + "started.txt") == "started\n";
    }

    QTemporaryDir tmp;
    QString dir;
    QList<Shown> shown;
    QByteArray m_runtime;
};

TEST_F(ProgramDir, CopiesTheMainProgramOverItselfAndCreatesAFolderWithoutADot)
{
    const QByteArray newMain = "#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.txt\"\n# version 2\n";
    ASSERT_TRUE(makePackage({{"Atrium", newMain}}, listOf({{"Atrium", "Atrium"}, {"skins", "skins"}})));
    const PatchJob::Outcome out = runJob();
    EXPECT_TRUE(out.unpacked);
    EXPECT_TRUE(out.installed);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(readFile(dir + "Atrium"), newMain);
    EXPECT_TRUE(QFileInfo(dir + "skins").isDir());
    // The replaced program keeps its permissions, so it can be started again.
    EXPECT_TRUE(QFileInfo(dir + "Atrium").isExecutable());
    EXPECT_TRUE(out.started);
    EXPECT_TRUE(startedOnce());
}

TEST_F(ProgramDir, ADotInTheProgramDirectoryStillLeavesFolderEntriesFolders)
{
    dir = tmp.path() + "/.local/prog.1/";
    ASSERT_TRUE(QDir().mkpath(dir + "updata"));
    ASSERT_TRUE(makePackage({{"data/ver.txt", "2"}}, listOf({{"data", "data"}, {"data/ver.txt", "data/ver.txt"}})));
    const PatchJob::Outcome out = runJob();
    EXPECT_TRUE(out.installed);
    EXPECT_TRUE(QFileInfo(dir + "data").isDir());
    EXPECT_EQ(readFile(dir + "data/ver.txt"), "2");
}

TEST_F(ProgramDir, AReadOnlyMemberAndAReadOnlyInstalledFileAreReplaced)
{
    ASSERT_TRUE(writeFile(dir + "updata/ver_ctrl.ini", "old member"));
    ASSERT_TRUE(writeFile(dir + "ver_ctrl.ini", "[version_control]\r\nupdate=2018-11-08\r\n"));
    for (const QString &f : {dir + "updata/ver_ctrl.ini", dir + "ver_ctrl.ini"})
        ASSERT_TRUE(QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray fresh = "[version_control]\r\nupdate=2019-01-20\r\n";
    ASSERT_TRUE(makePackage({{"ver_ctrl.ini", fresh}}, listOf({{"ver_ctrl.ini", "ver_ctrl.ini"}})));
    const PatchJob::Outcome out = runJob();
    EXPECT_TRUE(out.unpacked);
    EXPECT_TRUE(out.installed);
    EXPECT_EQ(readFile(dir + "updata/ver_ctrl.ini"), fresh);
    EXPECT_EQ(readFile(dir + "ver_ctrl.ini"), fresh);
    // The installed file keeps its read-only permission.
    EXPECT_FALSE(QFileInfo(dir + "ver_ctrl.ini").permissions() & QFile::WriteOwner);
}

TEST_F(ProgramDir, AFailingCopyPutsBackWhatWasReplacedAndRemovesWhatWasCreated)
{
    ASSERT_TRUE(writeFile(dir + "ver_ctrl.ini", "old version"));
    ASSERT_TRUE(writeFile(dir + "fontsys.zel", "old fonts"));
    ASSERT_TRUE(makePackage({{"ver_ctrl.ini", "new version"}, {"fontsys.zel", "new fonts"}, {"help/a.htm", "new"}},
                            listOf({{"ver_ctrl.ini", "ver_ctrl.ini"},
                                    {"help", "help"},
                                    {"help/a.htm", "help/a.htm"},
                                    {"fontsys.zel", "fontsys.zel"},
                                    {"missing.dll", "missing.dll"}})));
    const PatchJob::Outcome out = runJob();
    EXPECT_TRUE(out.listFound);
    EXPECT_FALSE(out.installed);
    EXPECT_TRUE(out.restored);
    EXPECT_EQ(readFile(dir + "ver_ctrl.ini"), "old version");
    EXPECT_EQ(readFile(dir + "fontsys.zel"), "old fonts");
    EXPECT_FALSE(QFileInfo::exists(dir + "help"));
    EXPECT_FALSE(QFileInfo::exists(dir + "missing.dll"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("特别提示!"));
    EXPECT_EQ(shown[0].text,
              QStringLiteral("%1missing.dll\r\n数据更新失败,已恢复更新前的文件!请通过www.example.cn联系服务商解决!")
                  .arg(dir));
    // The installation is as it was, so the main program is started again.
    EXPECT_TRUE(out.started);
    EXPECT_TRUE(startedOnce());
    // No backup is left behind.
    EXPECT_EQ(QDir(dir + "updata").entryList({"backup-*"}, QDir::Dirs).size(), 0);
}

TEST_F(ProgramDir, TheSameTargetTwiceIsPutBackToTheFirstContent)
{
    ASSERT_TRUE(writeFile(dir + "a.txt", "original"));
    ASSERT_TRUE(makePackage({{"a1.txt", "one"}, {"a2.txt", "two"}},
                            listOf({{"a1.txt", "a.txt"}, {"a2.txt", "a.txt"}, {"nothere.txt", "b.txt"}})));
    const PatchJob::Outcome out = runJob();
    EXPECT_FALSE(out.installed);
    EXPECT_EQ(readFile(dir + "a.txt"), "original");
}

TEST_F(ProgramDir, WithoutAPackageTheMessageIsShownAndAnEarlierListStillApplies)
{
    ASSERT_TRUE(writeFile(dir + "updata/updata.ini", listOf({{"ver_ctrl.ini", "ver_ctrl.ini"}})));
    ASSERT_TRUE(writeFile(dir + "updata/ver_ctrl.ini", "unpacked before"));
    const PatchJob::Outcome out = runJob();
    EXPECT_FALSE(out.unpacked);
    ASSERT_GE(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("数据解包失败-特别提示!"));
    EXPECT_EQ(
        shown[0].text,
        QStringLiteral("%1updata/updata.patchkit\r\n打开数据包失败!请通过www.example.cn联系服务商解决!").arg(dir));
    EXPECT_TRUE(out.installed);
    EXPECT_EQ(readFile(dir + "ver_ctrl.ini"), "unpacked before");
}

TEST_F(ProgramDir, AnArchiveWithoutMembersGivesTheIndexMessage)
{
    ASSERT_TRUE(makeZip(dir + "updata/updata.patchkit", {}));
    runJob();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(
        shown[0].text,
        QStringLiteral("%1updata/updata.patchkit\r\n获取包内索引失败!请通过www.example.cn联系服务商解决!").arg(dir));
    EXPECT_EQ(shown[1].caption, QStringLiteral("提示"));
    EXPECT_EQ(shown[1].text, QStringLiteral("没有找到更新索引信息"));
}

TEST_F(ProgramDir, AMemberLeavingTheUnpackFolderIsRefusedWithTheUnpackMessage)
{
    ASSERT_TRUE(makePackage({{"ok.txt", "fine"}, {"../../escaped.txt", "evil"}}, listOf({{"ok.txt", "ok.txt"}})));
    const PatchJob::Outcome out = runJob();
    EXPECT_FALSE(out.unpacked);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/escaped.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir + "escaped.txt"));
    ASSERT_GE(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("%1updata/../../escaped.txt\r\n%1updata/updata.patchkit\r\n"
                                            "数据解包失败!请通过www.example.cn联系服务商解决!")
                                 .arg(dir));
}

TEST_F(ProgramDir, AMemberThroughAFolderLinkTouchesNothingOutside)
{
    // updata/lnk leads to another folder holding a read-only file; a member lnk/victim names it.
    QTemporaryDir outside;
    const QString victim = outside.path() + "/victim";
    ASSERT_TRUE(writeFile(victim, "keep"));
    ASSERT_TRUE(QFile::setPermissions(victim, QFile::ReadOwner));
    ASSERT_TRUE(QFile::link(outside.path(), dir + "updata/lnk"));
    ASSERT_TRUE(makePackage({{"lnk/victim", "evil"}}, listOf({{"a.txt", "a.txt"}})));
    const UpdatePackage::Outcome out = UpdatePackage::unpack(dir + "updata/updata.patchkit", dir + "updata/");
    EXPECT_EQ(out.result, UpdatePackage::Result::ExtractFailed);
    EXPECT_EQ(readFile(victim), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(victim).permissions() & QFile::WriteOwner);
}

TEST_F(ProgramDir, AMissingOrEmptyListShowsItsMessageAndDoesNotStartTheProgram)
{
    ASSERT_TRUE(makePackage({{"a.txt", "a"}}, "[idcount]\r\nidcount=0\r\n"));
    const PatchJob::Outcome out = runJob();
    EXPECT_TRUE(out.unpacked);
    EXPECT_FALSE(out.listFound);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("没有找到更新索引信息"));
    EXPECT_FALSE(out.started);
    // A job that does start the program: its start is noted once, so the first job started none,
    // which would have come before it.
    ASSERT_TRUE(QDir().mkpath(dir + "updata"));
    ASSERT_TRUE(makePackage({{"a.txt", "a"}}, listOf({{"a.txt", "a.txt"}})));
    shown.clear();
    EXPECT_TRUE(runJob().started);
    EXPECT_TRUE(startedOnce());
}

// Copy lists that are refused whole: nothing is copied, and the list counts as not found.
struct ListCase
{
    const char *name;
    QByteArray sfile, dfile;
    bool accepted;
};
void PrintTo(const ListCase &c, std::ostream *os)
{
    *os << c.name;
}

class CopyListCases : public ProgramDir, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(CopyListCases, EntriesLeavingTheirFolderOrTooLongRefuseTheList)
{
    const ListCase c = GetParam();
    ASSERT_TRUE(writeFile(dir + "updata/a.txt", "a"));
    ASSERT_TRUE(writeFile(dir + "updata/" + QString::fromLatin1(c.sfile), "x"));
    ASSERT_TRUE(writeFile(dir + "updata/updata.ini", listOf({{"a.txt", "a.txt"}, {c.sfile, c.dfile}})));
    const CopyList::Result r = CopyList::read(dir + "updata/updata.ini", dir + "updata/", dir);
    if (c.accepted) {
        EXPECT_EQ(r.status, CopyList::Status::Ok);
        EXPECT_EQ(r.entries.size(), 2);
    } else {
        EXPECT_EQ(r.status, CopyList::Status::Refused);
        EXPECT_TRUE(r.entries.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CopyListCases,
                         ::testing::Values(ListCase{"plain", "b.txt", "b.txt", true},
                                           ListCase{"backslashes", "sub\\b.txt", "sub\\b.txt", true},
                                           ListCase{"dfile_parent", "b.txt", "../b.txt", false},
                                           ListCase{"dfile_inner_parent", "b.txt", "sub/../../b.txt", false},
                                           ListCase{"dfile_absolute", "b.txt", "/etc/b.txt", false},
                                           ListCase{"dfile_backslash_parent", "b.txt", "..\\b.txt", false},
                                           ListCase{"dfile_drive", "b.txt", "c:\\b.txt", false},
                                           ListCase{"sfile_parent", "../b.txt", "b.txt", false},
                                           ListCase{"sfile_99", QByteArray(95, 'n') + ".txt", "b.txt", true},
                                           ListCase{"sfile_100", QByteArray(96, 'n') + ".txt", "b.txt", false},
                                           ListCase{"dfile_100", "b.txt", QByteArray(96, 'n') + ".txt", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgramDir, ALinkInTheProgramDirectoryLeadingOutsideIsRefused)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), dir + "plugins"));
    ASSERT_TRUE(writeFile(dir + "updata/p.so", "x"));
    ASSERT_TRUE(writeFile(dir + "updata/updata.ini", listOf({{"p.so", "plugins/p.so"}})));
    const CopyList::Result r = CopyList::read(dir + "updata/updata.ini", dir + "updata/", dir);
    EXPECT_EQ(r.status, CopyList::Status::Refused);
}

TEST_F(ProgramDir, ARefusedListCopiesNothing)
{
    ASSERT_TRUE(writeFile(dir + "ver_ctrl.ini", "old"));
    ASSERT_TRUE(
        makePackage({{"ver_ctrl.ini", "new"}}, listOf({{"ver_ctrl.ini", "ver_ctrl.ini"}, {"ver_ctrl.ini", "../x"}})));
    const PatchJob::Outcome out = runJob();
    EXPECT_FALSE(out.listFound);
    EXPECT_EQ(readFile(dir + "ver_ctrl.ini"), "old");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/x"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("没有找到更新索引信息"));
}

TEST_F(ProgramDir, EntriesWithAMissingValueNameNothing)
{
    ASSERT_TRUE(writeFile(dir + "updata/a.txt", "a"));
    ASSERT_TRUE(writeFile(dir + "updata/updata.ini", "[idcount]\r\nidcount=3\r\n[1]\r\nsfile=a.txt\r\ndfile=a.txt\r\n"
                                                     "[3]\r\nsfile=a.txt\r\n"));
    const CopyList::Result r = CopyList::read(dir + "updata/updata.ini", dir + "updata/", dir);
    EXPECT_EQ(r.status, CopyList::Status::Ok);
    EXPECT_EQ(r.entries, (QList<CopyEntry>{{"a.txt", "a.txt"}}));
}

TEST_F(ProgramDir, WaitsForTheMainProgramsLockToBeFree)
{
    const QString lockPath = tmp.path() + "/main.lock";
    QLockFile held(lockPath);
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_FALSE(PatchJob::waitForLock(lockPath, 50));
    // Released once another thread waits for it: that wait ends with the lock.
    std::atomic_bool waiting = false;
    bool got = false;
    std::thread waiter([&] {
        waiting = true;
        got = PatchJob::waitForLock(lockPath, 30000);
    });
    while (!waiting)
        std::this_thread::yield();
    held.unlock();
    waiter.join();
    EXPECT_TRUE(got);
}

// The main program still runs (it holds its lock): the installer waits for as long as that
// lasts, says that it waits, and replaces nothing until the lock is free; then it installs.
TEST_F(ProgramDir, NothingIsReplacedWhileTheMainProgramRunsAndEverythingOnceItHasEnded)
{
    const QByteArray oldMain = readFile(dir + "Atrium");
    const QByteArray newMain = "#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.txt\"\n# version 2\n";
    ASSERT_TRUE(
        makePackage({{"Atrium", newMain}, {"a.txt", "new"}}, listOf({{"Atrium", "Atrium"}, {"a.txt", "a.txt"}})));
    ASSERT_TRUE(writeFile(dir + "a.txt", "old"));
    auto held = std::make_unique<QLockFile>(PatchJob::mainProgramLockPath());
    ASSERT_TRUE(held->tryLock(0));

    std::atomic<int> looks{0};
    std::atomic<bool> sawEnd{false};
    std::atomic<bool> done{false};
    PatchJob::Outcome out;
    std::thread worker([&] {
        PatchJob job(dir, QStringLiteral("www.example.cn"));
        out = job.run([](const QString &, const QString &) {},
                      [&](int n) {
                          if (n == 0)
                              sawEnd = true;
                          else
                              looks = n;
                      },
                      10);
        done = true;
    });
    // Many looks: far longer than any fixed wait would have lasted in the test, and still nothing.
    EXPECT_TRUE(uiwait::waitFor([&] { return looks.load() >= 20; }, 20000));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(readFile(dir + "Atrium"), oldMain);
    EXPECT_EQ(readFile(dir + "a.txt"), "old");
    EXPECT_FALSE(QFileInfo::exists(dir + "updata/a.txt")); // not even unpacked
    EXPECT_FALSE(QFileInfo::exists(dir + "started.txt"));

    held.reset(); // the main program ends
    EXPECT_TRUE(uiwait::waitFor([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_TRUE(sawEnd.load());
    EXPECT_TRUE(out.installed);
    EXPECT_EQ(readFile(dir + "Atrium"), newMain);
    EXPECT_EQ(readFile(dir + "a.txt"), "new");
    EXPECT_TRUE(startedOnce());
}

} // namespace
