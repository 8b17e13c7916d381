// The work edit window with its page editor, driven through the real windows with the mouse and
// the keys: what a press selects, dragging with the knob, a corner and the inside, panning a
// template frame's photo, the two off-page cases, copy, delete, arrows, and a double click that
// asks for a photo.
#include "../../render/tests/render_fixtures.h"
#include "editsession.h"
#include "layerkinds.h"
#include "pageeditor.h"
#include "pageviewwnd.h"
#include "placementbox.h"
#include "scripteduser.h"
#include "tempdatadir.h"
#include "testfiles.h"
#include "workeditwnd.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The page keeps the product's ratio at full view height: 600 * 8 / 10 = 480 wide.
constexpr int kPageW = 480; // the single page of a 1000 x 600 view for an 8 x 10 product
constexpr int kPageH = 600;

// Each test fills page records directly, calls show() to put a page into the left window, then
// sends mouse and key events and reads the result back from the editor and the records. Points are
// given in the left window's pixels, and inView() maps them to the top-level view that receives
// the events.
class WorkEditTest : public ::testing::Test
{
protected:
    // The session must have its data path before pages are shown from it. The view has to be shown
    // and exposed before a test starts, because the events go through windowHandle(), which is
    // null until the native window exists.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_session.setDataPath(m_data.data());
        m_view.setSession(&m_session);
        m_view.resize(1000, 600);
        m_view.layOut();
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    QString picture(const QString &name, const QImage &img) const
    {
        return renderfix::save(m_data.base() + QStringLiteral("/pictures"), name, img);
    }
    // A page whose background picture has the page rectangle's size, so template pixels are
    // window pixels.
    CPageRecord *addPage()
    {
        auto page = std::make_unique<CPageRecord>();
        // The count is taken before the page is appended, so the first page gets page1.jpg, the
        // second page2.jpg, and no page overwrites another's picture.
        page->tpfile = picture(QStringLiteral("page%1.jpg").arg(m_session.pageCount() + 1),
                               renderfix::solid(kPageW, kPageH, qRgb(230, 230, 230)));
        return m_session.pages().append(std::move(page));
    }
    // Appends to the end of the list, which is the back: index 0 is the frontmost layer. The
    // current and the original rectangle start out equal, and layid is the index the layer is
    // about to get. The page owns the record; the returned pointer is for looking and tweaking.
    static CLayerRecord *addLayer(CPageRecord *page, int kind, const QRect &r, int reservation = 0, int resmodif = 0,
                                  int angle = 0)
    {
        auto l = std::make_unique<CLayerRecord>();
        l->layerclass = kind;
        l->reservation = reservation;
        l->resmodif = resmodif;
        l->anglenum = angle;
        l->posrect = l->oposrect = PixRect::fromQRect(r);
        l->layid = page->layerCount();
        return page->appendLayer(std::move(l));
    }
    // A stamp is made with reservation and resmodif both 1, unlike the fixed template frames
    // below, which have 1 and 0. The delete test relies on that difference.
    CLayerRecord *addStamp(CPageRecord *page, int kind, const QRect &r, const QString &file)
    {
        CLayerRecord *l = addLayer(page, kind, r, 1, 1);
        l->maskfile = picture(file, renderfix::solid(64, 64, qRgb(20, 120, 20), QImage::Format_ARGB32));
        return l;
    }
    QString photo(const QString &name)
    {
        return picture(name, renderfix::halves(320, 240, qRgb(200, 40, 40), qRgb(40, 40, 200)));
    }
    static CTextRecord *addText(CPageRecord *page, const QString &s, const QPoint &at)
    {
        auto t = std::make_unique<CTextRecord>();
        t->textstr = s;
        t->fontsize = 24;
        t->fontweight = 100;
        t->offsetpt = at;
        return page->appendText(std::move(t));
    }
    // The page number counts from 1. The session's current page is set first because showPages()
    // takes no page number from here.
    void show(int page = 1)
    {
        m_session.setCurrentPage(page);
        m_view.showPages(0);
    }

    CWorkEditWnd *wnd() const { return m_view.workEditWnd(CPageViewWnd::kLeftWndId); }
    PageEditor *ed() const { return m_view.editor(CPageViewWnd::kLeftWndId); }
    // Asks the editor, not the session, so it follows whatever page the left window has at the
    // moment, also after a page turn.
    CPageRecord *page() const { return ed()->page(); }

    // The mouse as the system delivers it: through the top-level window, with the implicit grab.
    QPoint inView(const QPoint &p) const { return wnd()->mapTo(&m_view, p); }
    void press(const QPoint &p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(m_view.windowHandle(), b, {}, inView(p));
    }
    void move(const QPoint &p) { QTest::mouseMove(m_view.windowHandle(), inView(p)); }
    void release(const QPoint &p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(m_view.windowHandle(), b, {}, inView(p));
    }
    void click(const QPoint &p, Qt::MouseButton b = Qt::LeftButton)
    {
        press(p, b);
        release(p, b);
    }
    // Goes through the halfway point so that the editor sees two moves, as in a real drag: (300,
    // 200) to (350, 260) passes (325, 230). A result that added up offsets from the press twice
    // would show.
    void drag(const QPoint &from, const QPoint &to)
    {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    void key(Qt::Key k) { QTest::keyClick(m_view.windowHandle(), k); }

    // An ASSERT cannot be used in a function that returns a value, so a missing selection is
    // recorded as a failure and an empty box is returned, which keeps the caller from
    // dereferencing null.
    const CPlacementBox &box() const
    {
        const CPlacementBox *b = ed()->selectionBox();
        EXPECT_NE(b, nullptr);
        static const CPlacementBox none;
        return b ? *b : none;
    }

    // The order matters: members are destroyed in reverse, so the view goes first, while the
    // session it points to and the data directory still exist.
    TempDataDir m_data;
    ScopedUser m_user;
    EditSession m_session;
    CPageViewWnd m_view;
};

TEST_F(WorkEditTest, IsAThinWhiteWindowThatTakesNoFocus)
{
    addPage();
    show();
    EXPECT_EQ(wnd()->objectName(), QStringLiteral("workeditwnd"));
    EXPECT_EQ(wnd()->controlId(), CPageViewWnd::kLeftWndId);
    EXPECT_EQ(wnd()->property("controlId").toInt(), CPageViewWnd::kLeftWndId);
    EXPECT_EQ(m_view.workEditWnd(CPageViewWnd::kRightWndId)->controlId(), CPageViewWnd::kRightWndId);
    // Key presses are sent to the top-level view, so this window must not take the focus away from
    // it when clicked.
    EXPECT_EQ(wnd()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(wnd()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(wnd()->palette().color(QPalette::Window), QColor(Qt::white));
    // What it shows is the editor's composed page.
    const QImage shown = wnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // (240, 300) is the middle of the 480 x 600 page.
    EXPECT_EQ(shown.pixel(240, 300), ed()->image().pixel(240, 300));
}

// The rectangles are nested, so one point can lie on several items and the pick order decides. The
// black stamp reaches to 399, the photo frame to 349 and the stamp to 299, in x and y alike.
TEST_F(WorkEditTest, PressSelectsTextOverStampOverOtherLayersOverBlackStamps)
{
    CPageRecord *p = addPage();
    // List order puts the black stamp in front: the groups, not the list, decide.
    addStamp(p, LAYER_BLACKSTAMP, QRect(50, 50, 350, 350), QStringLiteral("blackline.png"));
    addLayer(p, LAYER_PHOTO, QRect(60, 60, 290, 290));
    addStamp(p, LAYER_STAMP, QRect(70, 70, 230, 230), QStringLiteral("star.png"));
    addText(p, QStringLiteral("AB"), QPoint(80, 80));
    show();

    // This point is inside the text and all three layers; the text wins, and selecting it leaves
    // no layer selected.
    click(QPoint(85, 90));
    EXPECT_EQ(ed()->selectedText(), 0);
    EXPECT_EQ(ed()->selectedLayer(), -1);

    struct Case
    {
        QPoint at;
        int kind;
    };
    // (280, 280) is on all three layers, (330, 330) is past the stamp's edge at 299, and (380,
    // 380) is also past the photo's at 349, so just the black stamp is left.
    const Case cases[] = {{{280, 280}, LAYER_STAMP}, {{330, 330}, LAYER_PHOTO}, {{380, 380}, LAYER_BLACKSTAMP}};
    for (const Case &c : cases) {
        click(c.at);
        // Each click reorders the list, so the picked layer is checked by its kind at index 0 and
        // not by the index it was added with. The order of the groups still holds for the next
        // click.
        ASSERT_EQ(ed()->selectedLayer(), 0) << c.kind; // brought to the front
        EXPECT_EQ(ed()->selectedText(), -1);
        EXPECT_EQ(page()->layer(0)->layerclass, c.kind);
        EXPECT_EQ(ed()->layerView(0)->record(), page()->layer(0)); // views follow the records
    }
    // Past the black stamp's last pixel at 399, so the press hits no item and drops the selection.
    click(QPoint(450, 500)); // nothing there
    EXPECT_EQ(ed()->selectedLayer(), -1);
    EXPECT_EQ(ed()->selectionBox(), nullptr);
}

TEST_F(WorkEditTest, PaintsTheSelectionFrame)
{
    CPageRecord *p = addPage();
    addLayer(p, LAYER_PHOTO, QRect(100, 100, 200, 100));
    show();
    click(QPoint(200, 150));
    ASSERT_NE(ed()->selectionBox(), nullptr);
    const QImage shown = wnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb frame = qRgb(253, 182, 8);
    // The corner squares, the outline and the knob circle in the frame colour.
    EXPECT_EQ(shown.pixel(100, 100), frame);
    // The frame covers x 100 to 299 and y 100 to 199, so this is its last pixel, not (300, 200).
    EXPECT_EQ(shown.pixel(299, 199), frame);
    EXPECT_EQ(shown.pixel(200, 100), frame);
    // The knob sits 16 pixels right of the right edge, at half height: 300 + 16 = 316. Its circle
    // has a radius of 6, which the next check reads at x 322.
    EXPECT_EQ(shown.pixel(300 + 16, 150), frame);
    EXPECT_EQ(shown.pixel(300 + 16 + 6, 150), frame);
    // Clicking elsewhere takes the frame away.
    click(QPoint(450, 500));
    const QImage after = wnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(after.pixel(300 + 16, 150), frame);
}

// No click comes first: a press on the knob's place, outside the frame itself, both selects the
// layer and starts the turn.
TEST_F(WorkEditTest, DragsRotateResizeAndMove)
{
    CPageRecord *p = addPage();
    addLayer(p, LAYER_PHOTO, QRect(100, 100, 200, 100)); // centre (200, 150), knob (316, 150)
    show();

    // The knob: dragged from the right of the centre to straight below it turns the box by 90.
    press(QPoint(316, 150));
    // The knob is 116 pixels from the centre, so straight below is 150 + 116 = 266. With y
    // pointing down, going from right to below is a turn of +90.
    move(QPoint(200, 266));
    release(QPoint(200, 266));
    ASSERT_EQ(ed()->selectedLayer(), 0);
    EXPECT_EQ(box().angle(), 90);
    EXPECT_EQ(box().centre(), QPoint(200, 150));
    EXPECT_EQ(page()->layerCount(), 1);
}

TEST_F(WorkEditTest, DragsResizeAPhotoFrameFreelyAndMoveIt)
{
    CPageRecord *p = addPage();
    addLayer(p, LAYER_PHOTO, QRect(100, 100, 200, 100)); // corner 2 at (300, 200)
    show();
    click(QPoint(200, 150));

    // The corner moves by (50, 60), so 200 x 100 becomes 250 x 160: the ratio is not kept, and the
    // opposite corner stays at (100, 100).
    drag(QPoint(300, 200), QPoint(350, 260));
    EXPECT_EQ(box().width(), 250);
    EXPECT_EQ(box().height(), 160);
    EXPECT_EQ(box().angle(), 0);

    // Copied by value, because box() returns a reference to the live selection box, which the next
    // drag changes.
    const QPoint centre = box().centre();
    drag(centre, centre + QPoint(30, 20));
    EXPECT_EQ(box().centre(), centre + QPoint(30, 20));
    EXPECT_EQ(box().width(), 250);
    // The resize left the top left corner at (100, 100), so the move alone accounts for the (30,
    // 20).
    EXPECT_EQ(ed()->layerView(0)->box().topLeft(), QPoint(100 + 30, 100 + 20));
}

TEST_F(WorkEditTest, LeftDragPansTheTemplateFramesPhotoNotTheFrame)
{
    CPageRecord *p = addPage();
    // Reservation 1 with resmodif 0 makes this a template frame. Together with a loaded photo,
    // that turns a drag inside it into panning; the frame in the test above, with 0 and 0, moves
    // instead.
    CLayerRecord *frame = addLayer(p, LAYER_PHOTO, QRect(100, 100, 200, 150), 1, 0);
    frame->photofile = frame->bkfile = photo(QStringLiteral("photo.jpg"));
    show();

    press(QPoint(200, 175));
    move(QPoint(210, 180));
    move(QPoint(220, 185));
    release(QPoint(220, 185));
    ASSERT_EQ(ed()->selectedLayer(), 0);
    EXPECT_EQ(ed()->layerView(0)->box(), QRect(100, 100, 200, 150));
    // The pointer went (10, 5) and then another (10, 5), so the shift is (20, 10). Counting both
    // moves from the press point would give (30, 15).
    EXPECT_EQ(ed()->layerView(0)->shift(), QPoint(20, 10));
    EXPECT_EQ(box().centre(), QPoint(200, 175));
}

// Only the handles an item obeys are drawn and taken: a template frame that only pans its photo
// shows its outline without knob or corner squares, and a drag where a knob would be neither turns
// the frame nor pans its photo; the customer's own frame keeps both.
TEST_F(WorkEditTest, TemplateFrameThatCannotTurnShowsNoKnobOrCorners)
{
    struct Case
    {
        const char *name;
        int reservation, resmodif;
        bool handles;
    };
    const Case cases[] = {{"the customer's frame", 0, 0, true}, {"template frame", 1, 0, false}};
    const QRgb frameColour = qRgb(253, 182, 8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_view.releaseAll();
        m_session.pages().releaseAll();
        CPageRecord *p = addPage();
        CLayerRecord *frame = addLayer(p, LAYER_PHOTO, QRect(100, 100, 200, 150), c.reservation, c.resmodif);
        frame->photofile = frame->bkfile = photo(QStringLiteral("photo.jpg"));
        show();
        click(QPoint(200, 175));
        ASSERT_EQ(ed()->selectedLayer(), 0);
        const QImage shown = wnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.pixel(200, 100), frameColour); // the outline
        const QPoint knob(300 + 16, 175);
        EXPECT_EQ(shown.pixel(knob) == frameColour, c.handles);
        EXPECT_EQ(shown.pixel(300 + 16 + 6, 175) == frameColour, c.handles);
        EXPECT_EQ(shown.pixel(97, 97) == frameColour, c.handles); // a corner square outside the box
        EXPECT_EQ(ed()->selectionBox()->hasHandles(), c.handles);

        // the knob dragged from the right of the centre to straight below it
        press(knob);
        move(QPoint(200, 240));
        move(QPoint(200, 291));
        release(QPoint(200, 291));
        EXPECT_EQ(ed()->layerView(0)->angle(), c.handles ? 90 : 0);
        EXPECT_EQ(ed()->layerView(0)->shift(), QPoint(0, 0));
        EXPECT_EQ(ed()->layerView(0)->box(), QRect(100, 100, 200, 150));
    }
}

TEST_F(WorkEditTest, OffPageOnlyWhenEveryCornerIsBeyondTheSameEdgeBand)
{
    CPageRecord *p = addPage();
    addLayer(p, LAYER_PHOTO, QRect(100, 100, 100, 100));         // centre (150, 150)
    addLayer(p, LAYER_PHOTO, QRect(272, 272, 56, 56), 0, 0, 45); // a diamond, centre (300, 300)
    show();

    // Into the left band: every corner's x is 8 or less.
    drag(QPoint(150, 150), QPoint(150 - 195, 150)); // right edge at x 5
    EXPECT_EQ(page()->layerCount(), 1);
    EXPECT_EQ(ed()->layerCount(), 1);
    EXPECT_EQ(ed()->selectedLayer(), -1);

    // Off the bottom-right corner diagonally: two corners beyond the right band, two beyond the
    // bottom band, none inside; neither all x nor all y agree, so it stays.
    const QPoint corner(kPageW - 4, kPageH - 4);
    // The diamond reaches about 40 pixels from its centre (28 * 1.414). Around (476, 596) its left
    // corner is still near x 436 and its top corner near y 556. After the removal above it is
    // layer 0.
    drag(QPoint(300, 300), corner);
    EXPECT_EQ(page()->layerCount(), 1);
    ASSERT_EQ(ed()->selectedLayer(), 0);
    EXPECT_EQ(box().centre(), corner);
}

TEST_F(WorkEditTest, CopyGivesAnEmptyFrameAndTheSameOutlinedTextAtTheTopLeft)
{
    CPageRecord *p = addPage();
    CLayerRecord *frame = addLayer(p, LAYER_PHOTO, QRect(100, 300, 200, 150));
    frame->photofile = frame->bkfile = photo(QStringLiteral("photo.jpg"));
    CTextRecord *t = addText(p, QStringLiteral("Hello"), QPoint(100, 100));
    t->specific = 1;
    t->linewidth = 2;
    t->framecolor = 0x00ff00;
    t->textcolor = 0x0000ff;
    show();

    click(QPoint(200, 375));
    m_view.command(CPageViewWnd::CmdCopy);
    ASSERT_EQ(page()->layerCount(), 2);
    // The copy goes in at the front and becomes the selection, which pushes the original to index
    // 1. Its size is kept, its place is not: (100, 300) becomes (0, 0).
    EXPECT_EQ(ed()->selectedLayer(), 0);
    EXPECT_TRUE(page()->layer(0)->photofile.isEmpty());
    EXPECT_EQ(page()->layer(0)->oposrect, (PixRect{0, 0, 200, 150}));
    EXPECT_EQ(page()->layer(1)->photofile, frame->photofile); // the original keeps its photo
    EXPECT_EQ(ed()->layerView(0)->box().topLeft(), QPoint(0, 0));

    // The copied frame now covers (0, 0) to (199, 149) and so lies under this point too; the text
    // is still picked because texts come before layers.
    click(QPoint(110, 110));
    ASSERT_EQ(ed()->selectedText(), 0);
    m_view.command(CPageViewWnd::CmdCopy);
    ASSERT_EQ(page()->textCount(), 2);
    EXPECT_EQ(ed()->selectedText(), 0);
    const CTextRecord *copy = page()->text(0);
    // The position is what changes in a text copy; the wording, outline, width and both colours
    // are carried over.
    EXPECT_EQ(copy->offsetpt, QPoint(0, 0));
    EXPECT_EQ(copy->textstr, QStringLiteral("Hello"));
    EXPECT_EQ(copy->specific, 1);
    EXPECT_FLOAT_EQ(copy->linewidth, 2);
    EXPECT_EQ(copy->framecolor, 0x00ff00);
    EXPECT_EQ(copy->textcolor, 0x0000ff);
}

// The page holds one item of each sort: a customer's frame (0, 0), a template frame (1, 0), a
// stamp (1, 1) and a text. Only the template frame may survive.
TEST_F(WorkEditTest, DeleteWithNothingSelectedKeepsTheFixedLayers)
{
    CPageRecord *p = addPage();
    addLayer(p, LAYER_PHOTO, QRect(20, 20, 100, 100)); // the customer's
    CLayerRecord *fixed = addLayer(p, LAYER_PHOTO, QRect(200, 20, 100, 100), 1, 0);
    addStamp(p, LAYER_STAMP, QRect(20, 300, 80, 80), QStringLiteral("star.png")); // dressed: deletable
    addText(p, QStringLiteral("text"), QPoint(200, 300));
    show();

    click(QPoint(450, 550)); // a press on nothing makes the window active
    // The answer must be queued before the command, since the question is asked and answered while
    // command() runs.
    m_user.prompter.queue(Prompter::Yes);
    m_view.command(CPageViewWnd::CmdDelete);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("确认要删除所有用户定义的图层吗?"));
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("提示!"));
    EXPECT_EQ(m_user.prompter.asked[0].buttons, Prompter::YesNo);
    // No is the default, so that a hasty Enter does not wipe the page.
    EXPECT_EQ(m_user.prompter.asked[0].defaultAnswer, Prompter::No);
    ASSERT_EQ(page()->layerCount(), 1);
    // Compares pointers: the surviving record is the same object, not a rebuilt one. The editor's
    // view counts below must shrink along with the records.
    EXPECT_EQ(page()->layer(0), fixed);
    EXPECT_EQ(page()->textCount(), 0);
    EXPECT_EQ(ed()->layerCount(), 1);
    EXPECT_EQ(ed()->textCount(), 0);
}

TEST_F(WorkEditTest, ArrowsMoveTheSelectionByOnePixelAndBringItToTheFront)
{
    CPageRecord *p = addPage();
    addText(p, QStringLiteral("front"), QPoint(50, 50));
    CTextRecord *back = addText(p, QStringLiteral("back"), QPoint(50, 300));
    show();

    // Nothing selected: nothing moves.
    click(QPoint(450, 550));
    // The click on an empty spot made the window active, so the arrow is ignored for lack of a
    // selection and not because the window is inactive.
    key(Qt::Key_Left);
    EXPECT_EQ(page()->text(1)->offsetpt, QPoint(50, 300));

    // A right press selects the text behind without bringing it to the front.
    const QPoint inBack(60, 310);
    // The right button is needed here: a left press would bring the text to index 0 at once and
    // hide what the arrow key does.
    click(inBack, Qt::RightButton);
    ASSERT_EQ(ed()->selectedText(), 1);
    const QPoint centre = box().centre();

    struct Case
    {
        Qt::Key key;
        QPoint step;
    };
    // The four steps add up to zero, so the text must end exactly where it began, while the
    // running sum in expected checks each step on the way.
    const Case cases[] = {
        {Qt::Key_Right, {1, 0}}, {Qt::Key_Down, {0, 1}}, {Qt::Key_Left, {-1, 0}}, {Qt::Key_Up, {0, -1}}};
    QPoint expected = centre;
    for (const Case &c : cases) {
        key(c.key);
        expected += c.step;
        // The first arrow lifts the text from index 1 to 0; the later ones must leave it there.
        ASSERT_EQ(ed()->selectedText(), 0) << c.key;
        EXPECT_EQ(page()->text(0), back);
        EXPECT_EQ(box().centre(), expected) << c.key;
    }
    EXPECT_EQ(back->offsetpt, QPoint(50, 300)); // back where it started
}

TEST_F(WorkEditTest, AfterAPageTurnCommandsAndArrowsWaitForAPress)
{
    CPageRecord *p1 = addPage();
    addLayer(p1, LAYER_PHOTO, QRect(100, 100, 100, 100));
    CPageRecord *p2 = addPage();
    addLayer(p2, LAYER_PHOTO, QRect(100, 100, 100, 100));
    addText(p2, QStringLiteral("two"), QPoint(300, 300));
    show(1);
    click(QPoint(150, 150));
    ASSERT_TRUE(ed()->isActive());

    m_session.saveLivePages(true);
    show(2);
    EXPECT_FALSE(ed()->isActive());
    m_view.command(CPageViewWnd::CmdDelete);
    m_view.command(CPageViewWnd::CmdCopy);
    key(Qt::Key_Right);
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
    EXPECT_EQ(p2->layerCount(), 1);
    EXPECT_EQ(p2->textCount(), 1);

    click(QPoint(150, 150));
    EXPECT_TRUE(ed()->isActive());
    m_view.command(CPageViewWnd::CmdCopy);
    EXPECT_EQ(p2->layerCount(), 2);
}

TEST_F(WorkEditTest, DoubleClickOnAnEmptyFrameAsksForAPhoto)
{
    CPageRecord *p = addPage();
    addLayer(p, LAYER_PHOTO, QRect(100, 100, 200, 150));
    addStamp(p, LAYER_STAMP, QRect(350, 100, 80, 80), QStringLiteral("star.png"));
    show();
    const QImage before = ed()->image();

    QTest::mouseDClick(m_view.windowHandle(), Qt::LeftButton, {}, inView(QPoint(200, 175)));
    // A double click contains two presses, yet the picker must open just once.
    ASSERT_EQ(m_user.pickers.asked.size(), 1);
    EXPECT_EQ(m_user.pickers.asked[0].kind, QStringLiteral("files"));
    EXPECT_TRUE(m_user.pickers.asked[0].filter.contains(QStringLiteral("*.jpg")));
    EXPECT_TRUE(m_user.pickers.asked[0].filter.contains(QStringLiteral("*.bmp")));
    // Cancelled: the frame stays empty and nothing was asked besides.
    EXPECT_TRUE(p->layer(0)->photofile.isEmpty());
    EXPECT_EQ(p->layerCount(), 2);
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
    EXPECT_TRUE(ed()->isActive());
    EXPECT_EQ(ed()->layerView(0)->box(), QRect(100, 100, 200, 150));

    // A stamp takes no photo.
    QTest::mouseDClick(m_view.windowHandle(), Qt::LeftButton, {}, inView(QPoint(390, 140)));
    // The count stays at the one request from the empty frame.
    EXPECT_EQ(m_user.pickers.asked.size(), 1);
}

TEST_F(WorkEditTest, APressInOneWindowClearsTheOthersSelection)
{
    m_view.setPageStyle(2);
    // The page style changes how the view is divided, so it is laid out again before pages are
    // shown.
    m_view.layOut();
    addPage();
    // The first page stays empty and the next two get a frame each; these two fill the left and
    // right windows.
    for (int i = 0; i < 2; ++i)
        addLayer(addPage(), LAYER_PHOTO, QRect(100, 100, 100, 100));
    m_session.setCurrentPage(2);
    m_view.showPages(2);
    PageEditor *left = m_view.editor(CPageViewWnd::kLeftWndId);
    PageEditor *right = m_view.editor(CPageViewWnd::kRightWndId);
    CWorkEditWnd *rightWnd = m_view.workEditWnd(CPageViewWnd::kRightWndId);

    click(QPoint(150, 150));
    ASSERT_EQ(left->selectedLayer(), 0);
    // click() maps points through the left window, so the right one needs its own mapping.
    QTest::mouseClick(m_view.windowHandle(), Qt::LeftButton, {}, rightWnd->mapTo(&m_view, QPoint(150, 150)));
    EXPECT_EQ(right->selectedLayer(), 0);
    EXPECT_TRUE(right->isActive());
    EXPECT_EQ(left->selectedLayer(), -1);
    EXPECT_FALSE(left->isActive());
    // The focus may rest on the view or nowhere, as when the platform does not activate the
    // window, but not on another widget.
    EXPECT_TRUE(m_view.hasFocus() || QApplication::focusWidget() == nullptr);

    // Commands and arrows reach only the active window.
    const QPoint centre = right->selectionBox()->centre();
    // The key goes to the shared top-level window; the active editor, not the pointer, decides
    // which selection moves.
    key(Qt::Key_Down);
    EXPECT_EQ(right->selectionBox()->centre(), centre + QPoint(0, 1));
    m_view.command(CPageViewWnd::CmdCopy);
    EXPECT_EQ(right->page()->layerCount(), 2);
    EXPECT_EQ(left->page()->layerCount(), 1);
}

} // namespace
