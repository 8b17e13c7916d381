// Shared main of every GoogleTest program: a QApplication on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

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
    if (geteuid() == 0) // the browser's sandbox refuses to run as root (CI)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
