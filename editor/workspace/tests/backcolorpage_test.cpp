// The background-colour library's tab page: the gradient list fetched from devshop when the page
// is first shown, solid colours made with the (scripted) colour picker, self-designed pictures
// chosen with the (scripted) file dialog; each list's items dragged out with its drop type.
#include "backcolorpage.h"
#include "datadir.h"
#include "devshoptest.h"
#include "libraryfetcher.h"
#include "picbutton.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "slimscrollbar.h"
#include "tempdatadir.h"
#include "testfiles.h"
#include "testphotos.h"
#include "thumblist.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using List = CBackColorPage::List;

class BackColorPageTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        // The data directory as an install has it: no library folder yet.
        m_window.resize(700, 130);
        m_page = new CBackColorPage(&m_window);
        m_page->setGeometry(0, 0, 700, 130);
        m_page->setDataDir(DataDir(m_data.data()));
    }
    void show()
    {
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    void click(int command) { QTest::mouseClick(m_page->button(command), Qt::LeftButton); }
    // Drags item `index` of `list` out of it, released above the list.
    static void dragOut(CThumbList *list, int index)
    {
        const QPoint from = list->cellRect(index).center();
        QTest::mousePress(list, Qt::LeftButton, {}, from);
        QTest::mouseMove(list, from + QPoint(10, -10));
        QTest::mouseMove(list, from + QPoint(20, -200));
        QTest::mouseRelease(list, Qt::LeftButton, {}, from + QPoint(20, -200));
    }
    // The lists and action buttons on show are those of `list` only.
    void expectShown(List list)
    {
        EXPECT_EQ(m_page->shownList(), list);
        EXPECT_EQ(m_page->pagePictureList()->isVisible(), list == List::PagePictures);
        EXPECT_EQ(m_page->gradientList()->isVisible(), list == List::Gradients);
        EXPECT_EQ(m_page->colorList()->isVisible(), list == List::Colors);
        EXPECT_EQ(m_page->button(CBackColorPage::kAddPagePicturesCommand)->isVisible(), list == List::PagePictures);
        EXPECT_EQ(m_page->button(CBackColorPage::kAddColorCommand)->isVisible(), list == List::Colors);
        EXPECT_EQ(m_page->list(list)->scrollBar(), m_page->scrollBar());
    }

    TempDataDir m_data;
    ScopedUser m_user;
    QWidget m_window;
    CBackColorPage *m_page = nullptr;
};

TEST_F(BackColorPageTest, GradientsAreFetchedWhenThePageIsFirstShownAndDragOutAsGradients)
{
    m_page->setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
    QSignalSpy loaded(m_page, &CBackColorPage::gradientsLoaded);
    EXPECT_FALSE(m_page->fetcher()->isBusy()); // nothing is fetched for a page never shown
    show();
    expectShown(List::Gradients);
    ASSERT_TRUE(loaded.wait(20000));
    CThumbList *list = m_page->gradientList();
    ASSERT_EQ(loaded[0][0].toInt(), 4);
    ASSERT_EQ(list->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->pathOf(i),
                  m_data.path(QStringLiteral("backcolor/thumb/g%1.gif").arg(i + 1, 2, 10, QChar(u'0'))));
        EXPECT_TRUE(QFileInfo(list->pathOf(i)).isFile());
    }
    EXPECT_TRUE(QFileInfo(m_data.path(QStringLiteral("backcolor/.ini"))).isFile());
    ASSERT_TRUE(shopfiles::waitUntil([&] { return list->isLoaded(0); }, 10000));

    QSignalSpy dropped(m_page, &CBackColorPage::dropRequested);
    dragOut(list, 0);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][2].toInt(), 13);
    EXPECT_EQ(dropped[0][3].toString(), list->pathOf(0));

    // Shown again with its gradients listed, the list is not fetched again.
    click(CBackColorPage::kShowColorsCommand);
    click(CBackColorPage::kShowGradientsCommand);
    expectShown(List::Gradients);
    EXPECT_FALSE(m_page->fetcher()->isBusy());
    EXPECT_EQ(list->count(), 4);
}

TEST_F(BackColorPageTest, SolidColoursAreListedAndMadeWithTheColourPicker)
{
    // A colour made on an earlier visit, and a sub-folder that is not one.
    const QString folder = m_data.path(QStringLiteral("backcolor/solidcolor/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage earlier(40, 32, QImage::Format_RGB32);
    earlier.fill(QColor(0, 0, 255));
    ASSERT_TRUE(earlier.save(folder + QStringLiteral("16711680.jpg")));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("x.jpg")));
    show();
    click(CBackColorPage::kShowColorsCommand);
    expectShown(List::Colors);
    CThumbList *list = m_page->colorList();
    ASSERT_EQ(list->paths(), QStringList{folder + QStringLiteral("16711680.jpg")});

    // A new colour: its picture is made and listed; the same colour again adds nothing; a
    // cancelled picker nothing either.
    m_user.pickers.queueColor(QColor(10, 20, 30));
    m_user.pickers.queueColor(QColor(10, 20, 30));
    m_user.pickers.queueColor(std::nullopt);
    for (int i = 0; i < 3; ++i)
        click(CBackColorPage::kAddColorCommand);
    EXPECT_EQ(m_user.pickers.asked.size(), 3);
    const QString made = folder + QStringLiteral("1971210.jpg"); // 10 + 256 x 20 + 65536 x 30
    ASSERT_EQ(list->paths(), (QStringList{folder + QStringLiteral("16711680.jpg"), made}));
    const QImage picture(made);
    ASSERT_EQ(picture.size(), QSize(400, 320));
    const QColor centre = picture.pixelColor(200, 160);
    EXPECT_NEAR(centre.red(), 10, 3);
    EXPECT_NEAR(centre.green(), 20, 3);
    EXPECT_NEAR(centre.blue(), 30, 3);
    ASSERT_TRUE(shopfiles::waitUntil([&] { return list->isLoaded(1); }, 10000));

    QSignalSpy dropped(m_page, &CBackColorPage::dropRequested);
    dragOut(list, 1);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][2].toInt(), 15);
    EXPECT_EQ(dropped[0][3].toString(), made);

    // Shown again, the list is not read from the folder a second time.
    click(CBackColorPage::kShowGradientsCommand);
    click(CBackColorPage::kShowColorsCommand);
    EXPECT_EQ(list->count(), 2);
}

// On an install nothing has made "backcolor/solidcolor/": the first colour makes it.
TEST_F(BackColorPageTest, TheFirstColourOnAnInstallMakesItsFolder)
{
    ASSERT_FALSE(QFileInfo::exists(m_data.path(QStringLiteral("backcolor"))));
    show();
    click(CBackColorPage::kShowColorsCommand);
    EXPECT_EQ(m_page->colorList()->count(), 0);
    m_user.pickers.queueColor(QColor(0, 128, 0));
    click(CBackColorPage::kAddColorCommand);
    const QString made = m_data.path(QStringLiteral("backcolor/solidcolor/32768.jpg"));
    EXPECT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(m_page->colorList()->paths(), QStringList{made});
}

TEST_F(BackColorPageTest, SelfDesignedPicturesAreAskedForWhenTheirListIsShownEmpty)
{
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << writePhoto(m_data.base() + QStringLiteral("/mine/t%1.jpg").arg(i), 600, 400, quint32(i + 1));
    show();

    // Shown empty, the list asks at once; cancelled, it stays empty and shown.
    click(CBackColorPage::kShowPagePicturesCommand);
    expectShown(List::PagePictures);
    ASSERT_EQ(m_user.pickers.asked.size(), 1);
    EXPECT_EQ(m_user.pickers.asked[0].kind, QStringLiteral("files"));
    EXPECT_EQ(m_user.pickers.asked[0].caption, CBackColorPage::pagePictureCaption());
    EXPECT_EQ(m_page->pagePictureList()->count(), 0);

    // The add button: chosen files are listed where they lie, one already listed is not again.
    m_user.pickers.queueFiles(files.mid(0, 2));
    m_user.pickers.queueFiles(files.mid(1, 2));
    click(CBackColorPage::kAddPagePicturesCommand);
    click(CBackColorPage::kAddPagePicturesCommand);
    CThumbList *list = m_page->pagePictureList();
    ASSERT_EQ(list->paths(), files);
    ASSERT_TRUE(shopfiles::waitUntil([&] { return list->isLoaded(2); }, 10000));

    // Shown again with pictures listed, nothing is asked.
    click(CBackColorPage::kShowColorsCommand);
    click(CBackColorPage::kShowPagePicturesCommand);
    EXPECT_EQ(m_user.pickers.asked.size(), 3);

    QSignalSpy dropped(m_page, &CBackColorPage::dropRequested);
    dragOut(list, 2);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][2].toInt(), 12);
    EXPECT_EQ(dropped[0][3].toString(), files[2]);

    // A text file named ".jpg" among them is named and not listed.
    const QString text = m_data.base() + QStringLiteral("/mine/notaphoto.jpg");
    ASSERT_TRUE(writeFile(text, "just twenty bytes..\n"));
    const QString more = writePhoto(m_data.base() + QStringLiteral("/mine/t9.jpg"), 600, 400, 9);
    m_user.pickers.queueFiles({text, more});
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
    click(CBackColorPage::kAddPagePicturesCommand);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_TRUE(m_user.prompter.asked[0].text.contains(QStringLiteral("notaphoto.jpg")));
    EXPECT_EQ(list->paths(), files + QStringList{more});
}

// The one scroll bar follows the shown list: its range, and the row that list was scrolled to.
TEST_F(BackColorPageTest, ScrollBarFollowsTheShownList)
{
    show();
    click(CBackColorPage::kShowPagePicturesCommand); // the file dialog cancelled
    CThumbList *pictures = m_page->pagePictureList();
    const int perRow = pictures->columns(); // known once the list has been shown
    ASSERT_GE(perRow, 1);
    QStringList files;
    for (int i = 0; i < perRow * 4; ++i)
        files << writePhoto(m_data.base() + QStringLiteral("/mine/s%1.jpg").arg(i), 120, 80, quint32(i + 1));
    m_user.pickers.queueFiles(files);
    click(CBackColorPage::kAddPagePicturesCommand);
    ASSERT_EQ(pictures->rows(), 4);
    CSlimScrollBar *bar = m_page->scrollBar();
    EXPECT_EQ(bar->range(), 2);
    pictures->setFirstRow(1);
    bar->setPosition(1);

    click(CBackColorPage::kShowColorsCommand); // no colours: nothing to scroll
    EXPECT_EQ(bar->range(), 0);
    EXPECT_EQ(bar->position(), 0);
    EXPECT_EQ(pictures->firstRow(), 1);

    click(CBackColorPage::kShowPagePicturesCommand);
    EXPECT_EQ(bar->range(), 2);
    EXPECT_EQ(bar->position(), 1);
    EXPECT_EQ(pictures->firstRow(), 1);
}

} // namespace
