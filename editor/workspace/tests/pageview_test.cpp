// Page display window: page rectangles for the product's proportions, the display modes with the
// edit rectangle and the outer frame window, drop routing, saving, and the editor's dialogs.
#include "../../render/tests/render_fixtures.h"
#include "devshoptest.h"
#include "dialogeditordialogs.h"
#include "directtemplatesource.h"
#include "editsession.h"
#include "layerkinds.h"
#include "onmodal.h"
#include "outframewnd.h"
#include "pageeditor.h"
#include "pageviewwnd.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "shopproducts.h"
#include "tempdatadir.h"
#include "testfiles.h"
#include "testphotos.h"
#include "textattrdlg.h"
#include "workeditwnd.h"
#include "zipbuilder.h"

#include <QBitmap>
#include <QComboBox>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

TEST(PageViewWnd, BeforeAnyProductFollowsEightByTen)
{
    // No session and no product are set, so the layout rests on the default proportions alone and
    // gives the same rectangle as the wide_single row above.
    CPageViewWnd w;
    w.resize(1000, 600);
    w.layOut();
    EXPECT_FLOAT_EQ(w.productWidth(), 8.0f);
    EXPECT_FLOAT_EQ(w.productHeight(), 10.0f);
    EXPECT_EQ(w.leftPageRect(), (PixRect{260, 0, 740, 600}));
    EXPECT_EQ(w.workEditWnd(CPageViewWnd::kLeftWndId)->geometry(), QRect(260, 0, 480, 600));
}

TEST(PageViewWnd, SetProductSizeThenLayOutPlacesTheChildren)
{
    CPageViewWnd w;
    w.resize(1000, 600);
    // The size and the page style only take part in the layout when layOut() runs, so both are set
    // before it. Style 2 stands for facing pages, style 1 for single ones.
    w.setProductSize(10, 8);
    w.setPageStyle(2);
    w.layOut();
    // Facing pages of a landscape product in 500 x 600: full width, h = 400.
    EXPECT_EQ(w.leftPageRect(), (PixRect{0, 100, 500, 500}));
    EXPECT_EQ(w.rightPageRect(), (PixRect{500, 100, 1000, 500}));
    // A page 500 pixels wide for a product width of 10 gives 500 / 10 x 0.2 = 10.
    EXPECT_EQ(w.marginBand(), 10);
    EXPECT_EQ(w.workEditWnd(CPageViewWnd::kLeftWndId)->geometry(), QRect(0, 100, 500, 400));
    EXPECT_EQ(w.workEditWnd(CPageViewWnd::kRightWndId)->geometry(), QRect(500, 100, 500, 400));
    EXPECT_EQ(w.outFrameWnd()->geometry(), QRect(0, 100, 500, 400));
    // An id that belongs to neither page window gives null, so callers passing an arbitrary id
    // have to check the result.
    EXPECT_EQ(w.workEditWnd(1234), nullptr);
}

TEST(PageViewWnd, FacingPagesLoadTheShadingImagesStretchedToThePageHeight)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Different widths, 12 and 7, tell the two images apart. Only the height is stretched, from 30
    // to the page's 600; the widths must come through unchanged.
    QImage left(12, 30, QImage::Format_RGB888);
    left.fill(Qt::gray);
    ASSERT_TRUE(left.save(dir.filePath("left.bmp")));
    QImage right(7, 30, QImage::Format_RGB888);
    right.fill(Qt::darkGray);
    ASSERT_TRUE(right.save(dir.filePath("right.bmp")));

    CPageViewWnd w;
    w.resize(1000, 600);
    w.setTemplateFolder(dir.path());
    // Both files already exist at this point, so the empty shading comes from the page style and
    // not from a missing picture.
    w.setPageStyle(1);
    w.layOut();
    EXPECT_TRUE(w.leftShading().isNull()); // single pages need none

    w.setPageStyle(2);
    // The images are picked up by the layout that follows the change of style, not by
    // setPageStyle() alone as far as this test relies on it.
    w.layOut();
    ASSERT_FALSE(w.leftShading().isNull());
    ASSERT_FALSE(w.rightShading().isNull());
    EXPECT_EQ(w.leftShading().size(), QSize(12, 600));
    EXPECT_EQ(w.rightShading().size(), QSize(7, 600));
}

// --- pages shown through the windows ---

class PageShowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_session.setDataPath(m_data.data());
        m_view.setSession(&m_session);
    }
    // Pages whose background pictures have the page rectangle's size (template pixels are
    // window pixels), page 1 with `editrect`.
    void addPages(int count, const QSize &picture, const PixRect &editrect = {})
    {
        for (int n = 1; n <= count; ++n) {
            auto page = std::make_unique<CPageRecord>();
            page->tpfile = renderfix::save(m_data.base(), QStringLiteral("p%1.jpg").arg(n),
                                           renderfix::solid(picture.width(), picture.height(), qRgb(200, 10 * n, 90)));
            if (n == 1)
                page->editrect = editrect;
            m_session.pages().append(std::move(page));
        }
    }
    void layOut(const QSize &size, int pageStyle)
    {
        m_view.resize(size);
        m_view.setPageStyle(pageStyle);
        m_view.layOut();
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }
    void show(int page, int mode)
    {
        m_session.saveLivePages(true);
        m_session.setCurrentPage(page);
        m_view.showPages(mode);
    }
    CWorkEditWnd *left() const { return m_view.workEditWnd(CPageViewWnd::kLeftWndId); }
    CWorkEditWnd *right() const { return m_view.workEditWnd(CPageViewWnd::kRightWndId); }

    // Members are destroyed in reverse order, so the view goes before the session it points to,
    // and the temporary folder with the pictures goes last.
    TempDataDir m_data;
    ScopedUser m_user;
    EditSession m_session;
    CPageViewWnd m_view;
};

TEST_F(PageShowTest, ModesPlaceTheWindowsOnThePageRectangles)
{
    struct Case
    {
        const char *name;
        QSize client;
        int pageStyle, page, mode;
        QRect left, right; // null: hidden
    };
    const Case cases[] = {
        {"single", {1000, 600}, 1, 2, 0, {260, 0, 480, 600}, {}},
        {"tall", {400, 800}, 1, 1, 0, {0, 150, 400, 500}, {}},
        {"cover", {1000, 600}, 2, 1, 1, {}, {500, 0, 480, 600}},
        {"pair", {1000, 600}, 2, 2, 2, {20, 0, 480, 600}, {500, 0, 480, 600}},
        {"back cover", {1000, 600}, 2, 4, 0, {20, 0, 480, 600}, {}},
    };
    addPages(4, {480, 600});
    for (const Case &c : cases) {
        layOut(c.client, c.pageStyle);
        show(c.page, c.mode);
        EXPECT_EQ(m_view.displayMode(), c.mode) << c.name;
        EXPECT_EQ(left()->isVisible(), !c.left.isNull()) << c.name;
        EXPECT_EQ(right()->isVisible(), !c.right.isNull()) << c.name;
        for (auto [wnd, rect] : {std::pair{left(), c.left}, std::pair{right(), c.right}}) {
            if (rect.isNull())
                continue;
            EXPECT_EQ(wnd->geometry(), rect) << c.name;
            EXPECT_EQ(wnd->editor()->image().size(), rect.size()) << c.name;
        }
        const int shown = c.mode == 1 ? CPageViewWnd::kRightWndId : CPageViewWnd::kLeftWndId;
        EXPECT_EQ(m_view.editor(shown)->pageIndex(), c.page) << c.name;
        if (c.mode == 2) {
            EXPECT_EQ(m_view.editor(CPageViewWnd::kRightWndId)->pageIndex(), c.page + 1) << c.name;
        }
        EXPECT_FALSE(m_view.outFrameWnd()->isVisible()) << c.name;
    }
}

TEST_F(PageShowTest, CoverWithAnEditRectangleShowsTheOuterFrameUntilTheInnerPages)
{
    // The edit rectangle is relative to the page. With the right page at (500, 0), its corner (40,
    // 60) lands at (540, 60) in the view, and its size is 440 - 40 = 400 by 540 - 60 = 480.
    addPages(4, {480, 600}, PixRect{40, 60, 440, 540});
    layOut({1000, 600}, 2);
    show(1, 1);

    // 2002 covers only the edit rectangle inside the right page (500, 0, 980, 600).
    EXPECT_FALSE(left()->isVisible());
    EXPECT_EQ(right()->geometry(), QRect(540, 60, 400, 480));
    EXPECT_EQ(right()->editor()->image().size(), QSize(400, 480));
    COutFrameWnd *outer = m_view.outFrameWnd();
    ASSERT_TRUE(outer->isVisible());
    EXPECT_EQ(outer->objectName(), QStringLiteral("outframewnd"));
    EXPECT_EQ(outer->geometry(), QRect(500, 0, 480, 600));
    // The frame window covers the whole page, but the edit rectangle is cut out of its mask, so
    // the edit window stays visible and reachable through the hole.
    EXPECT_EQ(outer->mask(), QRegion(0, 0, 480, 600) - QRegion(40, 60, 400, 480));
    EXPECT_EQ(outer->picture().size(), QSize(480, 600));
    // It paints the page's picture around the edit rectangle.
    const QImage shown = outer->grab().toImage();
    // The point (10, 10) lies outside the cut-out. The page picture was saved as a JPEG, so a
    // small colour difference is allowed.
    EXPECT_LE(renderfix::channelDistance(shown.pixel(10, 10), qRgb(200, 10, 90)), 8);

    // A resize keeps the cover where it belongs on the new rectangles.
    m_view.resize(1200, 600);
    EXPECT_EQ(m_view.rightPageRect(), (PixRect{600, 0, 1080, 600}));
    EXPECT_EQ(right()->geometry(), QRect(640, 60, 400, 480));
    EXPECT_EQ(outer->geometry(), QRect(600, 0, 480, 600));
    m_view.resize(1000, 600);

    show(2, 2);
    EXPECT_FALSE(outer->isVisible());
    EXPECT_EQ(left()->geometry(), QRect(20, 0, 480, 600));
    EXPECT_EQ(right()->geometry(), QRect(500, 0, 480, 600));
    EXPECT_TRUE(left()->isVisible());
    EXPECT_TRUE(right()->isVisible());

    // A resize that changes the page size shows the pages again at it.
    m_view.resize(800, 480);
    // Now 480 x 8 / 10 = 384 fits in half of 800, so the pages shrink. The editors' images must
    // follow the new size while the right window keeps showing page 3.
    EXPECT_EQ(left()->geometry().size(), QSize(384, 480));
    EXPECT_EQ(left()->editor()->image().size(), QSize(384, 480));
    EXPECT_EQ(right()->editor()->image().size(), QSize(384, 480));
    EXPECT_EQ(right()->editor()->pageIndex(), 3);
}

TEST_F(PageShowTest, DropsGoByTheThumbnailsCornerToAShownPage)
{
    addPages(3, {480, 600});
    layOut({1000, 600}, 2);
    show(2, 2);
    const QString colour =
        renderfix::save(m_data.base(), QStringLiteral("colour.bmp"), renderfix::solid(16, 16, qRgb(0, 200, 0)));
    // dropItem() takes screen positions, while the numbers below are easier to read in the view's
    // own coordinates: the left page spans x 20 to 500, the right one 500 to 980.
    auto global = [this](int x, int y) { return m_view.mapToGlobal(QPoint(x, y)); };
    PageEditor *l = m_view.editor(CPageViewWnd::kLeftWndId);
    PageEditor *r = m_view.editor(CPageViewWnd::kRightWndId);

    // The corner in the margin beside the left page: nothing, though the release point is on it.
    EXPECT_FALSE(m_view.dropItem(global(10, 100), global(100, 100), PageEditor::DropColor, colour));
    EXPECT_FALSE(m_view.dropItem(global(990, 100), global(900, 100), PageEditor::DropColor, colour));
    EXPECT_FALSE(l->page()->background);
    EXPECT_FALSE(r->page()->background);

    // On the right page, whatever the release point.
    EXPECT_TRUE(m_view.dropItem(global(600, 100), global(100, 100), PageEditor::DropColor, colour));
    ASSERT_TRUE(r->page()->background);
    EXPECT_EQ(r->page()->background->layerclass, LAYER_BGCOLOR);
    EXPECT_FALSE(l->page()->background);
    // The point (20, 0) is the very first pixel of the left page, so the top left edges count as
    // part of it.
    EXPECT_TRUE(m_view.dropItem(global(20, 0), global(20, 0), PageEditor::DropColor, colour));
    EXPECT_TRUE(l->page()->background);

    // A hidden window takes no drop.
    show(1, 1);
    EXPECT_FALSE(m_view.dropItem(global(100, 100), global(100, 100), PageEditor::DropColor, colour));
}

TEST_F(PageShowTest, PageKeysAskForTheNextAndThePreviousPage)
{
    addPages(2, {480, 600});
    layOut({1000, 600}, 1);
    show(1, 0);
    QSignalSpy asked(&m_view, &CPageViewWnd::navigate);
    // The keys go to the native window and not to a chosen widget, so they pass through Qt's
    // normal delivery. Return, Enter and Page Down ask for the next page, Page Up for the previous
    // one, and F8 and A for nothing, which makes four signals out of six keys.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_F8, Qt::Key_A})
        QTest::keyClick(m_view.windowHandle(), k);
    ASSERT_EQ(asked.count(), 4);
    EXPECT_EQ(asked[0][0].toUInt(), 0xfbcu);
    EXPECT_EQ(asked[2][0].toUInt(), 0xfbcu);
    EXPECT_EQ(asked[3][0].toUInt(), 0xfbbu);

    // Keys of another window, or while the page view is hidden, are not the page's.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::keyClick(other.windowHandle(), Qt::Key_PageDown);
    m_view.hide();
    QTest::keyClick(m_view.windowHandle(), Qt::Key_PageDown);
    EXPECT_EQ(asked.count(), 4);
}

// --- an opened product: drops into template frames and saving ---

const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};

class OpenedProductTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_data.isValid());
        m_session.setDataPath(m_data.data());
        m_session.setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        m_session.setTemplateSource(&m_templates);
        // The single-page sample album: 10 x 8, pictures of 1000 x 800.
        ASSERT_EQ(m_session.openProduct(shopproducts::album(QStringLiteral("20190107000123"))),
                  EditSession::OpenResult::Opened);
        m_view.setSession(&m_session);
        m_view.resize(1000, 600);
        m_view.setProductSize(m_session.productWidth(), m_session.productHeight());
        m_view.setPageStyle(m_session.templateMain().pagestyle);
        m_view.setTemplateFolder(m_session.templateFolder());
        m_view.layOut();
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_session.setCurrentPage(1);
        m_view.showPages(0);
    }
    // A camera-like photo, large enough to pass the size warning.
    QString photo() const
    {
        QImage img(640, 480, QImage::Format_RGB32);
        QRandomGenerator gen(11);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x / 3 + gen.bounded(60), y / 2 + gen.bounded(60), gen.bounded(256)));
        return renderfix::save(m_data.base(), QStringLiteral("camera/IMG_0001.jpg"), img);
    }

    TempDataDir m_data;
    ScopedUser m_user;
    // Declared before the session, which keeps a pointer to it, so that it outlives the session
    // when the fixture is destroyed.
    DirectTemplateSource m_templates{kFast};
    EditSession m_session;
    CPageViewWnd m_view;
};

TEST_F(OpenedProductTest, APhotoDroppedOnATemplateFrameGoesIntoIt)
{
    PageEditor *e = m_view.editor(CPageViewWnd::kLeftWndId);
    ASSERT_TRUE(e->hasPage());
    EXPECT_EQ(m_view.leftPageRect(), (PixRect{125, 0, 875, 600}));
    // The template's photo frame (560, 340)-(900, 700) is fixed and shown at 0.75.
    CPageRecord *page = e->page();
    int frame = -1;
    for (int i = 0; i < page->layerCount(); ++i)
        if (page->layer(i)->layerclass == LAYER_PHOTO)
            frame = i;
    ASSERT_NE(frame, -1);
    CLayerRecord *record = page->layer(frame);
    ASSERT_FALSE(record->canDelete());
    const QRect onWindow = e->layerView(frame)->box();
    EXPECT_EQ(onWindow, QRect(420, 255, 255, 270));

    const QString file = photo();
    ASSERT_GT(QFileInfo(file).size(), 150000);
    CWorkEditWnd *wnd = m_view.workEditWnd(CPageViewWnd::kLeftWndId);
    const QPoint release = wnd->mapToGlobal(onWindow.center());
    ASSERT_TRUE(m_view.dropItem(release - QPoint(40, 30), release, PageEditor::DropPhoto, file));
    EXPECT_TRUE(m_user.prompter.asked.isEmpty()) << m_user.prompter.texts().join(u'\n').toStdString();
    ASSERT_EQ(page->layer(0), record); // to the front, selected
    EXPECT_EQ(e->selectedLayer(), 0);
    EXPECT_EQ(record->photofile, file);
    EXPECT_TRUE(record->bkfile.startsWith(m_session.orderFolder() + QStringLiteral("photobk/")))
        << record->bkfile.toStdString();
    EXPECT_TRUE(QFileInfo(record->bkfile).isFile());
    EXPECT_EQ(e->layerView(0)->box(), onWindow); // the frame stays where the template put it

    // Saving the shown page before a turn writes the product's edit file and clears the window.
    ASSERT_TRUE(m_session.saveLivePages(true));
    EXPECT_FALSE(e->hasPage());
    EXPECT_TRUE(QFileInfo(m_session.productEditPath()).isFile());
    m_session.setCurrentPage(2);
    m_view.showPages(0);
    EXPECT_EQ(e->pageIndex(), 2);
    EXPECT_TRUE(m_session.savePages());
    EXPECT_TRUE(e->hasPage()); // saving everything keeps the page shown
}

// A text file named like a photo is refused on a frame, dropped or picked by a double click,
// with a message that names it: no backup, no photo record, no entry in the photo list, and the
// frame stays empty.
TEST_F(OpenedProductTest, AFileThatIsNoPictureIsRefusedOnAFrame)
{
    PageEditor *e = m_view.editor(CPageViewWnd::kLeftWndId);
    ASSERT_TRUE(e->hasPage());
    CPageRecord *page = e->page();
    int frame = -1;
    for (int i = 0; i < page->layerCount(); ++i)
        if (page->layer(i)->layerclass == LAYER_PHOTO)
            frame = i;
    ASSERT_NE(frame, -1);
    const CLayerRecord *record = page->layer(frame);
    const QRect onWindow = e->layerView(frame)->box();
    const QString text = m_data.base() + QStringLiteral("/camera/notaphoto.jpg");
    ASSERT_TRUE(writeFile(text, "just twenty bytes..\n"));
    const auto namesIt = [&](const ScriptedPrompter::Asked &a) {
        return a.caption == QStringLiteral("提示!") && a.text.contains(QStringLiteral("notaphoto.jpg"));
    };
    const auto nothingKept = [&] {
        EXPECT_TRUE(record->photofile.isEmpty());
        EXPECT_TRUE(record->bkfile.isEmpty());
        EXPECT_TRUE(m_session.uploadList().empty());
        EXPECT_TRUE(QDir(m_session.orderFolder() + QStringLiteral("photobk")).isEmpty(QDir::Files));
        EXPECT_FALSE(readFile(m_session.photoListPath()).contains("notaphoto"));
    };

    // Dropped from the photo panel: one message, no question about its size.
    CWorkEditWnd *wnd = m_view.workEditWnd(CPageViewWnd::kLeftWndId);
    const QPoint release = wnd->mapToGlobal(onWindow.center());
    m_view.dropItem(release - QPoint(40, 30), release, PageEditor::DropPhoto, text);
    ASSERT_EQ(m_user.prompter.asked.size(), 1) << m_user.prompter.texts().join(u'\n').toStdString();
    EXPECT_TRUE(namesIt(m_user.prompter.asked[0])) << m_user.prompter.asked[0].text.toStdString();
    nothingKept();

    // Picked by a double click on the frame: the same one message, no question about its size.
    m_user.prompter.asked.clear();
    m_user.pickers.queueFiles({text});
    QTest::mouseDClick(wnd, Qt::LeftButton, {}, onWindow.center());
    ASSERT_EQ(m_user.pickers.asked.size(), 1);
    ASSERT_EQ(m_user.prompter.asked.size(), 1) << m_user.prompter.texts().join(u'\n').toStdString();
    EXPECT_TRUE(namesIt(m_user.prompter.asked[0])) << m_user.prompter.asked[0].text.toStdString();
    nothingKept();
    ASSERT_TRUE(m_session.saveLivePages(false));
    EXPECT_FALSE(m_session.isOpenProductComplete()); // the frame does not count as filled
}

// A photo printed below 150 pixels an inch carries a badge over the page (not in its image)
// whose tool tip gives the figure; zooming in brings it, zooming out takes it away.
TEST_F(OpenedProductTest, LowResolutionBadgeFollowsTheZoom)
{
    // The first page is already shown by the fixture, so the editor and its window can be used
    // straight away.
    PageEditor *e = m_view.editor(CPageViewWnd::kLeftWndId);
    CWorkEditWnd *wnd = m_view.workEditWnd(CPageViewWnd::kLeftWndId);
    ASSERT_TRUE(e->hasPage());
    EXPECT_EQ(e->templatePageSize(), QSize(1000, 800));
    int frame = -1;
    for (int i = 0; i < e->layerCount(); ++i)
        if (e->layerView(i)->kind() == LAYER_PHOTO)
            frame = i;
    ASSERT_NE(frame, -1);
    const QRect box = e->layerView(frame)->box();
    // With 960 x 720 pixels the photo has enough detail for the frame at zoom 1, so the badge can
    // only come from zooming in.
    const QString file = writePhoto(m_data.base() + QStringLiteral("/camera/IMG_0002.jpg"), 960, 720, 7, 92, 24);
    ASSERT_GT(QFileInfo(file).size(), 150001);
    const QPoint release = wnd->mapToGlobal(box.center());
    ASSERT_TRUE(m_view.dropItem(release - QPoint(40, 30), release, PageEditor::DropPhoto, file));
    ASSERT_EQ(e->selectedLayer(), 0);
    ASSERT_EQ(e->layerView(0)->photoPath(), e->page()->layer(0)->bkfile);

    // Looks at layer 0 because a dropped photo moves to the front. The badge is returned as a
    // copy, so it stays usable after the window has built a new list.
    auto lowBadge = [&]() -> std::optional<CWorkEditWnd::Badge> {
        for (const CWorkEditWnd::Badge &b : wnd->badges())
            if (b.kind == PageEditor::PhotoBadge::LowResolution && b.layer == 0)
                return b;
        return std::nullopt;
    };
    // 720 photo pixels over a frame some 2.7 inches high
    const double atOne = e->printResolution(0);
    EXPECT_GT(atOne, 150);
    // The upper bound makes the loop below certain to cross the limit: a figure under 300 falls
    // under 150 by zoom 2 at the latest.
    EXPECT_LT(atOne, 300);
    EXPECT_FALSE(lowBadge());

    float zoom = 1.0f;
    // Stops at the first zoom step that brings the badge, or at zoom 2 without one, which the
    // assertion after the loop reports.
    while (zoom < 2.0f && !lowBadge()) {
        e->zoomIn();
        zoom = e->layerView(0)->zoom();
        // the photo's pixels spread over a larger print
        EXPECT_NEAR(e->printResolution(0) * zoom, atOne, atOne * 0.01);
    }
    const auto badge = lowBadge();
    ASSERT_TRUE(badge) << "no badge at zoom " << zoom;
    // Rounded to the nearest whole number, as the tool tip is expected to show it.
    const int ppi = int(e->printResolution(0) + 0.5);
    EXPECT_LT(ppi, 150);
    EXPECT_TRUE(badge->toolTip.contains(QStringLiteral("约 %1 ppi").arg(ppi))) << badge->toolTip.toStdString();
    EXPECT_EQ(wnd->toolTipAt(badge->rect.center()), badge->toolTip);
    // A spot near the bottom of the same photo has no tool tip, so the text belongs to the badge's
    // rectangle and not to the whole layer.
    EXPECT_TRUE(wnd->toolTipAt(QPoint(box.center().x(), box.bottom() - 5)).isEmpty());
    // Sent directly, so the test need not wait for Qt's hover delay. The event needs the position
    // both in the window and on the screen.
    QHelpEvent help(QEvent::ToolTip, badge->rect.center(), wnd->mapToGlobal(badge->rect.center()));
    QApplication::sendEvent(wnd, &help);
    EXPECT_EQ(QToolTip::text(), badge->toolTip);

    // Painted over the window, never into the page's image.
    const QImage shown = wnd->grab().toImage();
    // A pixel just inside the badge's left edge, half-way down. The same coordinates are read from
    // the window and from the editor's image: the badge's colour must be in the first and absent
    // from the second.
    const QPoint at = badge->rect.topLeft() + QPoint(2, badge->rect.height() / 2);
    EXPECT_LE(renderfix::channelDistance(shown.pixel(at), qRgb(255, 190, 0)), 8);
    EXPECT_GT(renderfix::channelDistance(e->image().pixel(at), qRgb(255, 190, 0)), 8);

    // One step back is enough, because the loop stopped at the first step that showed the badge.
    e->zoomOut();
    EXPECT_FALSE(lowBadge());
    EXPECT_GE(e->printResolution(0), 150);
}

// A photo whose backup, original and page preview are all gone shows "照片丢失"; a click on the
// badge asks for the folder the photo is in now and relinks it.
TEST_F(OpenedProductTest, MissingPhotoBadgeRelinksOnAClick)
{
    PageEditor *e = m_view.editor(CPageViewWnd::kLeftWndId);
    CWorkEditWnd *wnd = m_view.workEditWnd(CPageViewWnd::kLeftWndId);
    int frame = -1;
    for (int i = 0; i < e->layerCount(); ++i)
        if (e->layerView(i)->kind() == LAYER_PHOTO)
            frame = i;
    ASSERT_NE(frame, -1);
    const QPoint release = wnd->mapToGlobal(e->layerView(frame)->box().center());
    const QString file = photo();
    ASSERT_TRUE(m_view.dropItem(release - QPoint(40, 30), release, PageEditor::DropPhoto, file));
    ASSERT_TRUE(m_session.saveLivePages(true));
    const QString backup = m_session.pages().page(1)->layer(0)->bkfile;
    ASSERT_TRUE(QFile::remove(backup));
    // Nor is there a page preview to stand in for it.
    ASSERT_TRUE(m_session.waitForPreviews());
    ASSERT_TRUE(QDir(m_session.orderFolder() + QStringLiteral("mi")).removeRecursively());
    const QString moved = m_data.base() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().rename(QFileInfo(file).path(), moved));
    m_view.showPages(0);
    ASSERT_TRUE(e->hasPage());

    const QList<CWorkEditWnd::Badge> badges = wnd->badges();
    ASSERT_EQ(badges.size(), 1);
    EXPECT_EQ(badges[0].kind, PageEditor::PhotoBadge::Missing);
    EXPECT_EQ(badges[0].text, QStringLiteral("照片丢失"));
    EXPECT_TRUE(badges[0].toolTip.contains(QStringLiteral("IMG_0001.jpg")));
    EXPECT_TRUE(e->layerView(0)->photoMissing());

    // Cancelled: nothing changes.
    const QPoint click = wnd->mapTo(&m_view, badges[0].rect.center());
    QTest::mouseClick(m_view.windowHandle(), Qt::LeftButton, {}, click);
    ASSERT_EQ(m_user.pickers.asked.size(), 1);
    EXPECT_EQ(m_user.pickers.asked[0].kind, QStringLiteral("folder"));
    EXPECT_EQ(wnd->badges().size(), 1);

    m_user.pickers.queueFolder(moved);
    QTest::mouseClick(m_view.windowHandle(), Qt::LeftButton, {}, click);
    ASSERT_EQ(m_user.pickers.asked.size(), 2);
    // shown again, this small photo only warns of its resolution
    ASSERT_EQ(wnd->badges().size(), 1);
    EXPECT_EQ(wnd->badges()[0].kind, PageEditor::PhotoBadge::LowResolution);
    EXPECT_EQ(e->layerView(0)->photoStatus(), PhotoCache::Status::Decoded);
    EXPECT_EQ(e->page()->layer(0)->photofile, moved + QStringLiteral("/IMG_0001.jpg"));
    ASSERT_FALSE(m_user.prompter.asked.isEmpty());
    EXPECT_EQ(m_user.prompter.asked.last().text, QStringLiteral("已找回1张,仍缺0张"));
    // the click went to the badge, not to the page
    EXPECT_EQ(e->selectedLayer(), -1);
}

// --- the editor's dialogs ---

class DialogsTest : public DevShopTest
{
protected:
    // The server comes first, and the temporary folder is checked only once that has worked; the
    // tests build their download paths inside it.
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_tmp.isValid());
    }
    QTemporaryDir m_tmp;
    ScopedUser m_user;
    // The font names come from a function given to the dialogs, so the list offered does not
    // depend on the fonts installed on the machine running the test.
    DialogEditorDialogs m_dialogs{nullptr,
                                  [] {
                                      return QStringList{QStringLiteral("黑体"), QStringLiteral("楷体")};
                                  },
                                  QStringLiteral("www.maker.example"), kFast, UnpackDelays{1, 1, 1}};
};

TEST_F(DialogsTest, TextDialogOffersTheFontListAndReportsOkAndCancel)
{
    CTextRecord record;
    QStringList offered;
    {
        // editText() blocks while the dialog is open, so the steps to perform in it are registered
        // beforehand. The surrounding block ends this watcher before the one that cancels is
        // created.
        OnModal<CTextAttrDlg> ok([&](CTextAttrDlg *dlg) {
            for (int i = 0; i < dlg->fontBox()->count(); ++i)
                offered << dlg->fontBox()->itemText(i);
            dlg->textEdit()->setPlainText(QStringLiteral("新文字"));
            dlg->okButton()->click();
        });
        EXPECT_TRUE(m_dialogs.editText(record, true, QPoint(3, 4)));
        // Without this count the test could not tell a dialog that was filled in once from one
        // that never appeared.
        EXPECT_EQ(ok.seen(), 1);
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("黑体")) && offered.contains(QStringLiteral("楷体")))
        << offered.join(u' ').toStdString();
    EXPECT_EQ(record.textstr, QStringLiteral("新文字"));
    OnModal<CTextAttrDlg> cancel([](CTextAttrDlg *dlg) { dlg->reject(); });
    EXPECT_FALSE(m_dialogs.editText(record, false, QPoint()));
    // The text from the first dialog is still there: a cancelled edit must leave the record alone.
    EXPECT_EQ(record.textstr, QStringLiteral("新文字"));
}

TEST_F(DialogsTest, FetchesAnItemIntoANewFolderOnceAndUnpacksIt)
{
    QByteArray zip;
    {
        // The archive is built under another name and served as bytes, so the item's local path is
        // still empty and the first fetch has to download it.
        const QString made = m_tmp.filePath(QStringLiteral("made.zip"));
        ASSERT_TRUE(makeZip(made, {{"star.png", QByteArray("png bytes")}}));
        zip = readFile(made);
    }
    ASSERT_TRUE(shopfiles::serve(*s_shop, QStringLiteral("/zadadirud/sigil/a/image/star.zip"), zip));
    const QString url = QStringLiteral("http://127.0.0.1:%1/zadadirud/sigil/a/image/star.zip").arg(s_shop->httpPort());
    // None of these subfolders exist yet; fetching has to create them before it can write the
    // file.
    const QString local = m_tmp.filePath(QStringLiteral("sigil/a/image/star.zip"));

    bool isNew = false;
    ASSERT_TRUE(m_dialogs.fetchItem(url, local, &isNew));
    EXPECT_TRUE(isNew);
    EXPECT_EQ(readFile(local), zip);
    // Success and novelty are separate answers: the call returns true when the file is available,
    // and isNew tells whether it had to be downloaded for that.
    ASSERT_TRUE(m_dialogs.fetchItem(url, local, &isNew));
    EXPECT_FALSE(isNew); // already complete

    const QString folder = m_tmp.filePath(QStringLiteral("sigil/a/image/star/"));
    ASSERT_TRUE(m_dialogs.unpackItem(local, folder));
    EXPECT_EQ(readFile(folder + QStringLiteral("star.png")), QByteArray("png bytes"));

    // A missing item: the download gives up and tells the customer.
    EXPECT_FALSE(m_dialogs.fetchItem(url + QStringLiteral("x"), local + QStringLiteral("x"), &isNew));
    EXPECT_FALSE(isNew);
}

} // namespace
