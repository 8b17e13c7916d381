// The update installer as its users meet it: the program without an argument, the program
// applying a package and starting the main program, and its window showing the job's messages.
#include "cpatchdlg.h"
#include "profile.h"
#include "scripteduser.h"
#include "testfiles.h"
#include "uiwait.h"
#include "zipbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PatchKitProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Profile::forgetAll();
        dir = tmp.path() + "/prog/";
        ASSERT_TRUE(QDir().mkpath(dir + "updata"));
        // The installer applies the package of its own folder: it runs from the program directory.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LV_PATCHKIT), dir + "PatchKit"));
        ASSERT_TRUE(writeFile(dir + "Atrium", "#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.txt\"\n"));
        QFile::setPermissions(dir + "Atrium", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(writeFile(dir + "ver_ctrl.ini", "[version_control]\r\nupdate=2018-11-08\r\n"));
        ASSERT_TRUE(
            makeZip(dir + "updata/updata.patchkit",
                    {{"ver_ctrl.ini", "[version_control]\r\nupdate=2019-01-20\r\n"},
                     {"updata.ini", "[idcount]\r\nidcount=1\r\n[1]\r\nsfile=ver_ctrl.ini\r\ndfile=ver_ctrl.ini\r\n"}}));
    }
    int runPatchKit(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", tmp.path()); // a lock of its own: no other main program counts
        p.setProcessEnvironment(env);
        p.start(dir + "PatchKit", args);
        if (!p.waitForFinished(60000))
            return -1;
        output = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitCode();
    }
    QTemporaryDir tmp;
    QString dir;
    QByteArray output;
};

TEST_F(PatchKitProgram, WithoutAnArgumentItEndsSilentlyAndChangesNothing)
{
    for (const QStringList &args : {QStringList{}, QStringList{QString()}}) {
        // No display at all: it must end before it needs one.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", ":none");
        p.setProcessEnvironment(env);
        p.start(dir + "PatchKit", args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardOutput() + p.readAllStandardError(), QByteArray());
    }
    EXPECT_EQ(readFile(dir + "ver_ctrl.ini"), "[version_control]\r\nupdate=2018-11-08\r\n");
    EXPECT_FALSE(QFileInfo::exists(dir + "updata/updata.ini"));
    EXPECT_FALSE(QFileInfo::exists(dir + "started.txt"));
}

TEST_F(PatchKitProgram, WithAnArgumentItInstallsThePackageAndStartsTheMainProgram)
{
    ASSERT_EQ(runPatchKit({"2019-01-20"}), 0) << output.constData();
    EXPECT_EQ(readFile(dir + "ver_ctrl.ini"), "[version_control]\r\nupdate=2019-01-20\r\n");
    EXPECT_TRUE(uiwait::waitFor([&] { return QFileInfo::exists(dir + "started.txt"); }, 10000));
}

class PatchWindow : public ::testing::Test
{
protected:
    // A runtime folder of its own: a main program running elsewhere holds no lock here.
    void SetUp() override
    {
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_runtime); }
    QTemporaryDir tmp;
    ScopedUser user;

private:
    QByteArray m_runtime;
};

TEST_F(PatchWindow, ShowsTheBusyTextAndTheJobsMessagesAndClosesItself)
{
    const QString dir = tmp.path() + "/";
    CPatchDlg dlg{PatchJob(dir, QStringLiteral("www.example.cn"))};
    EXPECT_EQ(dlg.findChild<QLabel *>("busyText")->text(), QStringLiteral("数据在更新中,请稍等......"));
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    dlg.exec(); // no package, no list: two messages, then the window closes
    ASSERT_EQ(user.prompter.asked.size(), 2) << user.prompter.texts().join("|").toStdString();
    EXPECT_EQ(user.prompter.asked[0].caption, QStringLiteral("数据解包失败-特别提示!"));
    EXPECT_EQ(
        user.prompter.asked[0].text,
        QStringLiteral("%1updata/updata.patchkit\r\n打开数据包失败!请通过www.example.cn联系服务商解决!").arg(dir));
    EXPECT_EQ(user.prompter.asked[1].text, QStringLiteral("没有找到更新索引信息"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.outcome().started);
}

// While the main program still runs, the window says that it waits for it; once it has ended,
// the update goes on and the window closes. With LV_STARTUP_SHOTS naming a folder, a screenshot
// of the waiting window.
TEST_F(PatchWindow, SaysThatItWaitsForTheMainProgramAndGoesOnOnceItHasEnded)
{
    const QString dir = tmp.path() + "/";
    auto running = std::make_unique<QLockFile>(PatchJob::mainProgramLockPath());
    ASSERT_TRUE(running->tryLock(0));
    CPatchDlg dlg{PatchJob(dir, QStringLiteral("www.example.cn"))};
    dlg.show();
    auto *text = dlg.findChild<QLabel *>("busyText");
    ASSERT_TRUE(uiwait::waitFor([&] { return text->text() == PatchJob::waitingText(); }, 10000));
    EXPECT_TRUE(user.prompter.asked.isEmpty()); // nothing unpacked or read yet
    const QString shots = qEnvironmentVariable("LV_STARTUP_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        dlg.grab().save(shots + "/patchkit_waiting.png");
    }
    running.reset();
    ASSERT_TRUE(uiwait::waitFor([&] { return dlg.isHidden(); }, 20000));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(user.prompter.asked.size(), 2); // then the job: no package, no list
}

} // namespace
