// Shared main of every GoogleTest program, on the offscreen platform. Logic tests get a
// QGuiApplication; programs that show windows are built with LV_TEST_WIDGETS and get a
// QApplication.
#include "diskspace.h"
#include "processinfo.h"

#ifdef LV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Where devshop and the source tree are, unless the caller says otherwise.
    if (qEnvironmentVariableIsEmpty("LV_DEVSHOP_PYTHON"))
        qputenv("LV_DEVSHOP_PYTHON", LV_DEVSHOP_PYTHON);
    if (qEnvironmentVariableIsEmpty("LV_DEVSHOP_SCRIPT"))
        qputenv("LV_DEVSHOP_SCRIPT", LV_DEVSHOP_SCRIPT);
    if (qEnvironmentVariableIsEmpty("LV_SOURCE_DIR"))
        qputenv("LV_SOURCE_DIR", LV_SOURCE_DIR);
    if (processinfo::runsAsAdministrator()) // the browser's sandbox refuses to run as root (CI)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The start-up free-space warning would answer to this machine's disk: every test sees
    // plenty unless it puts in a figure of its own.
    DiskSpace::setProvider([](const QString &) { return std::optional<qint64>(1 << 20); });
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
