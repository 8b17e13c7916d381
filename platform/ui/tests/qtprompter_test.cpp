// The Qt message box behind the user-answer seam.
#include "qtprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(QtPrompter, ShowsCaptionTextAndFocusesTheDefault)
{
    QString caption, text;
    bool noIsDefault = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        noIsDefault = static_cast<QAbstractButton *>(box->defaultButton()) == box->button(QMessageBox::No);
        box->button(QMessageBox::Yes)->click();
    });
    QtPrompter p;
    const auto answer = p.ask("特别提示!", "确认退出吗?", Prompter::YesNo, Prompter::No);
    EXPECT_EQ(answer, Prompter::Yes);
    EXPECT_EQ(caption, "特别提示!");
    EXPECT_EQ(text, "确认退出吗?");
    EXPECT_TRUE(noIsDefault);
}

} // namespace
