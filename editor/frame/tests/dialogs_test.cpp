// The exit question, the page-count dialog and its rules.
#include "cexiteditdlg.h"
#include "cpagecountdlg.h"
#include "pagecountchoice.h"
#include "prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Installs a scripted user for one test.
class ScriptedUser
{
public:
    ScriptedUser() { setPrompter(&prompter); }
    ~ScriptedUser() { setPrompter(nullptr); }
    ScriptedPrompter prompter;
};

TEST(PageCountChoice, KindBitsDecideWhatIsAsked)
{
    struct Case
    {
        int kind;
        bool wanted, pages, colour;
    };
    const Case cases[] = {
        {1001, true, true, false}, {1000, false, false, false}, {4, false, false, false},
        {1, true, true, false},    {2, true, false, true},      {3, true, true, true},
    };
    for (const Case &c : cases) {
        const PageCountChoice choice(c.kind, 10);
        EXPECT_EQ(choice.wanted(), c.wanted) << c.kind;
        EXPECT_EQ(PageCountChoice::wanted(c.kind), c.wanted) << c.kind;
        EXPECT_EQ(choice.asksPageCount(), c.pages) << c.kind;
        EXPECT_EQ(choice.asksColour(), c.colour) << c.kind;
    }
}

TEST(PageCountChoice, StartsAtTwicePagesAndInsertsTheExcess)
{
    const PageCountChoice choice(1, 10);
    EXPECT_EQ(choice.initialPageCount(), 20);
    EXPECT_EQ(choice.blankPagesFor(14), 4);
    EXPECT_EQ(choice.blankPagesFor(10), 0);
    EXPECT_EQ(choice.blankPagesFor(8), 0);
    EXPECT_EQ(choice.blankPagesFor(0), 0);
}

TEST(PageCountChoice, ParsesOnlyCountsFromZeroTo400)
{
    struct Case
    {
        const char *text;
        bool ok;
        int value;
    };
    const Case cases[] = {{"0", true, 0},   {"400", true, 400}, {" 14 ", true, 14}, {"401", false, 0},
                          {"-1", false, 0}, {"", false, 0},     {"12a", false, 0},  {"99999999999", false, 0}};
    for (const Case &c : cases) {
        int v = -7;
        EXPECT_EQ(PageCountChoice::parsePageCount(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
}

TEST(PageCountDlg, ShowsWhatTheKindAsksFor)
{
    struct Case
    {
        int kind;
        bool pages, colour;
    };
    for (const Case &c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        CPageCountDlg dlg(PageCountChoice(c.kind, 10));
        dlg.show();
        EXPECT_EQ(dlg.pageCountEdit()->isVisible(), c.pages) << c.kind;
        EXPECT_EQ(dlg.colourButton()->isVisible(), c.colour) << c.kind;
        EXPECT_EQ(dlg.pageCountEdit()->text(), QStringLiteral("20"));
        EXPECT_TRUE(dlg.colourButton()->isChecked());
    }
}

TEST(PageCountDlg, OutOfRangeIsRefusedAndTheDialogStaysOpen)
{
    ScriptedUser user;
    CPageCountDlg dlg(PageCountChoice(3, 10));
    dlg.show();
    dlg.pageCountEdit()->setText(QStringLiteral("401"));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    ASSERT_EQ(user.prompter.asked.size(), 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);

    dlg.pageCountEdit()->setText(QStringLiteral("14"));
    QTest::mouseClick(dlg.blackWhiteButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.colourButton()->isChecked()); // one radio clears the other
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.pageCount(), 14);
    EXPECT_FALSE(dlg.colourPrint());
}

TEST(ExitEditDlg, KeepAndCancel)
{
    {
        CExitEditDlg dlg;
        dlg.show();
        QTest::mouseClick(dlg.button(CExitEditDlg::kKeepId), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_EQ(dlg.choice(), CExitEditDlg::Keep);
    }
    {
        CExitEditDlg dlg;
        dlg.show();
        EXPECT_EQ(dlg.button(CExitEditDlg::kCancelId)->text(), QStringLiteral("取  消"));
        QTest::mouseClick(dlg.button(CExitEditDlg::kCancelId), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_EQ(dlg.choice(), CExitEditDlg::None);
    }
}

TEST(ExitEditDlg, DiscardAsksFirstAndNoKeepsTheDialogOpen)
{
    ScriptedUser user;
    user.prompter.queue(Prompter::No);
    user.prompter.queue(Prompter::Yes);
    CExitEditDlg dlg;
    dlg.show();
    QPushButton *discard = dlg.button(CExitEditDlg::kDiscardId);
    EXPECT_EQ(discard->text(), QStringLiteral("放弃本编辑并退出"));
    EXPECT_EQ(discard->geometry(), QRect(30, 40, 150, 42));

    QTest::mouseClick(discard, Qt::LeftButton);
    ASSERT_EQ(user.prompter.asked.size(), 1);
    const ScriptedPrompter::Asked &q = user.prompter.asked.front();
    EXPECT_EQ(q.caption, QStringLiteral("重要提示!"));
    EXPECT_EQ(q.text, QStringLiteral("确认要放弃当前的编辑制作?,点'是'确认放弃"));
    EXPECT_EQ(q.buttons, Prompter::YesNo);
    EXPECT_EQ(q.defaultAnswer, Prompter::No);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.choice(), CExitEditDlg::None);

    QTest::mouseClick(discard, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.choice(), CExitEditDlg::Discard);
}

} // namespace
