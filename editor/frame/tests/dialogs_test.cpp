// The exit question, the page-count dialog and its rules.
#include "cexiteditdlg.h"
#include "cpagecountdlg.h"
#include "designprompter.h"
#include "onmodal.h"
#include "pagecountchoice.h"
#include "prompter.h"
#include "scripteduser.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the page-count and exit dialogs, first on their own and then through DesignPrompter.
// PageCountChoice turns a kind and a template's page count into the question that CPageCountDlg
// shows and validates. Dialogs tested alone are opened with show, which does not block, so the
// test clicks and inspects them step by step. Calls through the prompter block until the dialog
// closes, so an OnModal handler is armed beforehand to do the clicking.
TEST(PageCountDlg, ShowsWhatTheKindAsksFor)
{
    struct Case
    {
        int kind;
        bool pages, colour;
    };
    // Kind 1 asks for the pages, 2 for the colour, 3 for both.
    for (const Case &c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        CPageCountDlg dlg(PageCountChoice(c.kind, 10).question());
        dlg.show();
        EXPECT_EQ(dlg.pageCountEdit()->isVisible(), c.pages) << c.kind;
        EXPECT_EQ(dlg.colourButton()->isVisible(), c.colour) << c.kind;
        // Twice the template's 10 pages, filled in even for kind 2, where the field is not
        // visible.
        EXPECT_EQ(dlg.pageCountEdit()->text(), QStringLiteral("20"));
        EXPECT_TRUE(dlg.colourButton()->isChecked());
    }
}

TEST(PageCountDlg, OutOfRangeIsRefusedAndTheDialogStaysOpen)
{
    // Catches the warning; a real message box would be modal and stop the test at the click.
    ScopedUser user;
    CPageCountDlg dlg(PageCountChoice(3, 10).question());
    dlg.show();
    // One above the upper limit of 400.
    dlg.pageCountEdit()->setText(QStringLiteral("401"));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    ASSERT_EQ(user.prompter.asked.size(), 1);
    EXPECT_TRUE(dlg.isVisible());
    // 0 is also the value of QDialog::Rejected, so the visibility check above is what proves that
    // the dialog was not closed.
    EXPECT_EQ(dlg.result(), 0);

    // Goes on in the same dialog: a refused count must not keep a valid one from being accepted
    // afterwards.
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
        // Keeping and discarding both end as Accepted, so only choice() tells them apart.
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
    ScopedUser user;
    // Answers are used up in the order queued: the first click on discard gets No, the second Yes.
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
    // With No as the default, a hasty Enter does not throw the work away.
    EXPECT_EQ(q.defaultAnswer, Prompter::No);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.choice(), CExitEditDlg::None);

    // The refusal is not remembered: this click asks again and takes the queued Yes.
    QTest::mouseClick(discard, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.choice(), CExitEditDlg::Discard);
}

TEST(PageCountDlg, OnlyTheColourAskedTakesNoCount)
{
    ScopedUser user;
    CPageCountDlg dlg(PageCountChoice(2, 10).question());
    dlg.show();
    // The hidden count is not checked, whatever the field holds.
    dlg.pageCountEdit()->setText(QStringLiteral("abc"));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // A check of the count would have complained about "abc", so an empty record shows that none
    // was made.
    EXPECT_TRUE(user.prompter.asked.isEmpty());
}

TEST(PageCountDlg, LargeTemplateCanBeAcceptedAsItIs)
{
    ScopedUser user;
    // Twice 250 would be 500, so the offer is cut to the limit of 400.
    CPageCountDlg dlg(PageCountChoice(1, 250).question());
    dlg.show();
    EXPECT_EQ(dlg.pageCountEdit()->text(), QStringLiteral("400"));
    // OK without touching the field: the offered count must pass the dialog's own check, so the
    // limit itself is allowed.
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.pageCount(), 400);
    EXPECT_TRUE(user.prompter.asked.isEmpty());
}

TEST(DesignPrompter, PageCountDialogShowsTheArrowOverTheWaitCursor)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::CursorShape whileAsked = Qt::BlankCursor;
    OnModal<CPageCountDlg> user([&](CPageCountDlg *dlg) {
        const QCursor *cursor = QApplication::overrideCursor();
        whileAsked = cursor ? cursor->shape() : Qt::ArrowCursor;
        dlg->pageCountEdit()->setText(QStringLiteral("14"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    DesignPrompter prompter;
    const auto answer = prompter.askPageCount(PageCountChoice(1, 10).question());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->pageCount, 14);
    EXPECT_EQ(whileAsked, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor); // the opening's own, back
    QApplication::restoreOverrideCursor();
}

TEST(DesignPrompter, LeaveEditingAnswersWithTheButtonClicked)
{
    struct Case
    {
        int button;
        LeaveChoice choice;
    };
    const Case cases[] = {{CExitEditDlg::kKeepId, LeaveChoice::Keep}, {CExitEditDlg::kCancelId, LeaveChoice::Stay}};
    for (const Case &c : cases) {
        OnModal<CExitEditDlg> user(
            [&](CExitEditDlg *dlg) { QTest::mouseClick(dlg->button(c.button), Qt::LeftButton); });
        DesignPrompter prompter;
        EXPECT_EQ(prompter.askLeaveEditing(), c.choice) << c.button;
        EXPECT_EQ(user.seen(), 1);
    }
}

} // namespace
