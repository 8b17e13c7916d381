// A library tab page against devshop in the real embedded browser: the category page is loaded
// when the page is first shown, a click on a category link lists that category's thumbnails
// (fetched into the library folder), and a thumbnail dragged out is handed over with the
// library's drop type.
#include "browserview.h"
#include "datadir.h"
#include "devshoptest.h"
#include "librarypage.h"
#include "outsidesite.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "tempdatadir.h"
#include "thumblist.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace {

class LibraryPageTest : public DevShopTest
{
protected:
    TempDataDir m_data;
    ScopedUser m_user;
};

TEST_F(LibraryPageTest, CategoryLinkListsItsThumbnailsWhichDragOutAsMasks)
{
    // The data directory as an install has it: the library's folder is made by the fetch.
    ASSERT_FALSE(QFileInfo::exists(m_data.path(QStringLiteral("maskframe"))));
    QWidget window;
    window.resize(900, 130);
    auto *page = new CLibraryPage(LibraryKind::Mask, &window);
    page->setGeometry(0, 0, 900, 130);
    page->setDataDir(DataDir(m_data.data()));
    page->setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
    ASSERT_EQ(page->browser(), nullptr); // no browser until the page is shown
    QSignalSpy loaded(page, &CLibraryPage::categoryLoaded);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(page->browser(), nullptr);
    QSignalSpy completed(page->browser(), &BrowserView::navigationCompleted);
    ASSERT_TRUE(completed.wait(20000));

    page->browser()->page()->runJavaScript(QStringLiteral("document.getElementById('cat-heart').click();"));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(loaded[0][0].toString(), QStringLiteral("heart"));
    CThumbList *list = page->list();
    ASSERT_EQ(list->count(), 2);
    for (const QString &path : list->paths()) {
        EXPECT_TRUE(path.startsWith(m_data.path(QStringLiteral("maskframe/heart/thumb/")))) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    ASSERT_TRUE(shopfiles::waitUntil([&] { return list->isLoaded(0); }, 10000));

    // Dragged out of the list, the thumbnail is handed over as a mask drop.
    QSignalSpy dropped(page, &CLibraryPage::dropRequested);
    const QPoint from = list->cellRect(0).center();
    QTest::mousePress(list, Qt::LeftButton, {}, from);
    QTest::mouseMove(list, from + QPoint(10, -10));
    QTest::mouseMove(list, from + QPoint(20, -200));
    QTest::mouseRelease(list, Qt::LeftButton, {}, from + QPoint(20, -200));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][2].toInt(), 3);
    EXPECT_EQ(dropped[0][3].toString(), list->pathOf(0));
}

// Category links pick a category only on the shop's own pages: the same link of an outside site,
// in a frame of a shop page or at the top, and the outside site's link to a shop page with a
// category, pick nothing. The outside site is a second devshop on another loopback port.
TEST_F(LibraryPageTest, CategoryLinksOfAnOutsideSiteOrFramePickNothing)
{
    DevShop outside;
    ASSERT_TRUE(outside.start());
    const QString shopPage = s_shop->url(QStringLiteral("/zadadirud/maskframe/bkclass.html"));
    ASSERT_TRUE(outsidesite::serveClicker(
        outside,
        QStringLiteral("<a id='cat' href='#heart'>heart</a><a id='toshop' href='%1#heart'>shop</a>").arg(shopPage)));
    const QString host = QStringLiteral("/zadadirud/clientproduct/foreign/library.htm");
    ASSERT_TRUE(outsidesite::serveFramingPage(*s_shop, host, QStringLiteral("#shape"), outside));
    QWidget window;
    window.resize(900, 130);
    auto *page = new CLibraryPage(LibraryKind::Mask, &window);
    page->setGeometry(0, 0, 900, 130);
    page->setDataDir(DataDir(m_data.data()));
    page->setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
    QSignalSpy loaded(page, &CLibraryPage::categoryLoaded);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    BrowserView *browser = page->browser();
    ASSERT_NE(browser, nullptr);
    outsidesite::NavigationWatch watch(browser);

    // At the top: its category link, and its link to the shop's category page with a category.
    ASSERT_TRUE(
        watch.loadedAfter([&] { browser->Navigate(outside.url(outsidesite::pagePath())); }, outsidesite::pagePath()));
    ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QStringLiteral("cat")), QStringLiteral("#heart")));
    ASSERT_TRUE(watch.loadedAfter(
        [&] {
            ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QStringLiteral("toshop")), shopPage + "#heart"));
        },
        QUrl(shopPage).path()));
    // In a frame of a shop page; then the shop's own link on that page picks its category, the
    // first that is picked.
    ASSERT_TRUE(watch.loadedAfter([&] { browser->Navigate(s_shop->url(host)); }, host));
    ASSERT_TRUE(watch.reportedAfter(outsidesite::clickInFrame(QStringLiteral("cat")), QStringLiteral("#heart")));
    ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QStringLiteral("mine")), QStringLiteral("#shape")));
    ASSERT_TRUE(loaded.wait(20000));

    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded[0][0].toString(), QStringLiteral("shape"));
    EXPECT_FALSE(QFileInfo::exists(m_data.path(QStringLiteral("maskframe/heart"))));
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
}

} // namespace
