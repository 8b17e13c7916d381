// Per-pixel blend rules: divide by 256, mask value from the first byte, spread darkening.
#include "blend.h"
#include "render_fixtures.h"
#include "spreaddecor.h"

#include <gtest/gtest.h>

using namespace renderfix;

struct MixCase
{
    int mask, a, b, expected;
};

TEST(RenderPixels, MixByMaskDividesBy256)
{
    const MixCase cases[] = {
        {128, 200, 100, 149}, // (200*128 + 100*127) / 256
        {255, 200, 100, 200}, // full mask keeps the first image exactly
        {0, 200, 100, 100},   // empty mask takes the second exactly
        {254, 255, 255, 254}, // /256, not /255: a white blend loses one step
        {1, 0, 255, 253},
    };
    for (const MixCase &c : cases) {
        QImage dst = solid(3, 2, 0);
        blend::mix(dst, solid(3, 2, grey(c.a)), solid(3, 2, grey(c.b)), solid(3, 2, grey(c.mask)));
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(qRed(dst.pixel(1, 1)), c.expected);
        EXPECT_EQ(qGreen(dst.pixel(2, 0)), c.expected);
        EXPECT_EQ(qBlue(dst.pixel(0, 1)), c.expected);
        EXPECT_EQ(qAlpha(dst.pixel(0, 0)), 255);
    }
}

TEST(RenderPixels, MaskValueIsFirstByteAndChannelsStaySeparate)
{
    // the first byte of a 32-bit pixel in memory is blue; red and green of the mask are ignored
    QImage dst = solid(1, 1, 0);
    blend::mix(dst, solid(1, 1, qRgb(10, 20, 30)), solid(1, 1, qRgb(200, 210, 220)), solid(1, 1, qRgb(0, 0, 255)));
    EXPECT_EQ(dst.pixel(0, 0), qRgb(10, 20, 30));
    blend::mix(dst, solid(1, 1, qRgb(10, 20, 30)), solid(1, 1, qRgb(200, 210, 220)), solid(1, 1, qRgb(255, 255, 0)));
    EXPECT_EQ(dst.pixel(0, 0), qRgb(200, 210, 220));
}

TEST(RenderPixels, MixInPlaceAndOtherFormats)
{
    // dressing blends the content with itself as destination; RGB888 sources are accepted
    QImage content = solid(2, 2, grey(200));
    blend::mix(content, content, solid(2, 2, grey(100), QImage::Format_RGB888), solid(2, 2, grey(128)));
    EXPECT_EQ(qRed(content.pixel(1, 1)), 149);
}

TEST(RenderPixels, RingBlend)
{
    struct Case
    {
        int ring, expected;
    };
    // frame 200, photo 100: ring 0 takes the photo, otherwise (frame*m + photo*(255-m)) / 256
    for (const Case c : {Case{0, 100}, Case{255, 199}, Case{128, (200 * 128 + 100 * 127) >> 8}}) {
        QImage dst = solid(1, 1, 0);
        blend::ringMix(dst, solid(1, 1, grey(200)), solid(1, 1, grey(100)), solid(1, 1, grey(c.ring)));
        EXPECT_EQ(qRed(dst.pixel(0, 0)), c.expected) << c.ring;
    }
}

TEST(RenderPixels, NullOrSmallerImagesDoNothingOutsideTheirArea)
{
    QImage dst = solid(4, 4, grey(7));
    blend::mix(dst, QImage(), solid(4, 4, 0), solid(4, 4, 0));
    EXPECT_EQ(dst.pixel(0, 0), grey(7));
    blend::mix(dst, solid(2, 2, grey(9)), solid(4, 4, 0), solid(4, 4, grey(255)));
    EXPECT_EQ(dst.pixel(1, 1), grey(9));
    EXPECT_EQ(dst.pixel(3, 3), grey(7));
}

TEST(RenderPixels, DarkenAndShading)
{
    QImage img = solid(4, 1, grey(100));
    blend::darken(img, QRect(0, 0, 2, 1));
    EXPECT_EQ(qRed(img.pixel(0, 0)), 78); // 100 * 200 / 256
    EXPECT_EQ(qRed(img.pixel(2, 0)), 100);

    QImage shade(3, 1, QImage::Format_RGB32);
    shade.setPixel(0, 0, grey(255));
    shade.setPixel(1, 0, grey(0));
    shade.setPixel(2, 0, grey(128));
    QImage page = solid(4, 1, grey(200));
    blend::multiply(page, QRect(1, 0, 3, 1), shade);
    EXPECT_EQ(qRed(page.pixel(0, 0)), 200);
    EXPECT_EQ(qRed(page.pixel(1, 0)), 200);
    EXPECT_EQ(qRed(page.pixel(2, 0)), 0);
    EXPECT_EQ(qRed(page.pixel(3, 0)), 100);
}

TEST(RenderSpread, MarginBandsDarkenOnceOnTheOuterSide)
{
    const int W = 100, H = 80, d = 5;
    struct Probe
    {
        int x, y, left, right;
    }; // expected red for the left page and the right page
    const Probe probes[] = {
        {50, 2, 78, 78},                      // top band, full width
        {50, 77, 78, 78},                     // bottom band
        {50, 75, 78, 78},                     // first row of the bottom band (H - d)
        {50, 74, 100, 100}, {2, 40, 78, 100}, // outer side of the left page
        {97, 40, 100, 78},                    // outer side of the right page
        {2, 2, 78, 78},                       // corners are darkened once, not twice
        {97, 77, 78, 78},   {50, 40, 100, 100},
    };
    for (bool left : {true, false}) {
        // a spread page whose template has no "left.bmp"/"right.bmp": margins only
        QImage canvas = solid(W, H, grey(100));
        spreaddecor::decorate(canvas, d, left, QImage());
        for (const Probe &p : probes)
            EXPECT_EQ(qRed(canvas.pixel(p.x, p.y)), left ? p.left : p.right) << p.x << "," << p.y << " left " << left;
    }
    // a page lower than two bands: every row is in the top or the bottom band, each darkened once
    for (int h : {6, 9, 10, 3}) {
        QImage low = solid(20, h, grey(100));
        spreaddecor::decorate(low, d, true, QImage());
        EXPECT_EQ(count(low, low.rect(), grey(78)), 20 * h) << h;
    }
}

TEST(RenderSpread, GutterShadingOnTheInnerSide)
{
    QImage shading = solid(10, 80, grey(128));
    QImage leftPage = solid(100, 80, grey(100));
    spreaddecor::decorate(leftPage, 0, true, shading);
    EXPECT_EQ(qRed(leftPage.pixel(95, 40)), 50);
    EXPECT_EQ(qRed(leftPage.pixel(89, 40)), 100);
    EXPECT_EQ(qRed(leftPage.pixel(5, 40)), 100);

    QImage rightPage = solid(100, 80, grey(100));
    spreaddecor::decorate(rightPage, 0, false, shading);
    EXPECT_EQ(qRed(rightPage.pixel(5, 40)), 50);
    EXPECT_EQ(qRed(rightPage.pixel(10, 40)), 100);
}
