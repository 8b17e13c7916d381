// An update from end to end on a temporary program directory, with the real programs: Atrium
// finds a newer date on devshop and (answering with the defaults) takes the update; the
// stand-in updater fetches the package and starts PatchKit; PatchKit installs it and starts
// Atrium again, which now has the new date.
#include "devshop.h"
#include "profile.h"
#include "testfiles.h"
#include "uiwait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

bool processRuns(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

class UpdateEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(shop.start());
        dir = tmp.path() + "/prog/";
        runtime = tmp.path() + "/run";
        log = tmp.path() + "/programs.log";
        ASSERT_TRUE(QDir().mkpath(dir + "data/lumivane/orderpath"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The programs run from the program directory, as installed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LV_ATRIUM), dir + "Atrium"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LV_PATCHKIT), dir + "PatchKit"));
        ASSERT_TRUE(QFile::link(qEnvironmentVariable("LV_SOURCE_DIR") + "/devshop/updata.py", dir + "updata.exe"));
        const QString port = QString::number(shop.httpPort());
        ASSERT_TRUE(
            writeFile(dir + "param.ini", QStringLiteral("[main]\r\nweb=127.0.0.1\r\nwebport=%1\r\nhttpport=%1\r\n"
                                                        "workpath=%2data/lumivane/\r\n")
                                             .arg(port, dir)
                                             .toUtf8()));
        ASSERT_TRUE(writeFile(dir + "ver_ctrl.ini", "[version_control]\r\nupdate=2018-11-08\r\n"));
    }
    void TearDown() override
    {
        // Whatever Atrium still runs holds its lock: end it.
        const qint64 pid = lockHolder();
        if (processRuns(pid)) {
            ::kill(pid_t(pid), SIGTERM);
            uiwait::waitFor([&] { return !processRuns(pid); }, 10000);
        }
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
        Profile::forgetAll();
    }
    qint64 lockHolder() const
    {
        QLockFile lock(runtime + "/Kovel Frmae Client.lock");
        qint64 pid = 0;
        QString host, app;
        return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
    }
    QByteArray programsLog() const { return readFile(log); }

    QTemporaryDir tmp;
    DevShop shop;
    QString dir, runtime, log;
    QProcess first;
};

TEST_F(UpdateEndToEnd, AtriumTakesTheUpdateAndComesBackWithTheNewDate)
{
    ASSERT_TRUE(shop.setFault("update_date", "2019-01-20"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime); // the single-instance lock of this run only
    if (env.value("QT_QPA_PLATFORM").startsWith("offscreen")) {
        // Atrium needs a screen of at least 1280 x 768; the offscreen one is smaller unless told.
        const QString screens = tmp.path() + "/screens.json";
        ASSERT_TRUE(writeFile(screens, R"({"screens":[{"name":"s","x":0,"y":0,"width":1920,"height":1080,)"
                                       R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})"));
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
    }
    first.setProcessEnvironment(env);
    // Every program of the chain writes to the same log: each inherits it from the one before.
    first.setStandardOutputFile(log, QIODevice::Append);
    first.setStandardErrorFile(log, QIODevice::Append);
    first.start(dir + "Atrium", {"--answer-defaults"});
    ASSERT_TRUE(first.waitForStarted(10000));

    // Atrium asks, takes the default answer (Yes), closes and starts the updater.
    ASSERT_TRUE(first.waitForFinished(120000)) << programsLog().constData();
    EXPECT_TRUE(programsLog().contains("installed data date 2018-11-08 server data date 2019-01-20 (newer)"));

    // PatchKit installs the new "ver_ctrl.ini" and starts Atrium again, which reports it.
    const bool restarted = uiwait::waitFor(
        [&] { return programsLog().contains("installed data date 2019-01-20 server data date 2019-01-20"); }, 120000);
    ASSERT_TRUE(restarted) << programsLog().constData();
    EXPECT_EQ(readFile(dir + "ver_ctrl.ini"), "[version_control]\r\nupdate=2019-01-20\r\n");
    EXPECT_TRUE(QFileInfo::exists(dir + "updata/updata.patchkit"));
    EXPECT_TRUE(programsLog().contains("updata: package of 2019-01-20 fetched; starting PatchKit"));
    // The new Atrium runs and holds the lock; it is not the first one.
    const qint64 pid = lockHolder();
    EXPECT_TRUE(processRuns(pid));
    EXPECT_NE(pid, first.processId());
    // The package came from devshop.
    EXPECT_FALSE(shop.lastRequest("/zadadirud/updata/updata.patchkit").isEmpty());
}

} // namespace
