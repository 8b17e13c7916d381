// The placement box: where a press lands, turning, resizing and moving by the pointer, the box
// rebuilt at the end of a drag, and when a box lies off the page.
#include "placementbox.h"

#include <QLineF>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Readable failures; found by argument-dependent lookup, so in the types' own namespace.
static void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
static void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

namespace {

using Mode = CPlacementBox::Mode;

// 200 x 100 at (100, 100): corners (100, 100) (300, 100) (300, 200) (100, 200), centre (200, 150),
// knob (316, 150).
const QRect kBox(100, 100, 200, 100);

double lineAngle(const QPoint &a, const QPoint &b)
{
    return std::atan2(double(b.y() - a.y()), double(b.x() - a.x())) * 180.0 / M_PI;
}

double dist(const QPoint &a, const QPoint &b)
{
    return QLineF(a, b).length();
}

// Drags from p through the given points and ends the drag.
void drag(CPlacementBox &box, const QPoint &p, std::initializer_list<QPoint> steps)
{
    ASSERT_TRUE(box.hit(p));
    for (const QPoint &q : steps)
        box.dragStep(q);
    box.endDrag();
}

} // namespace

TEST(PlacementBox, BuiltFromRectangleAndAngle)
{
    const CPlacementBox box(kBox, 0);
    EXPECT_EQ(box.centre(), QPoint(200, 150));
    EXPECT_EQ(box.rect(), kBox);
    const auto &p = box.points();
    EXPECT_EQ(p[CPlacementBox::Corner0], QPoint(100, 100));
    EXPECT_EQ(p[CPlacementBox::Corner1], QPoint(300, 100));
    EXPECT_EQ(p[CPlacementBox::Corner2], QPoint(300, 200));
    EXPECT_EQ(p[CPlacementBox::Corner3], QPoint(100, 200));
    EXPECT_EQ(p[CPlacementBox::LeftMiddle], QPoint(100, 150));
    EXPECT_EQ(p[CPlacementBox::Knob], QPoint(316, 150));

    // odd sizes and boxes hanging over the left and top edges keep their rectangle
    for (const QRect &r : {QRect(10, 20, 31, 17), QRect(-10, -7, 4, 6), QRect(-11, -9, 5, 3)})
        EXPECT_EQ(CPlacementBox(r, 0).rect(), r) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();

    // positive angles turn clockwise on screen: a quarter turn brings corner 0 to the top right
    const CPlacementBox turned(kBox, 90);
    EXPECT_EQ(turned.points()[CPlacementBox::Corner0], QPoint(250, 50));
    EXPECT_EQ(turned.points()[CPlacementBox::Knob], QPoint(200, 266));
    EXPECT_EQ(turned.rect(), kBox); // the unrotated rectangle does not turn
}

TEST(PlacementBox, PressDecidesTheDragMode)
{
    struct Case
    {
        int angle;
        QPoint p;
        Mode mode;
        int corner;
    };
    const Case cases[] = {
        {0, {316, 150}, Mode::Rotating, -1}, // on the knob
        {0, {322, 155}, Mode::Rotating, -1}, // inside its circle of radius 8
        {0, {316, 159}, Mode::None, -1},     // 9 pixels below it
        {0, {97, 97}, Mode::Resizing, 0},    // outside the box, inside the square of corner 0
        {0, {303, 97}, Mode::Resizing, 1},
        {0, {303, 203}, Mode::Resizing, 2},
        {0, {97, 203}, Mode::Resizing, 3},
        {0, {102, 102}, Mode::Resizing, 0}, // inside the box: the square is tested first
        {0, {200, 150}, Mode::Moving, -1},
        {0, {110, 101}, Mode::Moving, -1},
        {0, {99, 150}, Mode::None, -1}, // just left of the box, between the squares
        {0, {200, 99}, Mode::None, -1},
        {0, {95, 95}, Mode::None, -1}, // one pixel beyond the square
        // turned a quarter: the knob lies below the centre, corner 0 at the top right
        {90, {200, 266}, Mode::Rotating, -1},
        {90, {316, 150}, Mode::None, -1},
        {90, {252, 48}, Mode::Resizing, 0},
        {90, {200, 80}, Mode::Moving, -1}, // inside the turned box, outside the unturned one
        {90, {120, 150}, Mode::None, -1},  // inside the unturned box, outside the turned one
        // turned by 45 degrees: a point near an edge of the diamond
        {45, {200, 150}, Mode::Moving, -1},
        {45, {200, 50}, Mode::None, -1},
    };
    for (const Case &c : cases) {
        CPlacementBox box(kBox, c.angle);
        EXPECT_EQ(box.hit(c.p), c.mode != Mode::None) << c.angle << " " << c.p.x() << "," << c.p.y();
        EXPECT_EQ(box.mode(), c.mode) << c.angle << " " << c.p.x() << "," << c.p.y();
        EXPECT_EQ(box.grabbedCorner(), c.corner) << c.angle << " " << c.p.x() << "," << c.p.y();
    }

    // in a box smaller than its squares the squares overlap and corner 0 wins over the inside
    CPlacementBox small(QRect(50, 50, 4, 4), 0);
    ASSERT_TRUE(small.hit({52, 52}));
    EXPECT_EQ(small.mode(), Mode::Resizing);
    EXPECT_EQ(small.grabbedCorner(), 0);
}

TEST(PlacementBox, TurningFollowsThePointerAroundTheCentre)
{
    struct Case
    {
        std::vector<QPoint> path; // press point, then the drag steps
        int angle;
    };
    const QPoint c(200, 150);
    const Case cases[] = {
        // clockwise on screen (right, then below the centre): a quarter turn clockwise
        {{{316, 150}, c + QPoint(50, 50), c + QPoint(0, 50)}, 90},
        // counter-clockwise (right, then above): a quarter turn back
        {{{316, 150}, c + QPoint(50, -50), c + QPoint(0, -50)}, -90},
        // across the ray to the right: one degree below it, then one above
        {{{316, 150}, c + QPoint(100, 2), c + QPoint(100, -2)}, -1},
        {{{316, 150}, c + QPoint(100, -2), c + QPoint(100, 2)}, 1},
        // half a turn in one step counts as counter-clockwise
        {{{316, 150}, c + QPoint(-100, 0)}, -180},
        // all the way round clockwise in quarter steps
        {{{316, 150}, c + QPoint(0, 80), c + QPoint(-80, 0), c + QPoint(0, -80), c + QPoint(80, 0)}, 360},
        // a pointer on the centre has no direction: no turn
        {{{316, 150}, c}, 0},
    };
    for (const Case &k : cases) {
        CPlacementBox box(kBox, 0);
        ASSERT_TRUE(box.hit(k.path[0]));
        ASSERT_EQ(box.mode(), Mode::Rotating);
        for (size_t i = 1; i < k.path.size(); ++i)
            box.dragStep(k.path[i]);
        EXPECT_EQ(box.angle(), k.angle) << k.path.back().x() << "," << k.path.back().y();
        box.endDrag();
        EXPECT_EQ(box.angle(), k.angle);
        EXPECT_EQ(box.centre(), c);
        EXPECT_EQ(box.rect(), kBox);
    }

    // after a quarter turn clockwise the knob points down and the next drag starts from there
    CPlacementBox box(kBox, 0);
    drag(box, {316, 150}, {c + QPoint(50, 50), c + QPoint(0, 60)});
    EXPECT_EQ(box.points()[CPlacementBox::Knob], QPoint(200, 266));
    EXPECT_EQ(box.points()[CPlacementBox::Corner0], QPoint(250, 50));
    ASSERT_TRUE(box.hit({200, 266}));
    EXPECT_EQ(box.mode(), Mode::Rotating);
}

TEST(PlacementBox, UniformResizeKeepsTheOppositeCornerAndTheAspect)
{
    struct Case
    {
        int angle, corner;
        QPoint to; // pointer movement from the grabbed corner
    };
    const Case cases[] = {
        {0, 2, {100, 50}},                      // along the diagonal: half as large again
        {0, 2, {100, 0}},                       // off the diagonal: only its projection counts
        {0, 2, {-80, -40}},                     // smaller
        {0, 0, {-50, -25}},                     // the top left corner, opposite corner 2
        {0, 1, {30, -60}},   {30, 2, {60, 70}}, // a turned box
        {-45, 3, {-40, 20}},
    };
    for (const Case &c : cases) {
        CPlacementBox box(kBox, c.angle);
        const auto before = box.points();
        const QPoint k = before[c.corner], o = before[(c.corner + 2) % 4];
        ASSERT_TRUE(box.hit(k));
        ASSERT_EQ(box.mode(), Mode::Resizing);
        box.dragStep(k + c.to);

        const auto &p = box.points();
        EXPECT_EQ(p[(c.corner + 2) % 4], o) << c.angle << " corner " << c.corner;
        // every corner moved along its line from the opposite corner by the same factor
        const double scale = dist(o, p[c.corner]) / dist(o, k);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(dist(o, p[i]), dist(o, before[i]) * scale, 2.0) << c.angle << " corner " << i;
        // the grabbed corner lies where the pointer is projected on the diagonal
        const QLineF diag(o, k);
        const QPointF u = (diag.p2() - diag.p1()) / diag.length();
        const QPointF t = QPointF(k + c.to) - diag.p1();
        EXPECT_NEAR(dist(o, p[c.corner]), t.x() * u.x() + t.y() * u.y(), 2.0);
        EXPECT_LE(dist(p[CPlacementBox::LeftMiddle], (p[0] + p[3]) / 2), 1.0);

        const QRect shown = box.currentRect();
        box.endDrag();
        EXPECT_EQ(box.angle(), c.angle);
        EXPECT_EQ(box.rect(), shown);
        EXPECT_NEAR(double(box.width()) / box.height(), 2.0, 0.03) << c.angle << " corner " << c.corner;
        EXPECT_NEAR(box.width(), 200 * scale, 1.5);
        // rebuilt from centre and size, the opposite corner stays within a pixel
        EXPECT_LE(dist(box.points()[(c.corner + 2) % 4], o), 2.0) << c.angle << " corner " << c.corner;
    }

    // the exact numbers of a drag along the diagonal of the unturned box
    CPlacementBox box(kBox, 0);
    drag(box, {300, 200}, {{400, 250}});
    EXPECT_EQ(box.rect(), QRect(100, 100, 300, 150));
    EXPECT_EQ(box.points()[CPlacementBox::Knob], QPoint(416, 175));

    // pressing a corner and moving it nowhere leaves the box as it was
    CPlacementBox still(QRect(37, 41, 173, 97), 0);
    const QPoint k = still.points()[CPlacementBox::Corner2];
    drag(still, k, {k});
    EXPECT_EQ(still.rect(), QRect(37, 41, 173, 97));
}

TEST(PlacementBox, FreeResizeKeepsTheAngleAndTheOppositeCorner)
{
    struct Case
    {
        int angle, corner;
        QPoint to;
    };
    const Case cases[] = {
        {0, 2, {50, -30}},  // wider and lower: not the same aspect
        {0, 0, {20, 40}},   // smaller from the top left
        {30, 2, {40, -10}}, // a turned box
        {30, 1, {-25, 35}}, {-60, 3, {15, 15}},
    };
    for (const Case &c : cases) {
        CPlacementBox box(kBox, c.angle);
        box.setFreeResize(true);
        const auto before = box.points();
        const QPoint k = before[c.corner], o = before[(c.corner + 2) % 4], q = k + c.to;
        ASSERT_TRUE(box.hit(k));
        box.dragStep(q);
        const auto &p = box.points();
        EXPECT_EQ(p[c.corner], q);
        EXPECT_EQ(p[(c.corner + 2) % 4], o);
        // still a rectangle at the old angle: sides 0-1 and 3-2 along the angle, 1-2 across it
        EXPECT_NEAR(lineAngle(p[0], p[1]), c.angle, 1.0) << c.angle << " corner " << c.corner;
        EXPECT_NEAR(lineAngle(p[3], p[2]), c.angle, 1.0) << c.angle << " corner " << c.corner;
        EXPECT_NEAR(lineAngle(p[1], p[2]), c.angle + 90, 1.0) << c.angle << " corner " << c.corner;

        const QLineF side01(p[0], p[1]), side12(p[1], p[2]);
        box.endDrag();
        EXPECT_EQ(box.angle(), c.angle);
        EXPECT_EQ(box.width(), qRound(side01.length()));
        EXPECT_EQ(box.height(), qRound(side12.length()));
        EXPECT_LE(dist(box.centre(), (o + q) / 2), 1.5);
        EXPECT_LE(dist(box.points()[c.corner], q), 2.0);
        EXPECT_LE(dist(box.points()[(c.corner + 2) % 4], o), 2.0);
    }

    // the unturned case in numbers: corner 2 to (350, 170), corner 0 stays
    CPlacementBox box(kBox, 0);
    box.setFreeResize(true);
    drag(box, {300, 200}, {{350, 170}});
    EXPECT_EQ(box.rect(), QRect(100, 100, 250, 70));
}

TEST(PlacementBox, MoveFollowsThePressPoint)
{
    CPlacementBox box(kBox, 30);
    const auto before = box.points();
    ASSERT_TRUE(box.hit({200, 150}));
    ASSERT_EQ(box.mode(), Mode::Moving);
    box.dragStep({210, 140});
    box.dragStep({230, 130}); // the shift is from the press point, not added up over the steps
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box.points()[i], before[i] + QPoint(30, -20)) << i;
    EXPECT_EQ(box.currentRect(), kBox.translated(30, -20));
    box.endDrag();
    EXPECT_EQ(box.centre(), QPoint(230, 130));
    EXPECT_EQ(box.rect(), kBox.translated(30, -20));
    EXPECT_EQ(box.angle(), 30);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box.points()[i], before[i] + QPoint(30, -20)) << i;

    // the next drag starts from where the box was left
    ASSERT_TRUE(box.hit({230, 130}));
    box.dragStep({229, 130});
    box.endDrag();
    EXPECT_EQ(box.rect(), kBox.translated(29, -20));
}

TEST(PlacementBox, PanReportsThePointerStepAndLeavesTheBox)
{
    CPlacementBox box(kBox, 0);
    box.setPanInsteadOfMove(true);
    ASSERT_TRUE(box.hit({300, 200})); // on a corner square: the pan overrides the resize
    box.forceMoving();
    EXPECT_EQ(box.mode(), Mode::Moving);
    const auto before = box.points();
    const QPoint steps[] = {{305, 198}, {305, 210}, {290, 210}};
    const QPoint pans[] = {{5, -2}, {0, 12}, {-15, 0}};
    for (int i = 0; i < 3; ++i) {
        box.dragStep(steps[i]);
        EXPECT_EQ(box.panStep(), pans[i]) << i;
        EXPECT_EQ(box.points(), before);
    }
    box.endDrag();
    EXPECT_EQ(box.rect(), kBox);
    EXPECT_EQ(box.points(), before);
}

TEST(PlacementBox, EndOfResizeRebuildsFromCentreAndSize)
{
    CPlacementBox box(kBox, 20);
    box.setFreeResize(true);
    const QPoint k = box.points()[CPlacementBox::Corner1];
    ASSERT_TRUE(box.hit(k));
    box.dragStep(k + QPoint(37, -11));
    const QRect shown = box.currentRect();
    box.endDrag();

    const QRect r = box.rect();
    EXPECT_EQ(r, shown);
    EXPECT_EQ(r.width(), box.width());
    EXPECT_EQ(r.height(), box.height());
    EXPECT_EQ(r.left(), int(std::floor(box.centre().x() - box.width() / 2.0 + 0.5)));
    EXPECT_EQ(r.top(), int(std::floor(box.centre().y() - box.height() / 2.0 + 0.5)));
    // the points are those of a fresh box of that rectangle and angle, knob 16 right of the right side
    const CPlacementBox fresh(r, 20);
    EXPECT_EQ(box.points(), fresh.points());
    const QPoint knob = fresh.points()[CPlacementBox::Knob];
    const QPoint rightMiddle = (fresh.points()[1] + fresh.points()[2]) / 2;
    EXPECT_NEAR(dist(knob, rightMiddle), 16.0, 1.5);
    // and the next press finds the rebuilt corners
    ASSERT_TRUE(box.hit(box.points()[CPlacementBox::Corner3]));
    EXPECT_EQ(box.grabbedCorner(), 3);
}

TEST(PlacementBox, FrameBoundsCoverSquaresAndKnob)
{
    for (int angle : {0, 37, 90, -135}) {
        const CPlacementBox box(kBox, angle);
        const QRect bounds = box.frameBounds();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(bounds.contains(box.cornerSquare(i))) << angle << " square " << i;
        const QPoint k = box.points()[CPlacementBox::Knob];
        EXPECT_TRUE(bounds.contains(QRect(k - QPoint(8, 8), k + QPoint(8, 8)))) << angle;
    }
}

TEST(PlacementBox, OffPageWhenAllCornersLieBeyondOneEdgeBand)
{
    const QSize page(800, 600);
    struct Case
    {
        QRect rect;
        int angle;
        bool off;
        const char *what;
    };
    const Case cases[] = {
        {{200, 200, 100, 100}, 0, false, "well inside"},
        {{-100, 200, 108, 100}, 0, true, "right side 8 pixels from the left edge"},
        {{-100, 200, 109, 100}, 0, false, "right side 9 pixels from the left edge"},
        {{-300, 200, 100, 100}, 0, true, "beyond the left edge"},
        {{792, 200, 100, 100}, 0, true, "within 8 pixels of the right edge"},
        {{791, 200, 100, 100}, 0, false, "one pixel further in"},
        {{200, -50, 100, 58}, 0, true, "top band"},
        {{200, 592, 100, 100}, 0, true, "bottom band"},
        {{-50, -50, 900, 55}, 0, true, "a strip across the whole top band"},
        {{-50, -50, 900, 700}, 0, false, "larger than the page all round"},
        {{-100, 200, 100, 100}, 45, false, "a turned box with one corner inside"},
        {{-115, 200, 100, 100}, 45, true, "the same a little further out"},
        // across the bottom right corner: two corners beyond the right band with y inside, two
        // beyond the bottom band with x inside; neither all x nor all y agree
        {{650, 590, 300, 20}, -45, false, "diagonally off the bottom right corner"},
        {{786, 586, 28, 28}, 45, false, "a diamond on the bottom right corner"},
        {{900, 700, 50, 50}, 0, true, "beyond the bottom right corner"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CPlacementBox(c.rect, c.angle).isOffPage(page), c.off) << c.what;

    // a box dragged to the left edge is off after the drag
    CPlacementBox box(QRect(100, 200, 100, 100), 0);
    drag(box, {150, 250}, {{-50, 250}});
    EXPECT_TRUE(box.isOffPage(page));
}
