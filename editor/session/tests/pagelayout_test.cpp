// The page rectangles and margin band of the page display area, for a client size and the
// product's proportions, without a window.
#include "pagelayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase
{
    const char *name;
    QSize client;
    float width, height;
    bool facing;
    PixRect left, right;
    int margin;
};

class PageLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(PageLayoutTest, RectanglesAndMarginBand)
{
    const LayoutCase &c = GetParam();
    const PageLayout l = PageLayout::compute(c.client, c.width, c.height, c.facing);
    EXPECT_EQ(l.left, c.left);
    EXPECT_EQ(l.right, c.right);
    EXPECT_EQ(l.marginBand, c.margin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageLayoutTest,
    ::testing::Values(
        // Wide space, single page centred; margin = 480 / 8 * 0.2.
        LayoutCase{"wide_single", {1000, 600}, 8, 10, false, {260, 0, 740, 600}, {740, 0, 1220, 600}, 12},
        // Facing pages: the left page ends at the middle.
        LayoutCase{"wide_facing", {1000, 600}, 8, 10, true, {20, 0, 500, 600}, {500, 0, 980, 600}, 12},
        // Tall space: full width, centred vertically.
        LayoutCase{"tall_single", {400, 800}, 8, 10, false, {0, 150, 400, 650}, {400, 150, 800, 650}, 10},
        // Exactly the page's proportions: the first rule (at most) applies.
        LayoutCase{"exact", {800, 1000}, 8, 10, false, {0, 0, 800, 1000}, {800, 0, 1600, 1000}, 20},
        // Odd widths truncate toward zero (facing: 1001 / 2 = 500).
        LayoutCase{"odd_facing", {1001, 600}, 8, 10, true, {20, 0, 500, 600}, {500, 0, 980, 600}, 12},
        // Sizes worked out in float as the product's proportions are: 540 x 5 / 5.4 is 500
        // (double arithmetic gives 499), 332 / 8.3 x 0.2 is 8 (double gives 7).
        LayoutCase{"float_width", {1000, 540}, 5, 5.4f, false, {250, 0, 750, 540}, {750, 0, 1250, 540}, 20},
        LayoutCase{"float_margin", {332, 800}, 8.3f, 10, false, {0, 200, 332, 600}, {332, 200, 664, 600}, 8},
        // A product link without a size gives no page area instead of a division by zero.
        LayoutCase{"no_size", {1000, 600}, 0, 0, false, {}, {}, 0},
        // An absurd size keeps the page inside the space.
        LayoutCase{"huge_size", {1000, 600}, 3e38f, 3e38f, false, {200, 0, 800, 600}, {800, 0, 1400, 600}, 0}),
    [](const ::testing::TestParamInfo<LayoutCase> &i) { return std::string(i.param.name); });

} // namespace
