// The background-colour tab of the real editor frame against devshop: a solid colour made with the
// colour picker and a gradient from the shop, each dragged onto the cover with the mouse, become
// the cover's background.
#include "backcolorpage.h"
#include "clibtabbar.h"
#include "datadir.h"
#include "directtemplatesource.h"
#include "editsession.h"
#include "layerkinds.h"
#include "pagecomposer.h"
#include "pagerecord.h"
#include "pageviewwnd.h"
#include "picbutton.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "shopframe.h"
#include "thumblist.h"
#include "workeditwnd.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class BackColorFrameTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        // The data directory as an install has it: what the editor writes into, it makes.
    }
    ScopedUser m_user;
};

TEST_F(BackColorFrameTest, SolidColourAndGradientDraggedOntoTheCoverReplaceItsBackground)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P02"), QStringLiteral("20190107000123"), 8, 8,
                                       QStringLiteral("T2001"), QStringLiteral("8寸对开相册"), QStringLiteral("1003"),
                                       QStringLiteral("album"), QStringLiteral("spread")));
    auto *tabs = parts().libTabBar();
    ASSERT_NE(tabs, nullptr);
    auto *view = parts().pageView();
    ASSERT_NE(view, nullptr);
    CWorkEditWnd *cover = view->workEditWnd(CPageViewWnd::kRightWndId);
    CPageRecord &page1 = *session()->pages().page(1);
    ASSERT_EQ(page1.background, nullptr);

    auto dragOnto = [&](CThumbList *list, int item, const QPoint &target) {
        const QPoint from = list->cellRect(item).center();
        const QPoint to = list->mapFromGlobal(cover->mapToGlobal(target));
        QTest::mousePress(list, Qt::LeftButton, {}, from);
        QTest::mouseMove(list, from + QPoint(8, -8));
        QTest::mouseMove(list, to);
        QTest::mouseRelease(list, Qt::LeftButton, {}, to);
    };

    // The tab shows the gradient list and fetches it.
    auto *page = m_frame->findChild<CBackColorPage *>();
    ASSERT_NE(page, nullptr);
    QSignalSpy gradients(page, &CBackColorPage::gradientsLoaded);
    QTest::mouseClick(tabs->tabButton(1417), Qt::LeftButton);
    ASSERT_TRUE(page->isVisible());
    ASSERT_TRUE(gradients.wait(20000));
    ASSERT_EQ(page->gradientList()->count(), 4);

    // A solid colour made and dragged onto the cover.
    QTest::mouseClick(page->button(CBackColorPage::kShowColorsCommand), Qt::LeftButton);
    m_user.pickers.queueColor(QColor(0, 128, 0));
    QTest::mouseClick(page->button(CBackColorPage::kAddColorCommand), Qt::LeftButton);
    CThumbList *colors = page->colorList();
    ASSERT_EQ(colors->count(), 1);
    ASSERT_TRUE(shopfiles::waitUntil([&] { return colors->isLoaded(0); }, 10000));
    dragOnto(colors, 0, QPoint(40, 40));
    ASSERT_NE(page1.background, nullptr) << m_user.prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(page1.bdiy, 1);
    EXPECT_EQ(page1.background->layerclass, LAYER_BGCOLOR);
    EXPECT_EQ(page1.background->maskfile, colors->pathOf(0));
    ASSERT_FALSE(page1.backgroundImage.isNull());
    const QColor shown = page1.backgroundImage.pixelColor(page1.backgroundImage.rect().center());
    EXPECT_NEAR(shown.green(), 128, 4);
    EXPECT_LE(shown.red(), 4);

    // A gradient dragged after it takes over the same record.
    const CLayerRecord *record = page1.background.get();
    QTest::mouseClick(page->button(CBackColorPage::kShowGradientsCommand), Qt::LeftButton);
    ASSERT_TRUE(shopfiles::waitUntil([&] { return page->gradientList()->isLoaded(1); }, 10000));
    dragOnto(page->gradientList(), 1, QPoint(60, 50));
    EXPECT_EQ(page1.background.get(), record);
    EXPECT_EQ(page1.background->layerclass, LAYER_BGGRADIENT);
    EXPECT_EQ(page1.background->maskfile, page->gradientList()->pathOf(1));

    // Saved, the gradient is a file of the order that goes with it, and after a restart (a fresh
    // session reading the order's files) the cover has the same background pixels, not white.
    const QImage shownBackground = page1.backgroundImage;
    ASSERT_TRUE(session()->saveLivePages(false));
    ASSERT_TRUE(session()->saveOrderSummary());
    const QStringList copies =
        QDir(session()->orderFolder())
            .entryList(
                {QStringLiteral("bg13_%1_*.gif").arg(QFileInfo(page->gradientList()->pathOf(1)).completeBaseName())},
                QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString kept = session()->orderFolder() + copies.first();
    EXPECT_TRUE(session()->orderFileList().contains(kept)) << session()->orderFileList().join(u' ').toStdString();
    Profile::forgetAll();
    DirectTemplateSource templates(DownloadDelays{1, 5, 1, 1, 1, 1, 10000});
    EditSession later;
    later.setDataPath(m_data.data());
    later.setServer(session()->server());
    later.setTemplateSource(&templates);
    ASSERT_TRUE(later.continueOrder(QStringLiteral("20190107000123"), session()->indexId(), QString()));
    const CPageRecord *restored = later.pages().page(1);
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->background, nullptr);
    EXPECT_EQ(restored->background->layerclass, LAYER_BGGRADIENT);
    EXPECT_EQ(restored->background->bkfile, kept);
    const QImage back = CPageComposer::backgroundRecordImage(*restored->background, shownBackground.size());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), shownBackground.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(back.pixelColor(back.rect().center()), QColor(Qt::white));
    EXPECT_TRUE(later.orderFileList().contains(kept));
}

} // namespace
