// The edit tool bar, the undo bar, the library tab bar, the page navigation bar and the guide
// lines under simulated mouse input.
#include "cedittoolbar.h"
#include "cguidelinewnd.h"
#include "clibtabbar.h"
#include "cpagenavbar.h"
#include "cundobar.h"
#include "editorart.h"
#include "picbutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Sends hand-made mouse events straight to the bars and guide lines, then checks signals,
// geometry, pixels and visibility. mouseAt delivers one event synchronously, so a check can follow
// at once without an event loop; click and drag chain it into whole gestures. A QSignalSpy is
// attached before the first gesture it has to record, and values turns its record into a vector,
// so that a missing, extra or misplaced signal fails a single comparison. Guide lines are
// top-level windows, so drag works in screen coordinates, and their deletion has to be flushed by
// hand.
void mouseAt(QWidget *w, QEvent::Type type, const QPoint &local, const QPoint &global, Qt::MouseButtons held)
{
    // Qt move events name no button of their own; the ones held down travel in the separate
    // buttons argument.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
// The release passes NoButton as held because Qt reports the state after the event. The default
// point (5, 5) lies inside even the 24-pixel-high items of the navigation bar.
void click(QWidget *w, const QPoint &pos = {5, 5})
{
    mouseAt(w, QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton);
    mouseAt(w, QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::NoButton);
}

// Reads only the first argument of each emission, so the signal needs at least one. QVariant gives
// a default-constructed T when the stored type cannot convert, so T has to match the signal's
// parameter.
template <typename T> std::vector<T> values(const QSignalSpy &spy)
{
    std::vector<T> out;
    for (const QList<QVariant> &args : spy)
        out.push_back(args.at(0).value<T>());
    return out;
}

TEST(EditToolBar, NineButtonsSendTheirCommands)
{
    QWidget parent;
    auto *bar = new CEditToolBar(&parent);
    // At 450 high the bar leaves room under the last button, which ends at 30 + 45 * 8 + 40 = 430.
    // The pixel checks at rows 440 and 445 rely on that.
    bar->setGeometry(5, 50, 60, 450);
    parent.show();
    QSignalSpy spy(bar, &CEditToolBar::command);

    // Listed in their order on the bar. The position follows the row k and not the id: 1225 is row
    // 8, at y = 390, although the ids jump from 1221 to 1225.
    const std::pair<unsigned, const char16_t *> buttons[] = {
        {1214, u"保存编辑数据"},     {1215, u"添加,编辑文字!"},   {1216, u"复制图层!"},
        {1217, u"删除文字"},         {1218, u"放大照片"},         {1219, u"缩小照片"},
        {1220, u"照片向左旋转90度"}, {1221, u"照片向右旋转90度"}, {1225, u"恢复底板背景到原始模板!"},
    };
    ASSERT_EQ(bar->buttons().size(), 9);
    std::vector<unsigned> expected;
    int k = 0;
    for (const auto &[id, tip] : buttons) {
        CPicButton *b = bar->button(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->geometry(), QRect(2, 30 + 45 * k, 55, 40)) << id;
        EXPECT_EQ(b->toolTip(), QString::fromUtf16(tip));
        click(b);
        expected.push_back(id);
        ++k;
    }
    EXPECT_EQ(values<unsigned>(spy), expected);
    // 1222 falls in the gap between 1221 and 1225, so a lookup that only checks the range would
    // fail here.
    EXPECT_EQ(bar->button(1222), nullptr);
    // The title picture at the top left, the border around, the grey background elsewhere.
    const QImage look = bar->grab().toImage();
    const QImage title = EditorArt::picture(EditorArt::kToolTitle).toImage();
    EXPECT_EQ(title.size(), QSize(59, 23));
    // The same coordinates are used in both pictures, which holds only while the title is drawn
    // unscaled from the bar's own corner.
    EXPECT_EQ(look.pixel(20, 5), title.pixel(20, 5));
    EXPECT_EQ(look.pixel(0, 440), QColor(170, 179, 179).rgb());
    EXPECT_EQ(look.pixel(30, 445), QColor(236, 236, 236).rgb());
}

TEST(UndoBar, DisabledButtonsSendNothing)
{
    QWidget parent;
    auto *bar = new CUndoBar(&parent);
    parent.show();
    QSignalSpy spy(bar, &CUndoBar::command);
    EXPECT_EQ(bar->undoButton()->geometry(), QRect(2, 2, 56, 28));
    EXPECT_EQ(bar->redoButton()->geometry(), QRect(62, 2, 56, 28));
    EXPECT_EQ(bar->undoButton()->toolTip(), QStringLiteral("撤销 (Ctrl+Z)"));
    EXPECT_EQ(bar->redoButton()->toolTip(), QStringLiteral("重做 (Ctrl+Y)"));

    // Both buttons are clicked before any enabling call, so they have to work as built.
    click(bar->undoButton());
    click(bar->redoButton());
    bar->setUndoEnabled(false);
    click(bar->undoButton());
    bar->setRedoEnabled(false);
    click(bar->redoButton());
    bar->setRedoEnabled(true);
    click(bar->redoButton());
    // Five clicks give three commands: the first undo and redo, then the redo after it is enabled
    // again. The two clicks on disabled buttons leave no trace.
    EXPECT_EQ(values<unsigned>(spy), (std::vector<unsigned>{1226, 1227, 1227}));
}

class LibTabBarTest : public ::testing::Test
{
protected:
    // The height of 155 is the 25-pixel tab row plus 130 for a page, the numbers the geometry test
    // expects.
    void SetUp() override
    {
        m_bar->setGeometry(0, 0, 1280, 155);
        m_parent.show();
    }
    // The commands of the pages on show.
    std::vector<int> shownPages() const
    {
        std::vector<int> out;
        // Uses isHidden, which tells whether the page itself was hidden, whatever the state of its
        // parents. Each id in the range must have a page, since the pointer is not checked.
        for (int c = 1415; c <= 1421; ++c)
            if (!m_bar->page(c)->isHidden())
                out.push_back(c);
        return out;
    }

    // Has to stay above m_bar: members are built in declaration order, and the bar's initializer
    // needs a finished parent.
    QWidget m_parent;
    CLibTabBar *m_bar = new CLibTabBar(&m_parent);
};

TEST_F(LibTabBarTest, TabsInARowOverTheirPages)
{
    const char16_t *captions[] = {u"照片库!", u"边框库",     u"自定义模板", u"蒙板库",
                                  u"图章库",  u"背景图片库", u"订单管理"};
    for (int i = 0; i < 7; ++i) {
        CPicButton *b = m_bar->tabButton(1415 + i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->caption(), QString::fromUtf16(captions[i]));
        // The row counts as 7 * 115 = 805 wide, including the 15-pixel gap after the last tab. At
        // 1280 the first tab starts at 475 / 2 = 237 in integer division, the last at 237 + 690 =
        // 927.
        EXPECT_EQ(b->geometry(), QRect((1280 - 805) / 2 + 115 * i, 0, 100, 25));
        EXPECT_EQ(m_bar->page(1415 + i)->geometry(), QRect(0, 25, 1280, 130));
    }
    EXPECT_EQ(m_bar->tabButton(1414), nullptr);
    EXPECT_EQ(m_bar->page(1422), nullptr);
    // 0 stands for no tab chosen; until the first choice every page is hidden.
    EXPECT_EQ(m_bar->currentTab(), 0);
    EXPECT_EQ(shownPages(), std::vector<int>{});
    // Row 24 is the last one above the pages, and x = 5 is well left of the first tab, so this
    // reads the bar's own line.
    EXPECT_EQ(m_bar->grab().toImage().pixel(5, 24), QColor(170, 179, 179).rgb());

    // A resize lays out everything again, hidden pages included: the first tab moves to 195 / 2 =
    // 97 and the page height becomes 200 - 25 = 175.
    m_bar->resize(1000, 200);
    EXPECT_EQ(m_bar->tabButton(1415)->geometry(), QRect((1000 - 805) / 2, 0, 100, 25));
    EXPECT_EQ(m_bar->page(1421)->geometry(), QRect(0, 25, 1000, 175));
}

TEST_F(LibTabBarTest, ChoosingATabShowsItsPageAlone)
{
    QSignalSpy spy(m_bar, &CLibTabBar::tabShown);
    click(m_bar->tabButton(1416));
    EXPECT_EQ(m_bar->currentTab(), 1416);
    EXPECT_EQ(shownPages(), std::vector<int>{1416});
    EXPECT_TRUE(m_bar->tabButton(1416)->isLatched());

    click(m_bar->tabButton(1418));
    EXPECT_EQ(shownPages(), std::vector<int>{1418});
    EXPECT_FALSE(m_bar->tabButton(1416)->isLatched()) << "the previous tab is reset";
    EXPECT_TRUE(m_bar->tabButton(1418)->isLatched());

    // The tab already shown, by a click or by the frame, stays as it is.
    click(m_bar->tabButton(1418));
    m_bar->showTab(1418);
    EXPECT_EQ(shownPages(), std::vector<int>{1418});
    EXPECT_TRUE(m_bar->tabButton(1418)->isLatched());
    EXPECT_EQ(values<int>(spy), (std::vector<int>{1416, 1418}));

    m_bar->showTab(TAB_ORDER_MANAGE);
    EXPECT_EQ(shownPages(), std::vector<int>{1421});
    EXPECT_TRUE(m_bar->tabButton(1421)->isLatched());
    EXPECT_FALSE(m_bar->tabButton(1418)->isLatched());
    m_bar->showTab(1500);
    EXPECT_EQ(m_bar->currentTab(), 1421);
}

TEST(PageNavBar, ItemsSendTheirMessages)
{
    QWidget parent;
    auto *bar = new CPageNavBar(&parent);
    parent.show();
    // The test sets no geometry, so this is the size the bar gives itself. Its last item ends at
    // 625.
    EXPECT_EQ(bar->size(), QSize(630, 24));
    QSignalSpy spy(bar, &CPageNavBar::message);

    struct Item
    {
        const char *name;
        int x0, x1;
        const char16_t *caption, *tip;
        unsigned msg; // 0: sends nothing
    };
    // The label and the button of 1515 send the same message, so 0xfba is expected twice in a row.
    const Item items[] = {
        {"1514", 0, 65, u"竖标线", u"添加竖标线", 0xfbe},
        {"1515-label", 80, 145, u"封面", u"封面", 0xfba},
        {"1515", 180, 220, u"", u"翻到封面", 0xfba},
        {"1516", 220, 285, u"", u"翻到上页", 0xfbb},
        {"1521", 288, 353, u"封底", u"封面", 0},
        {"1517", 355, 420, u"", u"翻到下页", 0xfbc},
        {"1518", 420, 460, u"", u"翻到封底", 0xfbd},
        {"1520", 480, 545, u"封底", u"封底", 0},
        {"1522", 560, 625, u"横标线", u"添加横标线", 0xfbf},
    };
    std::vector<unsigned> expected;
    for (const Item &it : items) {
        // The items are found by object name, so renaming one breaks this lookup though nothing on
        // screen changes.
        auto *b = bar->findChild<CPicButton *>(QString::fromLatin1(it.name));
        ASSERT_NE(b, nullptr) << it.name;
        EXPECT_EQ(b->geometry(), QRect(it.x0, 0, it.x1 - it.x0, 24)) << it.name;
        EXPECT_EQ(b->caption(), QString::fromUtf16(it.caption)) << it.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf16(it.tip)) << it.name;
        b->show(); // the middle label starts hidden
        click(b);
        // Items without a message are clicked all the same: one that did send something would make
        // the recorded list longer than the expected one.
        if (it.msg)
            expected.push_back(it.msg);
    }
    EXPECT_EQ(values<unsigned>(spy), expected);
}

TEST(PageNavBar, LabelsFollowTheNumbering)
{
    QWidget parent;
    auto *bar = new CPageNavBar(&parent);
    parent.show();
    EXPECT_EQ(bar->labels(), PageNavigation::startLabels(true)) << "as built";

    bar->startLabels(false);
    EXPECT_TRUE(bar->leftLabel()->isHidden());
    EXPECT_FALSE(bar->middleLabel()->isHidden());
    EXPECT_TRUE(bar->rightLabel()->isHidden());
    EXPECT_EQ(bar->labels(), PageNavigation::startLabels(false));

    const PageNavigation::Labels pair = PageNavigation::labels(PageNavigation::startLabels(true), 4, 10, true);
    bar->setLabels(pair);
    EXPECT_EQ(bar->leftLabel()->caption(), QStringLiteral("第4页"));
    EXPECT_EQ(bar->rightLabel()->caption(), QStringLiteral("第5页"));
    // The left label was hidden by startLabels(false) above, so setLabels has to show it again and
    // not just change its caption.
    EXPECT_FALSE(bar->leftLabel()->isHidden());
    EXPECT_EQ(bar->labels(), pair);
}

// Presses a top-level window at a point of it, moves the pointer by `by` and releases.
void drag(QWidget *w, const QPoint &at, const QPoint &by)
{
    // Worked out once, before the press. The window moves during the drag, so reading its position
    // again later would add the movement twice.
    const QPoint global = w->pos() + at;
    mouseAt(w, QEvent::MouseButtonPress, at, global, Qt::LeftButton);
    mouseAt(w, QEvent::MouseMove, at + by, global + by, Qt::LeftButton);
    mouseAt(w, QEvent::MouseButtonRelease, at + by, global + by, Qt::NoButton);
}

TEST(GuideLines, MadeOverTheFrameWithTheirShape)
{
    CGuideLines lines;
    const QSize display(1280, 768);
    const QPoint origin(10, 20);
    CGuideLineWnd *v = lines.add(true, display, origin);
    CGuideLineWnd *h = lines.add(false, display, origin);
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.windows(), (QList<CGuideLineWnd *>{v, h}));

    EXPECT_EQ(v->kind(), CGuideLineWnd::Vertical);
    // Half the width across, 640, and 40 down, with a height of 768 - 180 - 40 = 548, all shifted
    // by the origin.
    EXPECT_EQ(v->geometry(), QRect(10 + 640, 20 + 40, 20, 768 - 180 - 40));
    // Starts 65 from the left at half the height, 384, and reaches the right edge: 65 + 1215 =
    // 1280.
    EXPECT_EQ(h->geometry(), QRect(10 + 65, 20 + 384, 1280 - 65, 20));
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->windowFlags().testFlags(Qt::Tool | Qt::FramelessWindowHint));
    // The tolerance leaves room for an opacity kept in steps of 1/255, about 0.004.
    EXPECT_NEAR(v->windowOpacity(), 160.0 / 255.0, 0.01);

    // Tabs of 36 at the ends, a line from 9 to 11 between them, 5-pixel slants.
    const int L = h->width();
    const QRegion hm = h->mask();
    for (const QPoint p : {QPoint(1, 1), QPoint(35, 18), QPoint(L - 2, 1), QPoint(100, 9), QPoint(100, 10)})
        EXPECT_TRUE(hm.contains(p)) << p.x() << "," << p.y();
    // Rows 8 and 11 bound the line to rows 9 and 10. The points 45 from either end lie past the
    // tab and its slant, 36 + 5 = 41.
    for (const QPoint p : {QPoint(100, 8), QPoint(100, 11), QPoint(100, 2), QPoint(45, 3), QPoint(L - 45, 17)})
        EXPECT_FALSE(hm.contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(CGuideLineWnd::shape(CGuideLineWnd::Horizontal, h->size()).size(), 12);
    const QRegion vm = v->mask();
    EXPECT_TRUE(vm.contains(QPoint(10, 200)));
    EXPECT_FALSE(vm.contains(QPoint(2, 200)));
    EXPECT_TRUE(vm.contains(QPoint(2, v->height() - 2)));
    // The closing tab is at the left end of a horizontal line but at the bottom end of a vertical
    // one.
    EXPECT_EQ(h->closeArea(), QRect(0, 0, 36, 20));
    EXPECT_EQ(v->closeArea(), QRect(0, v->height() - 36, 20, 36));
}

TEST(GuideLines, MoveAcrossTheirDirectionAndCloseFromTheirTab)
{
    CGuideLines lines;
    CGuideLineWnd *v = lines.add(true, QSize(1280, 768), QPoint(0, 0));
    CGuideLineWnd *h = lines.add(false, QSize(1280, 768), QPoint(0, 0));
    const QPoint vAt = v->pos(), hAt = h->pos();

    // The pointer goes both ways on purpose: only the 37 across the line may count, the 55 along
    // it is dropped.
    drag(v, {10, 200}, {37, 55});
    EXPECT_EQ(v->pos(), vAt + QPoint(37, 0)) << "a vertical line moves left and right";
    drag(h, {600, 10}, {37, -55});
    EXPECT_EQ(h->pos(), hAt + QPoint(0, -55)) << "a horizontal line moves up and down";
    drag(h, {h->width() - 10, 5}, {-20, 30}); // the "移动" tab moves it too
    // Offsets add up from the start position: -55 from the first drag, then +30, gives -25.
    EXPECT_EQ(h->pos(), hAt + QPoint(0, -25));
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());

    // A press in the close tab closes the line at the release, wherever the pointer went.
    drag(h, {10, 10}, {0, 100});
    EXPECT_FALSE(h->isVisible());
    // The 100 pixels travelled after a press in the close tab must not move the line.
    EXPECT_EQ(h->pos(), hAt + QPoint(0, -25));
    drag(v, {10, 10}, {0, 0}); // the top tab of a vertical line moves it
    EXPECT_TRUE(v->isVisible());
    // The height is 548, so the press at 538 falls in the closing tab, which covers 512 to 547.
    drag(v, {10, v->height() - 10}, {0, 0});
    EXPECT_FALSE(v->isVisible());
}

TEST(GuideLines, CloseAllClosesAndLetsGo)
{
    CGuideLines lines;
    // A QPointer turns null when its object is destroyed, which lets the test tell a closed window
    // from a deleted one.
    QPointer<CGuideLineWnd> a = lines.add(true, QSize(1280, 768), QPoint(0, 0));
    QPointer<CGuideLineWnd> b = lines.add(false, QSize(1280, 768), QPoint(0, 0));
    b->close(); // already closed by its own tab
    lines.closeAll();
    EXPECT_EQ(lines.count(), 0);
    EXPECT_TRUE(lines.windows().isEmpty());
    // Closing hides the window at once, but the object has to live until the deferred delete is
    // delivered.
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isVisible()) << "closed at once";
    // No event loop runs here, so pending deleteLater calls are carried out only by sending this
    // event type explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);

    lines.add(true, QSize(1280, 768), QPoint(0, 0));
    lines.closeAll();
    lines.closeAll(); // nothing left to close
    EXPECT_EQ(lines.count(), 0);
    // Delivers the delete still pending for the last line, so that it does not linger into the
    // next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
