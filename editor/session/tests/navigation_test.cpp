// Moving between pages for single and facing pages, the position that shows a page, and the page
// number labels of the navigation bar.
#include "pagenavigation.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Position = PageNavigation::Position;
using Move = std::function<std::optional<Position>(const Position &, int, bool)>;

// Held as std::function values so that a table row can carry a move as data. This works because
// the four moves share one signature, including the parameters that some of them ignore.
const Move kFirst = PageNavigation::first;
const Move kPrevious = PageNavigation::previous;
const Move kNext = PageNavigation::next;
const Move kLast = PageNavigation::last;

// Applies `move` until it changes nothing, collecting every position reached.
std::vector<Position> walk(Position from, const Move &move, int count, bool facing)
{
    // The starting position is not recorded, so a move that has nothing to do yields an empty
    // list.
    std::vector<Position> seen;
    while (auto to = move(from, count, facing)) {
        seen.push_back(*to);
        from = *to;
        // Stops after 51 positions, so a move that never returns nothing fails the comparison
        // instead of hanging the test.
        if (seen.size() > 50)
            break;
    }
    return seen;
}

// Writes each position as current/mode, so the pairs 2-3 and 4-5 read "2/2 4/2 " in a failure
// message.
std::string describe(const std::vector<Position> &ps)
{
    std::string s;
    for (const Position &p : ps)
        s += std::to_string(p.current) + "/" + std::to_string(p.mode) + " ";
    return s;
}

// Both starts are on page 1, and only the mode tells them apart.
TEST(PageNavigation, StartsOnTheCover)
{
    EXPECT_EQ(PageNavigation::start(true), (Position{1, PageNavigation::RightOnly}));
    EXPECT_EQ(PageNavigation::start(false), (Position{1, PageNavigation::LeftOnly}));
}

// Each row repeats one move from `from` and compares the whole path, so a wrong mode halfway fails
// as well as a wrong page. First and last reach their goal in one step, and the second call
// returns nothing, which ends the walk.
TEST(PageNavigation, WalksThroughEveryPage)
{
    struct Case
    {
        const char *name;
        int count;
        bool facing;
        Position from;
        Move move;
        std::vector<Position> expected;
    };
    // Positions are written {current, mode}, with mode 0 for the left half alone, 1 for the right
    // half alone and 2 for a pair. In the first row, 8 is not below 10 - 2, so next() leaves the
    // pairs and goes to {10, 0}.
    const Case cases[] = {
        // The pairs 2-3 .. 8-9, then the back cover alone, and back again.
        {"10 facing, next", 10, true, {1, 1}, kNext, {{2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 0}}},
        {"10 facing, previous", 10, true, {10, 0}, kPrevious, {{8, 2}, {6, 2}, {4, 2}, {2, 2}, {1, 1}}},
        // With an odd count the last pair holds the back cover, which is then shown alone.
        {"11 facing, next", 11, true, {1, 1}, kNext, {{2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {11, 0}}},
        {"11 facing, previous", 11, true, {11, 0}, kPrevious, {{9, 2}, {7, 2}, {5, 2}, {3, 2}, {1, 1}}},
        {"2 facing, next", 2, true, {1, 1}, kNext, {{2, 0}}},
        {"3 facing, next", 3, true, {1, 1}, kNext, {{3, 0}}},
        {"4 single, next", 4, false, {1, 0}, kNext, {{2, 0}, {3, 0}, {4, 0}}},
        {"4 single, previous", 4, false, {4, 0}, kPrevious, {{3, 0}, {2, 0}, {1, 0}}},
        {"10 facing, first", 10, true, {6, 2}, kFirst, {{1, 1}}},
        {"10 single, first", 10, false, {6, 0}, kFirst, {{1, 0}}},
        {"10 facing, last", 10, true, {6, 2}, kLast, {{10, 0}}},
        {"10 facing, last from the cover", 10, true, {1, 1}, kLast, {{10, 0}}},
        // Nothing to do at the ends, and with a single page nothing at all.
        {"10 facing, first on the cover", 10, true, {1, 1}, kFirst, {}},
        {"10 facing, previous on the cover", 10, true, {1, 1}, kPrevious, {}},
        {"10 facing, next on the back cover", 10, true, {10, 0}, kNext, {}},
        {"10 facing, last on the back cover", 10, true, {10, 0}, kLast, {}},
        {"1 single, first", 1, false, {1, 0}, kFirst, {}},
        {"1 single, previous", 1, false, {1, 0}, kPrevious, {}},
        {"1 single, next", 1, false, {1, 0}, kNext, {}},
        {"1 single, last", 1, false, {1, 0}, kLast, {}},
    };
    for (const Case &c : cases) {
        const auto got = walk(c.from, c.move, c.count, c.facing);
        EXPECT_EQ(got, c.expected) << c.name << ": " << describe(got);
    }
}

// Checks showing(), which has no earlier position to start from and must find the pair from the
// page number.
TEST(PageNavigation, PositionShowingAPage)
{
    struct Case
    {
        int page, count;
        bool facing;
        Position expected;
    };
    // Pages 2 and 3 both give {2, 2}, since an odd inner page is rounded down to its even partner.
    // Page 10 is the back cover of 10 pages but the left half of a pair in 11. Page 1 of 1 counts
    // as the cover, and the out-of-range pages 0 and 12 are clamped to the first and last page.
    const Case cases[] = {
        {1, 10, true, {1, 1}}, {2, 10, true, {2, 2}},   {3, 10, true, {2, 2}},    {5, 10, true, {4, 2}},
        {9, 10, true, {8, 2}}, {10, 10, true, {10, 0}}, {10, 11, true, {10, 2}},  {11, 11, true, {11, 0}},
        {1, 1, true, {1, 1}},  {5, 10, false, {5, 0}},  {1, 10, false, {1, 0}},   {10, 10, false, {10, 0}},
        {0, 10, true, {1, 1}}, {12, 10, true, {10, 0}}, {12, 10, false, {10, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageNavigation::showing(c.page, c.count, c.facing), c.expected)
            << "page " << c.page << " of " << c.count << (c.facing ? " facing" : " single");
}

// Checks the starting labels, then the labels after a move to a given page.
TEST(PageNavigation, NumberingLabels)
{
    using L = PageNavigation::Labels;
    // The fields are left, middle and right text, then left, middle and right visibility. The
    // texts are the same for both kinds of pages; only the visibility flags are swapped.
    const L facingStart{QStringLiteral("封面"), QStringLiteral("封底"), QStringLiteral("封底"), true, false, true};
    const L singleStart{QStringLiteral("封面"), QStringLiteral("封底"), QStringLiteral("封底"), false, true, false};
    EXPECT_EQ(PageNavigation::startLabels(true), facingStart);
    EXPECT_EQ(PageNavigation::startLabels(false), singleStart);

    struct Case
    {
        int current, count;
        bool facing;
        L expected;
    };
    // Equality covers hidden labels too, so their texts are spelled out. With facing pages the
    // middle text keeps its starting value, and with single pages the left one does. The hidden
    // right label is simply current + 1, which is why page 10 of 10 expects 11 there.
    const Case cases[] = {
        // The cover alone on the right, the back cover alone on the left.
        {1, 10, true, {QStringLiteral("封面"), QStringLiteral("封底"), QStringLiteral("封面"), false, false, true}},
        {10, 10, true, {QStringLiteral("封底"), QStringLiteral("封底"), QStringLiteral("封底"), true, false, false}},
        {4, 10, true, {QStringLiteral("第4页"), QStringLiteral("封底"), QStringLiteral("第5页"), true, false, true}},
        {10, 11, true, {QStringLiteral("第10页"), QStringLiteral("封底"), QStringLiteral("第11页"), true, false, true}},
        // Single pages: the cover is numbered too, and the hidden right label follows.
        {1, 10, false, {QStringLiteral("封面"), QStringLiteral("第1页"), QStringLiteral("第2页"), false, true, false}},
        {1, 1, false, {QStringLiteral("封面"), QStringLiteral("第1页"), QStringLiteral("第2页"), false, true, false}},
        {10,
         10,
         false,
         {QStringLiteral("封面"), QStringLiteral("第10页"), QStringLiteral("第11页"), false, true, false}},
    };
    for (const Case &c : cases) {
        // Built anew for every row, so no text or flag carries over from the row before, and
        // whatever labels() leaves alone has a known value.
        const L before = PageNavigation::startLabels(c.facing);
        EXPECT_EQ(PageNavigation::labels(before, c.current, c.count, c.facing), c.expected)
            << c.current << " of " << c.count << (c.facing ? " facing" : " single");
    }
}

} // namespace
