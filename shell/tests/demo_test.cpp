// scripts/demo while another copy of Atrium runs: it says that another copy holds the lock, and
// where the lock file is, instead of starting a second copy that would end without a word.
#include "testfiles.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Demo, SaysThatAnotherCopyHoldsTheLockAndWhere)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString lockPath = tmp.path() + "/Kovel Frmae Client.lock";
    QLockFile running(lockPath); // this test process plays the running copy
    ASSERT_TRUE(running.tryLock(0));

    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", tmp.path());
    env.insert("DEMO_SKIP_BUILD", "1");
    env.insert("BUILD_DIR", QStringLiteral(LV_BUILD_DIR));
    env.insert("DEMO_DIR", tmp.path() + "/demo");
    env.remove("DISPLAY");
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral(LV_DEMO_SCRIPT), {});
    ASSERT_TRUE(demo.waitForFinished(60000));
    const QString err = QString::fromUtf8(demo.readAllStandardError());
    EXPECT_EQ(demo.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("another copy of Atrium"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("holds the lock ") + lockPath)) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("ended early"))) << err.toStdString();
}

} // namespace
