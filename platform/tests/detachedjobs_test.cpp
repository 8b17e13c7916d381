// Detached jobs at the end of the program: a job still at work when the program leaves main is
// waited for before the process tears down what the job runs on.
#include "detachedjobs.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DetachedJobsTest, AJobStillRunningAtExitEndsBeforeTheProcessTearsDown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("job.txt");
    QProcess child;
    child.start(QStringLiteral(LV_DETACHED_EXIT_CHILD), {out});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(DetachedJobs::kExitWaitMs + 20000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.readAllStandardOutput(), "left main\n");
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("19\ndone\n"));
}

} // namespace
