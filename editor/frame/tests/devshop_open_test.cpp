// Designed products opened through the editor frame against devshop, with the dialogs a customer
// sees: the download and unpack dialogs, the page-count dialog, the leave-editing dialog.
#include "cedittopbar.h"
#include "cexiteditdlg.h"
#include "cframemainwnd.h"
#include "cpagecountdlg.h"
#include "cuploaddlg.h"
#include "dialogtemplatesource.h"
#include "editsession.h"
#include "framewindows.h"
#include "onmodal.h"
#include "pageviewwnd.h"
#include "programsettings.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "tempdatadir.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens products through the frame and checks the messages sent to the main window, the state of
// the frame and the files on disk. Dialogs are answered in two ways: ScopedUser scripts the
// answers, while editorPrompter brings up the real dialogs and OnModal handlers click in them.
// Opening and leaving block until their dialogs close, so answers and handlers must be in place
// before the call that raises them. Each way out, whether success or failure, also has to leave no
// override cursor behind.
constexpr const char *kRun = "20190107000123";
// The day in the first eight digits of kRun, 20190107, written without leading zeros as in the
// order folder's path.
const QString kDay = QStringLiteral("2019-1-7");

class DevShopOpenTest : public ShopFrameTest
{
protected:
    // Returns whether the opening succeeded. The page-count question comes up inside this call, so
    // the caller has to arrange its answer first.
    bool openAlbum()
    {
        return m_frame->OpenAnProduct(QStringLiteral("P02"), QString::fromLatin1(kRun), 8, 8, QStringLiteral("T2001"),
                                      QStringLiteral("8寸对开相册"), QStringLiteral("1003"), QStringLiteral("album"),
                                      QStringLiteral("spread"));
    }
};

TEST_F(DevShopOpenTest, SampleAlbumOpensThroughTheDialogs)
{
    setPrompter(CFrameMainWnd::editorPrompter());
    OnModal<CPageCountDlg> user([](CPageCountDlg *dlg) {
        EXPECT_EQ(dlg->pageCountEdit()->text(), QStringLiteral("12"));
        dlg->pageCountEdit()->setText(QStringLiteral("10"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(openAlbum());
    EXPECT_EQ(user.seen(), 1);
    EXPECT_EQ(session()->pageCount(), 10);
    EXPECT_EQ(session()->basket().front()->pagenum, 10);

    // The frame is in view over the main window, which was told to hide its page.
    EXPECT_TRUE(sent(UM_HIDE_PAGE));
    EXPECT_FALSE(sent(UM_GO_HOME));
    EXPECT_EQ(m_frame->geometry(), QRect(0, 0, 1280, 738));
    EXPECT_FALSE(m_frame->isPrintProduct());
    EXPECT_EQ(parts().topBar()->labelText(), QStringLiteral("正在编辑:8寸对开相册"));
    // Facing pages laid out, with their shading, and shown.
    CPageViewWnd *view = parts().pageView();
    EXPECT_TRUE(view->facingPages());
    EXPECT_FALSE(view->leftShading().isNull());
    EXPECT_FALSE(view->isHidden());
    ASSERT_NE(uploadDialog(), nullptr);
    EXPECT_TRUE(uploadDialog()->isVisible());
    EXPECT_EQ(uploadDialog()->geometry(), QRect(-2, 502, 74, 100));
    EXPECT_EQ(uploadDialog()->runNumber(), QString::fromLatin1(kRun));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DevShopOpenTest, HomeDiscardThroughTheDialogsAbandonsTheOrder)
{
    ScopedUser scripted; // the page count: closed without OK
    ASSERT_TRUE(openAlbum());
    setPrompter(CFrameMainWnd::editorPrompter());
    m_sent.clear();
    OnModal<CExitEditDlg> exitDialog(
        [](CExitEditDlg *dlg) { QTest::mouseClick(dlg->button(CExitEditDlg::kDiscardId), Qt::LeftButton); });
    OnModal<QMessageBox> confirm([](QMessageBox *box) {
        EXPECT_EQ(box->text(), QStringLiteral("确认要放弃当前的编辑制作?,点'是'确认放弃"));
        box->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(parts().topBar()->button(1623), Qt::LeftButton); // 返回主页
    EXPECT_EQ(exitDialog.seen(), 1);
    EXPECT_EQ(confirm.seen(), 1);
    EXPECT_EQ(m_data.entry(kDay, 1, "status"), QStringLiteral("0"));
    EXPECT_EQ(m_sent, std::vector<unsigned>{UM_GO_HOME});
    EXPECT_EQ(m_frame->basketSize(), 0);
    EXPECT_FALSE(uploadDialog()->isVisible());
}

TEST_F(DevShopOpenTest, SaveEditDataWritesAndTellsTheCustomer)
{
    ScopedUser user;
    ASSERT_TRUE(openAlbum());
    // 1214 is the save command of the edit tool bar, handed directly to the frame.
    m_frame->handleMessage(1214);
    const QString folder = m_data.path(QStringLiteral("orderpath/2019-1-7/20190107000123/"));
    EXPECT_TRUE(QFileInfo(folder + "orderinfo.spf").isFile());
    EXPECT_TRUE(QFileInfo(folder + "P02_1.spf").isFile());
    // Exactly one entry: the page-count question of the opening is not recorded among these
    // messages.
    ASSERT_EQ(user.prompter.asked.size(), 1);
    EXPECT_EQ(user.prompter.asked.front().caption, QStringLiteral("提示"));
    EXPECT_EQ(user.prompter.asked.front().text, QStringLiteral("编辑数据保存成功!"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A save that cannot reach the disk is not reported as done.
    QFile::remove(folder + "P02_1.spf");
    // A folder with the file's name makes the write fail whatever rights the test runs with, which
    // a read-only flag would not ensure.
    ASSERT_TRUE(QDir().mkpath(folder + "P02_1.spf"));
    m_frame->handleMessage(1214);
    // The record keeps growing, so the failure message is the second entry, at index 1.
    ASSERT_EQ(user.prompter.asked.size(), 2);
    EXPECT_EQ(user.prompter.asked[1].text, QStringLiteral("编辑数据保存失败,请检查编辑数据存放目录!"));
}

TEST_F(DevShopOpenTest, MissingPackageGoesHomeWithoutOpening)
{
    ScopedUser user;
    const bool ok = m_frame->OpenAnProduct(QStringLiteral("P09"), QString::fromLatin1(kRun), 8, 8,
                                           QStringLiteral("T9999"), QStringLiteral("没有的相册"),
                                           QStringLiteral("1000"), QStringLiteral("album"), QString());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(sent(UM_GO_HOME));
    EXPECT_FALSE(sent(UM_HIDE_PAGE));
    EXPECT_EQ(m_frame->basketSize(), 0);
    EXPECT_EQ(parts().topBar()->labelText(), QStringLiteral("正在编辑:没有的相册"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
