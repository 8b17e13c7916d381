// The standard dialogs speak Chinese: with Qt's own translations installed as Atrium and
// PatchKit install them at start-up, a question's buttons read 是/否 and a file chooser's
// 打开/取消.
#include "qtpickers.h"
#include "qtprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ChineseDialogs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(QtPrompter::installChineseTranslations()); }
};

TEST_F(ChineseDialogs, AQuestionsButtonsReadYesAndNoInChinese)
{
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        for (QAbstractButton *b : box->buttons())
            texts.append(b->text().remove(u'&'));
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    QtPrompter prompter;
    EXPECT_EQ(prompter.ask(QStringLiteral("提示"), QStringLiteral("确认退出本系统吗?"), Prompter::YesNo, Prompter::Yes),
              Prompter::No);
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^是"))).size() == 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^否"))).size() == 1) << texts.join('|').toStdString();
}

TEST_F(ChineseDialogs, AFileChoosersButtonsReadOpenAndCancelInChinese)
{
    QTemporaryDir dir;
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        poll.stop();
        if (auto *box = dlg->findChild<QDialogButtonBox *>())
            for (QAbstractButton *b : box->buttons())
                texts.append(b->text().remove(u'&'));
        dlg->reject();
    });
    poll.start(10);
    QtPickers pickers;
    EXPECT_TRUE(pickers.openFiles(QStringLiteral("选择照片"), dir.path(), QStringLiteral("*.jpg"), true).isEmpty());
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("打开")) || texts[1].startsWith(QStringLiteral("打开")))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("取消"))) << texts.join('|').toStdString();
}

} // namespace
