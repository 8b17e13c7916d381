// Page display window: page rectangles for the product's proportions, and the page list.
#include "outframewnd.h"
#include "pageviewwnd.h"
#include "workeditwnd.h"

#include <QImage>
#include <QTemporaryDir>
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
    const CPageViewWnd::Layout l = CPageViewWnd::computeLayout(c.client, c.width, c.height, c.facing);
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

TEST(PageViewWnd, BeforeAnyProductFollowsEightByTen)
{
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
    w.setProductSize(10, 8);
    w.setPageStyle(2);
    w.layOut();
    // Facing pages of a landscape product in 500 x 600: full width, h = 400.
    EXPECT_EQ(w.leftPageRect(), (PixRect{0, 100, 500, 500}));
    EXPECT_EQ(w.rightPageRect(), (PixRect{500, 100, 1000, 500}));
    EXPECT_EQ(w.marginBand(), 10);
    EXPECT_EQ(w.workEditWnd(CPageViewWnd::kLeftWndId)->geometry(), QRect(0, 100, 500, 400));
    EXPECT_EQ(w.workEditWnd(CPageViewWnd::kRightWndId)->geometry(), QRect(500, 100, 500, 400));
    EXPECT_EQ(w.outFrameWnd()->geometry(), QRect(0, 100, 500, 400));
    EXPECT_EQ(w.workEditWnd(1234), nullptr);
}

TEST(PageViewWnd, FacingPagesLoadTheShadingImagesStretchedToThePageHeight)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage left(12, 30, QImage::Format_RGB888);
    left.fill(Qt::gray);
    ASSERT_TRUE(left.save(dir.filePath("left.bmp")));
    QImage right(7, 30, QImage::Format_RGB888);
    right.fill(Qt::darkGray);
    ASSERT_TRUE(right.save(dir.filePath("right.bmp")));

    CPageViewWnd w;
    w.resize(1000, 600);
    w.setTemplateFolder(dir.path());
    w.setPageStyle(1);
    w.layOut();
    EXPECT_TRUE(w.leftShading().isNull()); // single pages need none

    w.setPageStyle(2);
    w.layOut();
    ASSERT_FALSE(w.leftShading().isNull());
    ASSERT_FALSE(w.rightShading().isNull());
    EXPECT_EQ(w.leftShading().size(), QSize(12, 600));
    EXPECT_EQ(w.rightShading().size(), QSize(7, 600));
}

} // namespace
