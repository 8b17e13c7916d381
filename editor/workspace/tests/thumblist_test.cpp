// The thumbnail list and the photo panel: cells and hit test, thumbnails of real photos,
// scrolling by the slim bar and the wheel, dragging a thumbnail out and the hand-over of the
// drop, and opening and clearing photos through the scripted file dialog.
#include "photopanel.h"
#include "picbutton.h"
#include "scripteduser.h"
#include "slimscrollbar.h"
#include "testfiles.h"
#include "testphotos.h"
#include "thumblist.h"
#include "thumbnailer.h"
#include "uiwait.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// Exercises CThumbList on its own and inside CPhotoPanel, with mouse and wheel events sent
// straight to the widgets. Paths are added between beginAdding and startLoading; thumbnails then
// arrive while the event loop runs, so the tests wait for isLoaded before they read sizes or
// pictures. A press on a thumbnail shows a drag window that follows the moves, and a release
// outside the list emits dropRequested, which the panel passes on.
void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons held)
{
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    // Qt reports no button as the cause of a move, while `held` is the state after the event; that
    // is why a release passes NoButton there.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, local, global, button, held, Qt::NoModifier);
    // Sent directly, without looking up the widget under the point, so positions outside `w` reach
    // it as they would during a mouse grab.
    QCoreApplication::sendEvent(w, &e);
}

// `delta` is in Qt's angle units, 120 for a notch; a negative value scrolls down.
void wheel(QWidget *w, int delta)
{
    QWheelEvent e(QPointF(30, 30), QPointF(w->mapToGlobal(QPoint(30, 30))), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

class ThumbListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(600, 200);
        // The height of 130 holds two full rows, 2 x 64 = 128.
        m_list->setGeometry(50, 20, 400, 130); // 400 / 64: six columns
        m_window.show();
    }
    // `n` paths of files that need not exist.
    void addNames(int n)
    {
        m_list->beginAdding();
        for (int i = 0; i < n; ++i)
            m_list->addPath(m_dir.filePath(QStringLiteral("n%1.jpg").arg(i)));
    }
    // A file that can't be read must count as loaded too, or the waits on this would time out. An
    // empty list gives true at once.
    bool loaded() const
    {
        for (int i = 0; i < m_list->count(); ++i)
            if (!m_list->isLoaded(i))
                return false;
        return true;
    }

    QTemporaryDir m_dir;
    QWidget m_window;
    // The window owns the list and deletes it, and must be declared before it because its address
    // is used here. The 4 is the type number that comes back in dropRequested.
    CThumbList *m_list = new CThumbList(&m_window, 4);
};

TEST_F(ThumbListTest, CellsAndHitTestFollowThePitchAndMargins)
{
    // 14 items fill rows of 6, 6 and 2, so the last row holds only items 12 and 13.
    addNames(14);
    EXPECT_EQ(m_list->columns(), 6);
    EXPECT_EQ(m_list->rows(), 3);
    // The expected items follow (firstRow + y / 64) x 6 + (x - 8) / 64. For {72, 64} scrolled by
    // one row that is (1 + 1) x 6 + 1 = 13; {136, 64} would give 14, which doesn't exist, hence
    // -1.
    const struct
    {
        QPoint at;
        int firstRow, item;
    } cases[] = {
        {{8, 0}, 0, 0},     {{7, 30}, 0, -1},  // the left margin hits nothing
        {{70, 59}, 0, 0},   {{71, 59}, 0, 0},  // the gap after a cell belongs to its column
        {{72, 0}, 0, 1},    {{383, 0}, 0, 5},  // last column, up to columns x 64
        {{384, 0}, 0, -1},  {{8, 64}, 0, 6},   // second row
        {{8, 127}, 0, 6},   {{8, 128}, 0, -1}, // below the two rows
        {{8, 0}, 1, 6},     {{72, 64}, 1, 13}, // scrolled by a row: the last item
        {{136, 64}, 1, -1}, {{-3, 10}, 0, -1}, // past the last item; outside
    };
    for (const auto &c : cases) {
        m_list->setFirstRow(c.firstRow);
        EXPECT_EQ(m_list->hitTest(c.at), c.item) << c.at.x() << "," << c.at.y() << " row " << c.firstRow;
    }
    m_list->setFirstRow(0);
    // Item 7 is in column 1 of row 1: x = 8 + 64 = 72, y = 64. The cell is 60 wide, 4 less than
    // the pitch.
    EXPECT_EQ(m_list->cellRect(7), QRect(72, 64, 60, 60));
    EXPECT_EQ(m_list->cellRect(12), QRect()); // third row: not shown
    m_list->setFirstRow(1);
    EXPECT_EQ(m_list->cellRect(12), QRect(8, 64, 60, 60));
}

TEST_F(ThumbListTest, ThumbnailsArriveAtTheirSizeAndAreDrawnCentred)
{
    m_list->beginAdding();
    m_list->addPath(writePhoto(m_dir.filePath("portrait.jpg"), 600, 900, 1));
    m_list->addPath(writePhoto(m_dir.filePath("landscape.jpg"), 900, 600, 2));
    m_list->addPath(writePhoto(m_dir.filePath("square.jpg"), 500, 500, 3));
    // Fails to load but is still reported, which makes four signals for three pictures.
    m_list->addPath(m_dir.filePath("missing.jpg"));
    EXPECT_EQ(m_list->thumbnailSize(0), QSize(60, 60)); // nothing yet: an empty cell
    // Connected before loading starts, so that no early signal is missed.
    QSignalSpy ready(m_list, &CThumbList::thumbnailReady);
    m_list->startLoading();
    ASSERT_TRUE(uiwait::waitFor([&] { return loaded(); }));
    EXPECT_EQ(ready.count(), 4);
    // The longer side is brought to 60: 600 x 900 shrinks by 15 to 40 x 60.
    EXPECT_EQ(m_list->thumbnailSize(0), QSize(40, 60));
    EXPECT_EQ(m_list->thumbnailSize(1), QSize(60, 40));
    EXPECT_EQ(m_list->thumbnailSize(2), QSize(60, 60));
    EXPECT_TRUE(m_list->thumbnail(3).isNull());
    EXPECT_EQ(m_list->thumbnailSize(3), QSize(60, 60));
    // Centred in its cell: 8 + (60 - 40) / 2 = 18 across here, and 10 down for the landscape one.
    EXPECT_EQ(m_list->thumbnailRect(0), QRect(18, 0, 40, 60));
    EXPECT_EQ(m_list->thumbnailRect(1), QRect(72, 10, 60, 40));

    const QImage shot = m_list->grab().toImage();
    const QRgb line = CThumbList::lineColor().rgb();
    // The mask drops the alpha byte, leaving just the colour to compare.
    EXPECT_EQ(shot.pixel(0, 20) & 0xFFFFFF, line & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(0, 110) & 0xFFFFFF, line & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(0, 10) & 0xFFFFFF, 0xFFFFFFu); // the left line leaves 20 pixels free
    EXPECT_EQ(shot.pixel(399, 5) & 0xFFFFFF, line & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(72 + 30, 5) & 0xFFFFFF, 0xFFFFFFu); // above the landscape thumbnail
    // The thumbnail starts at (72, 10), so the point (102, 30) of the list is its own pixel (30,
    // 20), drawn without further scaling.
    EXPECT_EQ(shot.pixel(72 + 30, 30), m_list->thumbnail(1).pixel(30, 20));
    // Item 3 has its cell at 8 + 3 x 64 = 200.
    EXPECT_EQ(shot.pixel(200, 0) & 0xFFFFFF, line & 0xFFFFFF); // the missing file's empty cell frame
}

TEST_F(ThumbListTest, TheBarAndTheWheelScrollByRows)
{
    // A local child of the window: it is destroyed first and leaves its parent's list, so the
    // window won't delete it again.
    CSlimScrollBar bar(&m_window);
    bar.setGeometry(450, 20, 20, 130);
    m_list->setScrollBar(&bar);
    addNames(26); // five rows
    m_list->startLoading();
    EXPECT_EQ(bar.page(), 2);
    // The range is the highest first row, not the row count: 5 rows less the 2 visible ones.
    EXPECT_EQ(bar.range(), 3);

    mouse(&bar, QEvent::MouseButtonPress, {10, 125}, Qt::LeftButton); // the down arrow
    mouse(&bar, QEvent::MouseButtonRelease, {10, 125}, Qt::NoButton);
    EXPECT_EQ(m_list->firstRow(), 1);
    EXPECT_EQ(m_list->hitTest({8, 0}), 6);

    // One row for each notch: from row 1 to 3, which is also the limit.
    wheel(m_list, -240); // two notches down: to the last position the bar allows
    EXPECT_EQ(m_list->firstRow(), 3);
    EXPECT_EQ(bar.position(), 3);
    wheel(m_list, 120);
    EXPECT_EQ(m_list->firstRow(), 2);
    EXPECT_EQ(bar.position(), 2);

    // Called while scrolled to row 2, so both the list and the bar have to return to the start.
    m_list->clear();
    EXPECT_EQ(m_list->count(), 0);
    EXPECT_EQ(m_list->firstRow(), 0);
    EXPECT_EQ(bar.range(), 0);
    EXPECT_EQ(bar.position(), 0);
}

TEST_F(ThumbListTest, DraggedThumbnailFollowsThePointerAndIsHandedOnOutsideTheList)
{
    m_list->beginAdding();
    m_list->addPath(writePhoto(m_dir.filePath("a.jpg"), 900, 600, 1));
    m_list->addPath(writePhoto(m_dir.filePath("b.jpg"), 900, 600, 2));
    m_list->startLoading();
    ASSERT_TRUE(uiwait::waitFor([&] { return loaded(); }));
    QSignalSpy drops(m_list, &CThumbList::dropRequested);

    // Grabbed 5 pixels right of and 7 below the thumbnail's corner.
    const QRect thumb = m_list->thumbnailRect(1); // (72, 10) 60 x 40
    // The offset (5, 7) from the corner has to hold for the whole drag; the positions below are
    // worked out from it.
    const QPoint grab = thumb.topLeft() + QPoint(5, 7);
    mouse(m_list, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    // This pointer is used again after the second drag, so the window may be hidden between drags
    // but not destroyed.
    CThumbDragWnd *drag = m_list->dragWindow();
    EXPECT_TRUE(m_list->isDragging());
    EXPECT_EQ(m_list->pressedItem(), 1);
    ASSERT_TRUE(drag->isVisible());
    EXPECT_TRUE(drag->isWindow());
    EXPECT_TRUE(drag->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_NEAR(drag->windowOpacity(), 138 / 255.0, 0.01);
    EXPECT_EQ(drag->geometry(), QRect(m_list->mapToGlobal(thumb.topLeft()), thumb.size()));
    EXPECT_EQ(drag->picture(), m_list->thumbnail(1));

    const QPoint outside(120, 300); // below the list
    mouse(m_list, QEvent::MouseMove, outside, Qt::LeftButton);
    EXPECT_EQ(drag->geometry().topLeft(), m_list->mapToGlobal(outside - QPoint(5, 7)));
    // Differs from the last move on purpose: the drop must report where the button was released.
    // Its corner is (130 - 5, 310 - 7) = (125, 303).
    const QPoint releaseAt(130, 310);
    mouse(m_list, QEvent::MouseButtonRelease, releaseAt, Qt::NoButton);
    EXPECT_FALSE(drag->isVisible());
    EXPECT_FALSE(m_list->isDragging());
    ASSERT_EQ(drops.count(), 1);
    // Taken out of the spy, so the later counts of 0 concern only the drags that follow.
    const QList<QVariant> d = drops.takeFirst();
    EXPECT_EQ(d[0].toPoint(), m_list->mapToGlobal(releaseAt - QPoint(5, 7))); // the thumbnail's corner
    EXPECT_EQ(d[1].toPoint(), m_list->mapToGlobal(releaseAt));
    EXPECT_EQ(d[2].toInt(), 4);
    EXPECT_EQ(d[3].toString(), m_dir.filePath("b.jpg"));

    // Put back over the list: only the copy goes.
    mouse(m_list, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    // Inside the 400 x 130 list, so the release there asks for no drop.
    mouse(m_list, QEvent::MouseMove, {200, 80}, Qt::LeftButton);
    mouse(m_list, QEvent::MouseButtonRelease, {200, 80}, Qt::NoButton);
    EXPECT_FALSE(drag->isVisible());
    EXPECT_EQ(drops.count(), 0);

    // A press on no item drags nothing.
    mouse(m_list, QEvent::MouseButtonPress, {3, 10}, Qt::LeftButton);
    // x = 3 lies in the left margin. The release below is outside the list, so only the missing
    // drag can explain the missing drop.
    EXPECT_FALSE(m_list->isDragging());
    mouse(m_list, QEvent::MouseButtonRelease, {120, 300}, Qt::NoButton);
    EXPECT_EQ(drops.count(), 0);
}

TEST_F(ThumbListTest, ClearWhileLoadingDropsTheOldThumbnails)
{
    m_list->beginAdding();
    for (int i = 0; i < 12; ++i)
        m_list->addPath(writePhoto(m_dir.filePath(QStringLiteral("c%1.jpg").arg(i)), 1600, 1200, i + 1));
    m_list->startLoading();
    m_list->clear();
    const QString fresh = writePhoto(m_dir.filePath("fresh.jpg"), 600, 900, 99);
    m_list->beginAdding();
    m_list->addPath(fresh);
    m_list->startLoading();
    ASSERT_TRUE(uiwait::waitFor([&] { return loaded(); }));
    // Every decode on the shared pool has ended and its report has arrived: a late thumbnail of
    // the old list would have landed by now.
    ASSERT_TRUE(ThumbLoader::pool()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_list->count(), 1);
    EXPECT_EQ(m_list->thumbnailSize(0), QSize(40, 60));
}

class PhotoPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_panel.resize(700, 130);
        m_panel.show();
    }
    // Declared before the panel, so the scripted answers are in place before the panel is built
    // and outlive it.
    ScopedUser m_user;
    QTemporaryDir m_dir;
    CPhotoPanel m_panel{nullptr};
};

TEST_F(PhotoPanelTest, LaysOutItsButtonsListAndBar)
{
    EXPECT_EQ(m_panel.openButton()->geometry(), QRect(10, 30, 60, 28));
    EXPECT_EQ(m_panel.clearButton()->geometry(), QRect(10, 70, 60, 28));
    EXPECT_EQ(m_panel.openButton()->commandId(), 1715);
    EXPECT_EQ(m_panel.clearButton()->commandId(), 1716);
    EXPECT_EQ(m_panel.openButton()->caption(), QStringLiteral("打开照片"));
    EXPECT_EQ(m_panel.clearButton()->caption(), QStringLiteral("清空照片"));
    // The list starts one pixel past the buttons' right edge, 10 + 60, and ends where the 20 pixel
    // bar begins.
    EXPECT_EQ(m_panel.list()->geometry(), QRect(71, 0, 700 - 20 - 71, 130));
    EXPECT_EQ(m_panel.scrollBar()->geometry(), QRect(680, 0, 20, 130));
    EXPECT_EQ(m_panel.list()->dropType(), 1);
    EXPECT_EQ(m_panel.list()->scrollBar(), m_panel.scrollBar());
}

TEST_F(PhotoPanelTest, OpensPhotosOnceWhateverTheirCaseAndClears)
{
    const QString a = writePhoto(m_dir.filePath("IMG_1.jpg"), 900, 600, 1);
    const QString b = writePhoto(m_dir.filePath("IMG_2.jpg"), 600, 900, 2);
    const QString c = writePhoto(m_dir.filePath("IMG_3.jpg"), 500, 500, 3);
    m_user.pickers.queueFiles({a, b});
    uiwait::click(m_panel.openButton(), {5, 5});
    ASSERT_EQ(m_user.pickers.asked.size(), 1);
    EXPECT_EQ(m_user.pickers.asked[0].kind, QStringLiteral("files"));
    EXPECT_EQ(m_user.pickers.asked[0].filter, QStringLiteral("图片文件(*.jpg);;(*.bmp)"));
    EXPECT_EQ(m_panel.list()->paths(), (QStringList{a, b}));

    // The same photo under another case of its name is listed already.
    QString aUpper = a;
    // Only the name changes case, not the folder. The list must keep the spelling that was added
    // first.
    aUpper.replace(QStringLiteral("IMG_1.jpg"), QStringLiteral("img_1.JPG"));
    m_user.pickers.queueFiles({aUpper, c});
    m_panel.openPhotos();
    EXPECT_EQ(m_panel.list()->paths(), (QStringList{a, b, c}));

    m_panel.openPhotos(); // cancelled: nothing changes
    EXPECT_EQ(m_panel.list()->count(), 3);
    // Nothing here calls startLoading: opening the photos has to start it.
    ASSERT_TRUE(uiwait::waitFor(
        [&] { return m_panel.list()->isLoaded(0) && m_panel.list()->isLoaded(1) && m_panel.list()->isLoaded(2); }));
    EXPECT_EQ(m_panel.list()->thumbnailSize(2), QSize(60, 60));

    uiwait::click(m_panel.clearButton(), {5, 5});
    EXPECT_EQ(m_panel.list()->count(), 0);
    EXPECT_EQ(m_panel.scrollBar()->range(), 0);
}

// Files that do not decode as pictures (a text file named ".jpg", a truncated header, a PNG
// named ".jpg" is fine) are named in one message and not listed.
TEST_F(PhotoPanelTest, FilesThatAreNoPicturesAreNamedAndNotListed)
{
    const QString good = writePhoto(m_dir.filePath("IMG_1.jpg"), 900, 600, 1);
    const QString text = m_dir.filePath("notaphoto.jpg");
    ASSERT_TRUE(writeFile(text, "just twenty bytes..\n"));
    const QString cut = m_dir.filePath("cut.jpg");
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(writeFile(cut, whole.read(10))); // the start marker and no frame
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(Qt::green);
    const QString pngNamedJpg = m_dir.filePath("really_png.jpg");
    ASSERT_TRUE(png.save(pngNamedJpg, "PNG"));

    m_user.pickers.queueFiles({text, good, cut, pngNamedJpg});
    m_panel.openPhotos();
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("提示!"));
    const QString message = m_user.prompter.asked[0].text;
    EXPECT_TRUE(message.contains(QStringLiteral("notaphoto.jpg"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("cut.jpg"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("IMG_1.jpg")));
    EXPECT_EQ(m_panel.list()->paths(), (QStringList{good, pngNamedJpg}));

    // Only files that are no pictures: the message, and the list as it was.
    m_user.pickers.queueFiles({text});
    m_panel.openPhotos();
    EXPECT_EQ(m_user.prompter.asked.size(), 2);
    EXPECT_EQ(m_panel.list()->count(), 2);
}

TEST_F(PhotoPanelTest, HandsOnTheDropOfAPhotoWithTypeOne)
{
    const QString a = writePhoto(m_dir.filePath("drop.jpg"), 900, 600, 1);
    m_user.pickers.queueFiles({a});
    m_panel.openPhotos();
    ASSERT_TRUE(uiwait::waitFor([&] { return m_panel.list()->isLoaded(0); }));
    QSignalSpy drops(&m_panel, &CPhotoPanel::dropRequested);
    CThumbList *list = m_panel.list();
    // The 60 x 40 thumbnail lies centred in the first cell, from (8, 10), so (20, 20) is on the
    // picture itself.
    mouse(list, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    mouse(list, QEvent::MouseMove, {100, 400}, Qt::LeftButton);
    mouse(list, QEvent::MouseButtonRelease, {100, 400}, Qt::NoButton);
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][1].toPoint(), list->mapToGlobal(QPoint(100, 400)));
    // The panel's own list type, where the list of the other fixture was built with 4.
    EXPECT_EQ(drops[0][2].toInt(), 1);
    EXPECT_EQ(drops[0][3].toString(), a);
}

} // namespace
