// The scripted user that tests install, and the defaults that hold when nobody is installed.
#include "scripteduser.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptedPrompter, AnswersInTurnThenTheDefault)
{
    ScriptedPrompter p;
    p.queue(Prompter::No);
    EXPECT_FALSE(p.askYesNo("重要提示!", "确认要放弃吗?"));
    EXPECT_TRUE(p.askYesNo("提示", "again", Prompter::Yes));
    EXPECT_EQ(p.ask("提示", "third", Prompter::YesNoCancel, Prompter::Cancel), Prompter::Cancel);
    p.inform("提示!", "done");
    ASSERT_EQ(p.asked.size(), 4);
    EXPECT_EQ(p.asked[0].caption, "重要提示!");
    EXPECT_EQ(p.asked[0].buttons, Prompter::YesNo);
    EXPECT_EQ(p.asked[3].buttons, Prompter::OkOnly);
    EXPECT_EQ(p.asked[3].text, "done");
}

TEST(ScriptedPrompter, ScopedUserInstallsAndRestoresTheDefaults)
{
    {
        ScopedUser user;
        user.prompter.queueLeave(LeaveChoice::Keep);
        prompter().inform("提示", "x");
        EXPECT_EQ(editorQuestions().askLeaveEditing(), LeaveChoice::Keep);
        EXPECT_EQ(user.prompter.asked.size(), 1);
        EXPECT_EQ(user.prompter.leaveAsked, 1);
    }
    // Nobody installed: every question gets its default answer, the editor's dialogs stay closed.
    EXPECT_EQ(prompter().ask("提示", "y", Prompter::YesNo, Prompter::No), Prompter::No);
    EXPECT_EQ(editorQuestions().askLeaveEditing(), LeaveChoice::Stay);
    EXPECT_FALSE(editorQuestions().askPageCount(PageCountQuestion{}).has_value());
    EXPECT_TRUE(pickers().folder("目录", "/").isEmpty());
}

TEST(ScriptedPickers, NothingQueuedMeansCancelled)
{
    ScriptedPickers p;
    setPickers(&p);
    p.queueFiles({"/a.jpg", "/b.jpg"});
    p.queueColor(QColor(Qt::red));
    EXPECT_EQ(pickers().openFiles("选择", "/", "*.jpg", false), QStringList({"/a.jpg"}));
    EXPECT_TRUE(pickers().openFiles("选择", "/", "*.jpg", true).isEmpty());
    EXPECT_TRUE(pickers().folder("目录", "/").isEmpty());
    EXPECT_EQ(pickers().color(Qt::black), QColor(Qt::red));
    EXPECT_FALSE(pickers().color(Qt::black).has_value());
    setPickers(nullptr);
    ASSERT_EQ(p.asked.size(), 5);
    EXPECT_EQ(p.asked[0].kind, "files");
    EXPECT_EQ(p.asked[0].filter, "*.jpg");
    EXPECT_EQ(p.asked[2].kind, "folder");
    EXPECT_EQ(p.asked[4].kind, "color");
}

} // namespace
