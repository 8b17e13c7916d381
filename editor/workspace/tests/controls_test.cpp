// The picture button and the slim scroll bar under simulated mouse input.
#include "backcolorpage.h"
#include "librarypage.h"
#include "photopanel.h"
#include "picbutton.h"
#include "slimscrollbar.h"
#include "uiwait.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A mouse event with an explicit button state, sent to the widget that holds the pointer
// (the pressed widget keeps receiving events while the button is down).
void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons held)
{
    // The same point is given in widget coordinates and, through mapToGlobal, in screen
    // coordinates, so a handler that reads either one sees the same place. Points outside the
    // widget are allowed, which is how the tests drag off it.
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    // Qt names the button that caused a press or a release, but a move has no causing button. A
    // drag is therefore recognised only by the held buttons.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, local, global, button, held, Qt::NoModifier);
    // sendEvent delivers at once, so the handler has finished when mouse() returns and the event
    // can live on the stack.
    QCoreApplication::sendEvent(w, &e);
}
void press(QWidget *w, const QPoint &pos)
{
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}
void moveHeld(QWidget *w, const QPoint &pos)
{
    mouse(w, QEvent::MouseMove, pos, Qt::LeftButton);
}
void release(QWidget *w, const QPoint &pos)
{
    // The held state is empty here because Qt leaves the button just released out of buttons();
    // the event still names the left button as its cause.
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}
void click(QWidget *w, const QPoint &pos)
{
    press(w, pos);
    release(w, pos);
}

// Fixture with a red 55 x 40 button in a shown parent and a spy counting its command signal. The
// parent owns the button, and the members' order matters: the parent must exist before the button,
// and the button before the spy.
class PicButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent.resize(200, 100);
        m_button->setGeometry(10, 10, 55, 40);
        QPixmap normal(55, 40), other(55, 40);
        normal.fill(Qt::red);
        other.fill(Qt::green);
        m_button->setPictures(normal, other);
        m_parent.show();
    }
    int sent() const { return int(m_spy.count()); }

    QWidget m_parent;
    // 1214 is the id that comes back as the object name and as the signal's argument. The third
    // argument is 10, where the form without it reports a repeatDelay() of 500, so pumps of 40 ms
    // are long enough to notice an unwanted repeat.
    CPicButton *m_button = new CPicButton(1214, &m_parent, 10);
    QSignalSpy m_spy{m_button, &CPicButton::command};
};

TEST_F(PicButtonTest, SendsItsCommandOnlyWhenReleasedInside)
{
    EXPECT_EQ(m_button->objectName(), QStringLiteral("1214"));
    click(m_button, {20, 20});
    ASSERT_EQ(sent(), 1);
    EXPECT_EQ(m_spy.at(0).at(0).toInt(), 1214);

    // Dragged off before the release: nothing, and the border is raised again.
    for (const QPoint outside : {QPoint(-3, 20), QPoint(55, 20), QPoint(20, 40), QPoint(20, -1)}) {
        press(m_button, {20, 20});
        EXPECT_TRUE(m_button->isPressed());
        moveHeld(m_button, outside);
        release(m_button, outside);
        EXPECT_FALSE(m_button->isPressed());
    }
    EXPECT_EQ(sent(), 1);
}

TEST_F(PicButtonTest, ToggleButtonStaysLatched)
{
    click(m_button, {20, 20});
    EXPECT_FALSE(m_button->isLatched());
    // The pointer has not left since the click, so a plain button goes back to its hover look and
    // not to the normal one.
    EXPECT_EQ(m_button->look(), CPicButton::Look::Hover);

    m_button->setToggle(true);
    press(m_button, {20, 20});
    release(m_button, {80, 20}); // outside: not latched
    EXPECT_FALSE(m_button->isLatched());
    click(m_button, {20, 20});
    EXPECT_TRUE(m_button->isLatched());
    // Without a leave event the button would still count as hovered; sending one lets the look
    // show the latch alone.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_button, &leave);
    EXPECT_EQ(m_button->look(), CPicButton::Look::Latched);
    click(m_button, {20, 20}); // a second click leaves it latched and sends again
    EXPECT_TRUE(m_button->isLatched());
    // Three commands: the plain click, the click that latches and the click on the latched button.
    // The release outside adds none.
    EXPECT_EQ(sent(), 3);
    m_button->setLatched(false);
    QCoreApplication::sendEvent(m_button, &leave);
    EXPECT_EQ(m_button->look(), CPicButton::Look::Normal);
}

TEST_F(PicButtonTest, AutoRepeatSendsWhileHeld)
{
    EXPECT_EQ(CPicButton(1, nullptr).repeatDelay(), 500);
    // Without auto-repeat holding sends nothing until the release.
    press(m_button, {20, 20});
    uiwait::passTimersDueWithin(40);
    EXPECT_EQ(sent(), 0);
    release(m_button, {20, 20});
    EXPECT_EQ(sent(), 1);

    m_button->setAutoRepeat(true);
    press(m_button, {20, 20});
    EXPECT_EQ(sent(), 1);
    ASSERT_TRUE(uiwait::waitFor([&] { return sent() >= 4; }, 5000));
    release(m_button, {20, 20});
    const int afterRelease = sent();
    uiwait::passTimersDueWithin(40);
    EXPECT_EQ(sent(), afterRelease);

    // Held but dragged off, it stops repeating and sends nothing at the release.
    press(m_button, {20, 20});
    moveHeld(m_button, {100, 20});
    uiwait::passTimersDueWithin(40);
    release(m_button, {100, 20});
    EXPECT_EQ(sent(), afterRelease);
}

TEST_F(PicButtonTest, DisabledButtonSendsNothingAndLooksGreyed)
{
    const QImage enabled = m_button->grab().toImage();
    m_button->setAutoRepeat(true);
    m_button->setEnabled(false);
    click(m_button, {20, 20});
    EXPECT_EQ(sent(), 0);
    EXPECT_EQ(m_button->look(), CPicButton::Look::Normal);
    const QImage disabled = m_button->grab().toImage();
    const QRgb centre = disabled.pixel(27, 20);
    EXPECT_EQ(qRed(centre), qGreen(centre)) << "the red picture is drawn grey";
    EXPECT_NE(disabled.pixel(27, 20), enabled.pixel(27, 20));

    // Disabled while held: the repeat stops and the release sends nothing.
    m_button->setEnabled(true);
    press(m_button, {20, 20});
    m_button->setEnabled(false);
    uiwait::passTimersDueWithin(40);
    release(m_button, {20, 20});
    EXPECT_EQ(sent(), 0);
    m_button->setEnabled(true);
    EXPECT_FALSE(m_button->isPressed()) << "not left held down";
    EXPECT_EQ(m_button->look(), CPicButton::Look::Normal);
}

class SlimScrollBarTest : public ::testing::Test
{
protected:
    // 240 pixels high: a track of 200 between the arrows.
    void make(int firstMs = 500, int repeatMs = 100)
    {
        // The bar is made here and not in SetUp because the tests need different repeat times. The
        // spy needs an existing bar to connect to, hence the pointer that is filled in afterwards.
        m_bar = new CSlimScrollBar(&m_parent, firstMs, repeatMs);
        m_bar->setGeometry(0, 0, 12, 240);
        m_spy = std::make_unique<QSignalSpy>(m_bar, &CSlimScrollBar::scrolled);
        m_parent.show();
    }
    int notified() const { return int(m_spy->count()); }
    // Heights within the arrows: with 20 pixels for each arrow, the upper one covers 0 to 19 and
    // the lower one 220 to 239.
    static constexpr int kDown = 230;
    static constexpr int kUp = 5;

    QWidget m_parent;
    CSlimScrollBar *m_bar = nullptr;
    std::unique_ptr<QSignalSpy> m_spy;
};

TEST_F(SlimScrollBarTest, ThumbGeometry)
{
    make();
    struct Case
    {
        int page, range, position;
        int top, length;
    };
    // The numbers fit length = 200 x page / (range + page) and top = 20 + (200 - length) x
    // position / range. Page 2, range 8, position 4 gives 200 x 2 / 10 = 40 and 20 + 160 x 4 / 8 =
    // 100. With page 1 and range 100 the length would be under 2, so 10 is used and the travel
    // becomes 190.
    const Case cases[] = {
        {2, 8, 0, 20, 40},   {2, 8, 4, 100, 40},    {2, 8, 8, 180, 40},
        {1, 100, 0, 20, 10}, {1, 100, 50, 115, 10}, {1, 100, 100, 210, 10}, // never under 10
        {0, 5, 5, 210, 10},  {2, 0, 0, 20, 200},    {0, 0, 0, 20, 200},     // range 0 fills the track
        {2, -4, 0, 20, 200},
    };
    for (const Case &c : cases) {
        m_bar->setPage(c.page);
        m_bar->setRange(c.range);
        m_bar->setPosition(c.position);
        EXPECT_EQ(m_bar->thumbRect(), QRect(0, c.top, 12, c.length)) << c.page << " " << c.range << " " << c.position;
    }

    // A narrower range pulls the position back into it.
    m_bar->setRange(8);
    m_bar->setPosition(8);
    m_bar->setRange(3);
    EXPECT_EQ(m_bar->position(), 3);
    m_bar->setPosition(-2);
    EXPECT_EQ(m_bar->position(), 0);
    EXPECT_EQ(notified(), 0) << "the owner's own changes are not announced";
}

TEST_F(SlimScrollBarTest, RangeZeroIgnoresPresses)
{
    make(5, 5);
    m_bar->setPage(2);
    m_bar->setRange(0);
    for (const int y : {kUp, 100, kDown}) {
        press(m_bar, {6, y});
        moveHeld(m_bar, {6, y + 50});
        uiwait::passTimersDueWithin(20);
        release(m_bar, {6, y + 50});
    }
    EXPECT_EQ(m_bar->position(), 0);
    EXPECT_FALSE(m_bar->isDragging());
    EXPECT_EQ(notified(), 0);
}

TEST_F(SlimScrollBarTest, HeldArrowRepeatsAfterAPauseAndStopsAtTheRange)
{
    EXPECT_EQ(CSlimScrollBar::kFirstRepeatMs, 500);
    EXPECT_EQ(CSlimScrollBar::kRepeatMs, 100);
    make(200, 5);
    m_bar->setRange(5);
    press(m_bar, {6, kDown});
    EXPECT_EQ(m_bar->position(), 1) << "one step at once";
    EXPECT_EQ(notified(), 1);
    uiwait::passTimersDueWithin(60); // well inside the first pause, many repeat intervals
    EXPECT_EQ(m_bar->position(), 1);
    ASSERT_TRUE(uiwait::waitFor([&] { return m_bar->position() == 5; }, 5000));
    uiwait::passTimersDueWithin(40);
    EXPECT_EQ(m_bar->position(), 5);
    EXPECT_EQ(notified(), 5) << "no notification once at the range";
    release(m_bar, {6, kDown});

    press(m_bar, {6, kUp});
    release(m_bar, {6, kUp});
    EXPECT_EQ(m_bar->position(), 4);
    uiwait::passTimersDueWithin(250); // released: no repeat
    EXPECT_EQ(m_bar->position(), 4);
}

TEST_F(SlimScrollBarTest, TrackClickMovesByAPage)
{
    make();
    m_bar->setPage(3);
    m_bar->setRange(10);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        click(m_bar, {6, 215}); // below the thumb, above the down arrow
        seen.push_back(m_bar->position());
    }
    // The last step is cut from 12 to the range of 10. Before it, at position 9, the thumb is
    // about 46 long and ends near 204, so y = 215 is still below it.
    EXPECT_EQ(seen, (std::vector<int>{3, 6, 9, 10}));
    click(m_bar, {6, 25}); // above the thumb
    EXPECT_EQ(m_bar->position(), 7);
    EXPECT_EQ(notified(), 5);
}

TEST_F(SlimScrollBarTest, DraggedThumbMovesThePosition)
{
    make();
    m_bar->setPage(2);
    m_bar->setRange(8); // thumb 40 long, 160 pixels to travel
    // The thumb covers 20 to 59, so it is gripped 10 pixels below its top, and that offset is
    // kept: the pointer at 110 puts the top at 100, and (100 - 20) x 8 / 160 is position 4.
    press(m_bar, {6, 30});
    EXPECT_TRUE(m_bar->isDragging());
    moveHeld(m_bar, {6, 110}); // thumb top 100
    EXPECT_EQ(m_bar->thumbRect().top(), 100);
    EXPECT_EQ(m_bar->position(), 4);
    moveHeld(m_bar, {6, 1000});
    EXPECT_EQ(m_bar->thumbRect().top(), 180);
    EXPECT_EQ(m_bar->position(), 8);
    moveHeld(m_bar, {6, 2}); // over the up arrow: stops at the top of the track
    EXPECT_EQ(m_bar->thumbRect().top(), 20);
    EXPECT_EQ(m_bar->position(), 0);
    EXPECT_EQ(notified(), 3);
    release(m_bar, {6, 2});
    EXPECT_FALSE(m_bar->isDragging());
    EXPECT_EQ(notified(), 4) << "one more after the drag";
}

} // namespace

// Every caption of the photo panel and the library pages fits inside its button's border with the
// font it is drawn in ("追加自设计版图" on its 52-pixel button was clipped), and stays legible.
TEST(Captions, EveryCaptionFitsItsButton)
{
    QWidget window;
    window.resize(900, 130);
    auto *panel = new CPhotoPanel(&window);
    panel->setGeometry(0, 0, 900, 130);
    auto *colours = new CBackColorPage(&window);
    colours->setGeometry(0, 0, 900, 130);
    auto *masks = new CLibraryPage(LibraryKind::Mask, &window);
    masks->setGeometry(0, 0, 900, 130);
    int seen = 0;
    for (QWidget *page :
         {static_cast<QWidget *>(panel), static_cast<QWidget *>(colours), static_cast<QWidget *>(masks)}) {
        for (const CPicButton *b : page->findChildren<CPicButton *>()) {
            if (b->caption().isEmpty() && b->secondCaption().isEmpty())
                continue;
            ++seen;
            SCOPED_TRACE((b->caption() + u'|' + b->secondCaption()).toStdString());
            const QFont font = b->drawnCaptionFont();
            const QFontMetrics m(font);
            const QRect area = b->captionArea();
            EXPECT_LE(m.horizontalAdvance(b->caption()), area.width());
            EXPECT_LE(m.horizontalAdvance(b->secondCaption()), area.width());
            EXPECT_LE(m.height() * (b->secondCaption().isEmpty() ? 1 : 2), area.height());
            EXPECT_GE(font.pixelSize(), 9);
        }
    }
    EXPECT_EQ(seen, 8); // the panel's three, the colour page's five
}
