// The photo panel of the real editor frame against devshop: a photo placed on a frame of an
// order, the order kept and continued later (as after a restart), and the panel lists the order's
// photos again.
#include "clibtabbar.h"
#include "editsession.h"
#include "layerkinds.h"
#include "onmodal.h"
#include "orderjourney.h"
#include "pageeditor.h"
#include "pageviewwnd.h"
#include "photopanel.h"
#include "picbutton.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testphotos.h"
#include "thumblist.h"
#include "unfinishedorderdlg.h"
#include "workeditwnd.h"

#include <QDate>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kGoHome = 0x657;

class PhotoPanelOrderTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }
    ScopedUser m_user;
};

TEST_F(PhotoPanelOrderTest, AContinuedOrderListsItsPhotosAgain)
{
    // Designed yesterday: the unfinished orders looked for are those of the last days.
    const QString run =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000123");
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), run, 10, 8, QStringLiteral("T1001"),
                                       QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                       QString()));
    auto *panel = parts().photoPanel();
    ASSERT_NE(panel, nullptr);
    auto *view = parts().pageView();
    ASSERT_NE(view, nullptr);
    PageEditor *e = view->editor(CPageViewWnd::kLeftWndId);
    ASSERT_TRUE(e->hasPage());
    int frame = -1;
    for (int i = 0; i < e->layerCount(); ++i)
        if (e->layerView(i)->kind() == LAYER_PHOTO)
            frame = i;
    ASSERT_NE(frame, -1);

    // A photo dropped onto the template's frame (not from the panel, which stays empty).
    const QString photo = writePhoto(m_data.base() + QStringLiteral("/camera/IMG_0007.jpg"), 1600, 1200, 7, 92, 20);
    ASSERT_GT(QFileInfo(photo).size(), 150000);
    CWorkEditWnd *wnd = view->workEditWnd(CPageViewWnd::kLeftWndId);
    const QPoint release = wnd->mapToGlobal(e->layerView(frame)->box().center());
    ASSERT_TRUE(view->dropItem(release - QPoint(30, 30), release, PageEditor::DropPhoto, photo));
    ASSERT_EQ(session()->uploadList().size(), 1u) << m_user.prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(panel->list()->count(), 0);

    // Kept and left; the panel is emptied as after a restart.
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame->handleMessage(kGoHome);
    ASSERT_TRUE(session()->basket().empty());
    panel->clearPhotos();
    Profile::forgetAll();

    OnModal<CUnfinishedOrderDlg> choose(orderjourney::chooseFirst);
    m_frame->ShowHOList();
    ASSERT_EQ(choose.seen(), 1);
    ASSERT_EQ(session()->runNumber(), run);
    auto *tabs = parts().libTabBar();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->tabButton(1415), Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    // The customer's own file, which the restored frame still names.
    EXPECT_EQ(panel->list()->paths(), QStringList{photo});

    // Cleared by the customer, it stays clear while the order stays open.
    panel->clearPhotos();
    QTest::mouseClick(tabs->tabButton(1416), Qt::LeftButton);
    QTest::mouseClick(tabs->tabButton(1415), Qt::LeftButton);
    EXPECT_EQ(panel->list()->count(), 0);
}

} // namespace
