// Where the Qt side puts a question the logic asks: over the window the customer is working in,
// modal to it, never parentless behind it. Real windows on the offscreen screen.
#include "dialogparent.h"
#include "qtprompter.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The message box QtPrompter shows for a question asked now, closed with OK once looked at.
struct Box
{
    bool seen = false;
    QWidget *parent = nullptr;
    bool modal = false;
};

Box askAndLook()
{
    Box b;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        b.seen = true;
        b.parent = box->parentWidget();
        b.modal = box->isModal();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    QtPrompter().inform(QStringLiteral("提示"), QStringLiteral("照片已保存"));
    return b;
}

void showWindow(QWidget &w)
{
    w.resize(300, 200);
    w.show();
    // Shown and activated, so that no activation is left to come after noWindowActive().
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
