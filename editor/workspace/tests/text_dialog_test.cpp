// The text attribute dialog: filling from a record, the three refusals of OK, applying.
#include "colorref.h"
#include "gbk.h"
#include "pickers.h"
#include "prompter.h"
#include "scripteduser.h"
#include "textattrdlg.h"
#include "textview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Sets the widgets of a CTextAttrDlg from code, clicks its buttons and compares the CTextRecord
// behind it. The dialog gets a pointer to the record and fills its boxes from it, so a test
// changes the record before it builds the dialog; an accepted OK writes back through the same
// pointer. The scripted prompter and pickers take the place of message boxes and choosers: answers
// are queued ahead, and what was asked is read from their `asked` lists.
class TextDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setPrompter(&m_prompter);
        setPickers(&m_pickers);
        CTextView::initNewRecord(m_record);
    }
    void TearDown() override
    {
        // The objects registered in SetUp are members and die with the fixture right after this,
        // so they are unregistered first; a prompt in a later test could otherwise reach a
        // destroyed object.
        setPrompter(nullptr);
        setPickers(nullptr);
    }
    ScriptedPrompter m_prompter;
    ScriptedPickers m_pickers;
    CTextRecord m_record;
};

TEST_F(TextDialogTest, RefusesBadNumbersInOrderAndStaysOpen)
{
    struct Case
    {
        const char *size, *spacing, *width, *message;
    };
    // A row can hold several bad values, but only the first in the order size, spacing, width is
    // reported: "12", "-1", "-1" passes the size and stops at the spacing, so the bad width goes
    // unmentioned.
    const Case cases[] = {
        {"0", "0", "0", "字体大小填写不正确!"},     {"-3", "0", "0", "字体大小填写不正确!"},
        {"abc", "-1", "-1", "字体大小填写不正确!"}, // the size is checked first
        {"", "0", "0", "字体大小填写不正确!"},      {"12", "-1", "-1", "字行间距填写不正确!"},
        {"12", "", "-2", "构边边厚度填写不正确!"}, // an empty spacing reads as 0 and passes
    };
    for (const Case &c : cases) {
        // Copied before the dialog gets its pointer, to compare with after the refused OK.
        CTextRecord before = m_record;
        CTextAttrDlg dlg(&m_record, true, QPoint(5, 5), {});
        dlg.show();
        dlg.sizeBox()->setEditText(QString::fromUtf8(c.size));
        dlg.spacingBox()->setEditText(QString::fromUtf8(c.spacing));
        dlg.outlineWidthBox()->setEditText(QString::fromUtf8(c.width));
        // One prompter serves all rows, so its list is emptied to count the prompts of this click
        // alone.
        m_prompter.asked.clear();
        dlg.okButton()->click();
        ASSERT_EQ(m_prompter.asked.size(), 1) << c.size;
        EXPECT_EQ(m_prompter.asked[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(m_prompter.asked[0].text, QString::fromUtf8(c.message));
        // Visibility is what shows the dialog stayed open: Rejected is also the result a QDialog
        // has before it is closed.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(m_record.offsetpt, before.offsetpt);
        EXPECT_EQ(m_record.fontsize, before.fontsize);
    }
}

TEST_F(TextDialogTest, FillsFromTheRecord)
{
    // The record separates lines with CR LF, the edit box with LF alone; AppliesOnOk checks the
    // way back.
    m_record.textstr = QStringLiteral("one\r\ntwo");
    m_record.fontsize = 12.5f;
    m_record.linespace = 3;
    m_record.linewidth = 2.25f;
    m_record.fontweight = 400; // template value: shown as bold
    m_record.textalign = 2;
    // With the outline off the width is still filled in, but its box is disabled until the outline
    // is ticked.
    m_record.specific = 0;
    m_record.fontname = QStringLiteral("黑体");
    CTextAttrDlg dlg(&m_record, false, QPoint(), {});
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("文字属性编辑"));
    EXPECT_EQ(dlg.textEdit()->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(dlg.sizeBox()->currentText(), QStringLiteral("12.5"));
    EXPECT_EQ(dlg.spacingBox()->currentText(), QStringLiteral("3"));
    EXPECT_EQ(dlg.outlineWidthBox()->currentText(), QStringLiteral("2.25"));
    EXPECT_TRUE(dlg.boldCheck()->isChecked());
    EXPECT_TRUE(dlg.alignCheck(2)->isChecked());
    EXPECT_FALSE(dlg.alignCheck(1)->isChecked());
    EXPECT_FALSE(dlg.outlineWidthBox()->isEnabled());
    EXPECT_EQ(dlg.fontBox()->currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(dlg.fontBox()->count(), 4); // the four standard faces when the system list is empty
    EXPECT_EQ(dlg.sizeBox()->lineEdit()->maxLength(), 6);
    EXPECT_EQ(dlg.outlineWidthBox()->lineEdit()->maxLength(), 5);

    dlg.outlineCheck()->click();
    EXPECT_TRUE(dlg.outlineWidthBox()->isEnabled());
    // The alignment boxes exclude each other: ticking 3 must clear 2.
    dlg.alignCheck(3)->click();
    EXPECT_FALSE(dlg.alignCheck(2)->isChecked());
    EXPECT_TRUE(dlg.alignCheck(3)->isChecked());
}

TEST_F(TextDialogTest, AppliesOnOk)
{
    CTextAttrDlg dlg(&m_record, true, QPoint(33, 44), {QStringLiteral("DejaVu Sans"), QStringLiteral("宋体")});
    dlg.textEdit()->setPlainText(QStringLiteral("a\nb"));
    dlg.sizeBox()->setEditText(QStringLiteral("24"));
    dlg.spacingBox()->setEditText(QStringLiteral("2.5"));
    // A click toggles, so the 700 expected below means that bold starts unticked for a new record;
    // unticked is stored as 100.
    dlg.boldCheck()->click();
    dlg.alignCheck(1)->click(); // clicking the checked box clears it: no alignment gives 1
    dlg.outlineCheck()->click();
    dlg.outlineWidthBox()->setEditText(QStringLiteral("3"));
    // Queued before the click, because the click itself runs the chooser, which takes the waiting
    // answer.
    m_pickers.queueColor(QColor(0, 128, 0));
    dlg.textColorButton()->click();
    m_pickers.queueColor(QColor(0, 0, 255));
    dlg.outlineColorButton()->click();
    ASSERT_EQ(m_pickers.asked.size(), 2);
    EXPECT_EQ(m_pickers.asked[0].kind, QStringLiteral("color"));
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(m_record.offsetpt, QPoint(33, 44));
    EXPECT_EQ(m_record.textstr, QStringLiteral("a\r\nb"));
    // No font is picked here, so this is the face the dialog preselected, not simply the first of
    // the list passed in.
    EXPECT_EQ(m_record.fontname, QStringLiteral("宋体"));
    EXPECT_EQ(m_record.fontsize, 24);
    EXPECT_EQ(m_record.linespace, 2.5f);
    EXPECT_EQ(m_record.fontweight, 700);
    EXPECT_EQ(m_record.textalign, 1);
    EXPECT_EQ(m_record.specific, 1);
    EXPECT_EQ(m_record.linewidth, 3);
    EXPECT_EQ(m_record.textcolor, colorref::fromColor(QColor(0, 128, 0)));
    EXPECT_EQ(m_record.framecolor, colorref::fromColor(QColor(0, 0, 255)));
}

TEST_F(TextDialogTest, OutlineOffKeepsColourAndWidth)
{
    m_record.specific = 1;
    m_record.linewidth = 6;
    m_record.framecolor = 0x00ff00;
    m_record.offsetpt = QPoint(7, 8);
    CTextAttrDlg dlg(&m_record, false, QPoint(99, 99), {});
    dlg.outlineCheck()->click();
    // Setting the text from code works although the box is now disabled; the 1 must not replace
    // the stored 6 while the outline is off.
    dlg.outlineWidthBox()->setEditText(QStringLiteral("1"));
    dlg.boldCheck()->setChecked(false);
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_record.specific, 0);
    EXPECT_EQ(m_record.linewidth, 6);
    EXPECT_EQ(m_record.framecolor, 0x00ff00);
    EXPECT_EQ(m_record.fontweight, 100);
    EXPECT_EQ(m_record.offsetpt, QPoint(7, 8)); // an existing item keeps its place
}

TEST_F(TextDialogTest, CancelledColourChooserKeepsTheColour)
{
    CTextAttrDlg dlg(&m_record, true, QPoint(), {});
    dlg.textColorButton()->click(); // nothing queued: cancelled
    EXPECT_EQ(dlg.textColor(), QColor(255, 0, 0));
    dlg.reject();
    // Red sits in the lowest byte of the stored colour, so 255 equals QColor(255, 0, 0).
    EXPECT_EQ(m_record.textcolor, 255);
}

// Characters the GBK files cannot carry are taken out of the text as they are typed or pasted,
// and the note under the box names them at once; the record gets the text as the print will
// show it, with no "?".
TEST_F(TextDialogTest, CharactersThePrintCannotCarryAreNamedAndKeptOut)
{
    struct Case
    {
        QString typed, first, kept;
        QStringList named;
    };
    const Case cases[] = {
        {QStringLiteral("快乐健康🎉❤️"),
         QString(),
         QStringLiteral("快乐健康"),
         {QStringLiteral("🎉"), QStringLiteral("❤")}},
        {QStringLiteral("©"), QStringLiteral("春节\r\n"), QStringLiteral("春节\n"), {QStringLiteral("©")}},
        {QStringLiteral("宝宝😊满月"),
         QStringLiteral("第一行\n"),
         QStringLiteral("第一行\n宝宝满月"),
         {QStringLiteral("😊")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CTextRecord record = m_record;
        record.textstr = c.first;
        CTextAttrDlg dlg(&record, false, QPoint(), {});
        dlg.show();
        EXPECT_FALSE(dlg.unprintableNote()->isVisible());
        dlg.textEdit()->moveCursor(QTextCursor::End);
        dlg.textEdit()->insertPlainText(c.typed); // typed or pasted: the box gets the text
        EXPECT_EQ(dlg.textEdit()->toPlainText(), c.kept);
        EXPECT_EQ(dlg.textEdit()->textCursor().position(), c.kept.size()); // the caret stays at the end
        ASSERT_TRUE(dlg.unprintableNote()->isVisible());
        const QString note = dlg.unprintableNote()->text();
        EXPECT_TRUE(note.startsWith(QStringLiteral("以下字符无法打印"))) << note.toStdString();
        for (const QString &n : c.named)
            EXPECT_TRUE(note.contains(n)) << note.toStdString();
        // Typing goes on where it was.
        QTest::keyClicks(dlg.textEdit(), QStringLiteral("!"));
        EXPECT_EQ(dlg.textEdit()->toPlainText(), c.kept + u'!');
        dlg.okButton()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(gbk::unencodable(record.textstr).isEmpty());
        EXPECT_EQ(gbk::decode(gbk::encode(record.textstr)), record.textstr);
        EXPECT_TRUE(m_prompter.asked.isEmpty());
    }
}
