// Where the Qt side puts a question the logic asks: over the window the customer is working in,
// modal to it, never parentless behind it. Real windows on the offscreen screen.
#include "dialogparent.h"
#include "qtpickers.h"
#include "qtprompter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The dialog a question asked by `ask` brings up, closed (rejected) once looked at.
struct Box
{
    bool seen = false;
    QWidget *parent = nullptr;
    bool modal = false;
};

Box lookAtTheDialog(const std::function<void()> &ask)
{
    Box b;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        b.seen = true;
        b.parent = dialog->parentWidget();
        b.modal = dialog->isModal();
        dialog->reject();
    });
    poll.start(10);
    ask();
    return b;
}

Box askAndLook()
{
    return lookAtTheDialog([] { QtPrompter().inform(QStringLiteral("提示"), QStringLiteral("照片已保存")); });
}

void showWindow(QWidget &w)
{
    w.resize(300, 200);
    w.show();
    // Shown and activated, so that no activation is left to come after noWindowActive().
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// As when the program is not in front: no window of it is active.
void noWindowActive()
{
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
}

TEST(DialogParent, NoWindowOnShowGivesNone)
{
    EXPECT_EQ(dialogparent::current(), nullptr);
}

// The main window the program named takes the question while no window is active, though
// another window came up after it; of two named windows the one named last that is on show.
TEST(DialogParent, TheNamedWindowOnShowTakesTheQuestionWhileNoneIsActive)
{
    QWidget mainWindow;
    dialogparent::addCustomerWindow(&mainWindow);
    showWindow(mainWindow);
    QWidget other;
    showWindow(other);
    noWindowActive();
    EXPECT_EQ(dialogparent::current(), &mainWindow);
    const Box onMain = askAndLook();
    ASSERT_TRUE(onMain.seen);
    EXPECT_EQ(onMain.parent, &mainWindow);
    EXPECT_TRUE(onMain.modal);

    // The editor's frame: a part of its own window, named after the main window.
    QWidget editorWindow;
    auto *frame = new QWidget(&editorWindow);
    dialogparent::addCustomerWindow(frame);
    showWindow(editorWindow);
    noWindowActive();
    EXPECT_EQ(dialogparent::current(), &editorWindow);
    editorWindow.hide();
    noWindowActive();
    EXPECT_EQ(dialogparent::current(), &mainWindow);
}

// Every question of the Qt side, the message box and each chooser, comes up over the customer's
// window and modal to it.
TEST(DialogParent, EveryKindOfQuestionComesUpOverTheCustomersWindow)
{
    QWidget mainWindow;
    dialogparent::addCustomerWindow(&mainWindow);
    showWindow(mainWindow);
    QtPrompter prompter;
    QtPickers pickers;
    const QString dir = QDir::tempPath();
    const std::pair<const char *, std::function<void()>> questions[] = {
        {"yes/no", [&] { prompter.askYesNo(QStringLiteral("提示"), QStringLiteral("确认退出吗?")); }},
        {"photos", [&] { pickers.openFiles(QStringLiteral("选择照片"), dir, QStringLiteral("*.jpg"), true); }},
        {"photo", [&] { pickers.openFiles(QStringLiteral("选择照片"), dir, QStringLiteral("*.jpg"), false); }},
        {"folder", [&] { pickers.folder(QStringLiteral("选择文件夹"), dir); }},
        {"save", [&] { pickers.saveFile(QStringLiteral("导出PDF"), dir + QStringLiteral("/a.pdf"), QString()); }},
        {"colour", [&] { pickers.color(Qt::red); }},
    };
    for (const auto &[name, ask] : questions) {
        noWindowActive();
        const Box b = lookAtTheDialog(ask);
        ASSERT_TRUE(b.seen) << name;
        EXPECT_EQ(b.parent, &mainWindow) << name;
        EXPECT_TRUE(b.modal) << name;
    }
}

TEST(DialogParent, TheActiveWindowTakesTheQuestion)
{
    QWidget mainWindow;
    dialogparent::addCustomerWindow(&mainWindow);
    showWindow(mainWindow);
    QWidget other;
    showWindow(other);
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(dialogparent::current(), &other);
}

// A question asked while a modal dialog is open comes up over that dialog, not behind it.
TEST(DialogParent, TheOpenModalDialogTakesTheQuestion)
{
    QWidget mainWindow;
    dialogparent::addCustomerWindow(&mainWindow);
    showWindow(mainWindow);
    QDialog dialog(&mainWindow);
    Box over;
    QTimer::singleShot(0, &dialog, [&] {
        noWindowActive();
        over = askAndLook();
        dialog.accept();
    });
    dialog.exec();
    ASSERT_TRUE(over.seen);
    EXPECT_EQ(over.parent, &dialog);
    EXPECT_TRUE(over.modal);
}

} // namespace
