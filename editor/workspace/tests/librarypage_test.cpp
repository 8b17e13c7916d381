// A library tab page against devshop in the real embedded browser: the category page is loaded
// when the page is first shown, a click on a category link lists that category's thumbnails
// (fetched into the library folder), and a thumbnail dragged out is handed over with the
// library's drop type.
#include "browserview.h"
#include "datadir.h"
#include "devshoptest.h"
#include "librarypage.h"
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

} // namespace
