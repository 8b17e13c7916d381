// The user's side: the scripted doubles that tests use, and the Qt message box behind them.
#include "pickers.h"
#include "prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ScriptedPrompter, AnswersInTurnThenTheDefault)
{
    ScriptedPrompter p;
    // There is one answer for three questions: the first call takes No, the next two find the
    // queue empty and return the default passed to them, Yes (hence true) and Cancel.
    p.queue(Prompter::No);
    EXPECT_FALSE(p.askYesNo(nullptr, "重要提示!", "确认要放弃吗?"));
    EXPECT_TRUE(p.askYesNo(nullptr, "提示", "again", Prompter::Yes));
    EXPECT_EQ(p.ask(nullptr, "提示", "third", Prompter::YesNoCancel, Prompter::Cancel), Prompter::Cancel);
    p.inform(nullptr, "提示!", "done");
    // inform() is recorded too, so three questions and one message make four entries, in call
    // order.
    ASSERT_EQ(p.asked.size(), 4);
    EXPECT_EQ(p.asked[0].caption, "重要提示!");
    EXPECT_EQ(p.asked[0].buttons, Prompter::YesNo);
    EXPECT_EQ(p.asked[3].buttons, Prompter::OkOnly);
    EXPECT_EQ(p.asked[3].text, "done");
}

TEST(ScriptedPrompter, InstallsAsTheGlobalPrompter)
{
    ScriptedPrompter p;
    setPrompter(&p);
    prompter().inform(nullptr, "提示", "x");
    // This must run before p goes out of scope, since the global still points at it; null brings
    // back a QtPrompter, as checked below.
    setPrompter(nullptr);
    EXPECT_EQ(p.asked.size(), 1);
    EXPECT_NE(dynamic_cast<QtPrompter *>(&prompter()), nullptr);
}

TEST(ScriptedPickers, NothingQueuedMeansCancelled)
{
    ScriptedPickers p;
    setPickers(&p);
    p.queueFiles({"/a.jpg", "/b.jpg"});
    p.queueColor(QColor(Qt::red));
    // With false as the last argument just the first path is returned, yet the whole queued list
    // is used up: /b.jpg does not turn up in the next call.
    EXPECT_EQ(pickers().openFiles(nullptr, "选择", "/", "*.jpg", false), QStringList({"/a.jpg"}));
    EXPECT_TRUE(pickers().openFiles(nullptr, "选择", "/", "*.jpg", true).isEmpty());
    EXPECT_TRUE(pickers().folder(nullptr, "目录", "/").isEmpty());
    EXPECT_EQ(pickers().color(nullptr, Qt::black), QColor(Qt::red));
    EXPECT_FALSE(pickers().color(nullptr, Qt::black).has_value());
    setPickers(nullptr);
    ASSERT_EQ(p.asked.size(), 5);
    EXPECT_EQ(p.asked[0].kind, "files");
    EXPECT_EQ(p.asked[0].filter, "*.jpg");
    EXPECT_EQ(p.asked[2].kind, "folder");
    EXPECT_EQ(p.asked[4].kind, "color");
}

TEST(QtPrompter, ShowsCaptionTextAndFocusesTheDefault)
{
    QString caption, text;
    bool noIsDefault = false;
    // ask() blocks in the box's own event loop, so the timer is set first and fires inside that
    // loop, while the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        noIsDefault = static_cast<QAbstractButton *>(box->defaultButton()) == box->button(QMessageBox::No);
        // Yes is clicked although No is the default, so the answer below can only come from the
        // click.
        box->button(QMessageBox::Yes)->click();
    });
    QtPrompter p;
    const auto answer = p.ask(nullptr, "特别提示!", "确认退出吗?", Prompter::YesNo, Prompter::No);
    EXPECT_EQ(answer, Prompter::Yes);
    EXPECT_EQ(caption, "特别提示!");
    EXPECT_EQ(text, "确认退出吗?");
    EXPECT_TRUE(noIsDefault);
}

} // namespace
