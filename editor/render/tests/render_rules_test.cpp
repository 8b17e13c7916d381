// Geometry rules of layer views: cover fit, zoom and turn steps, companion names, aspect.
#include "layerkinds.h"
#include "layerrules.h"

#include <gtest/gtest.h>

using namespace layerrules;

// One scale factor is applied to both sides until the photo covers the target, so one side matches
// and the other may overhang, with fractions dropped. For 400x300 over 200x200 the height becomes
// 200 and the width 200 * 4/3 = 266.67, giving 266.
TEST(RenderRules, CoverFitWithSinglePrecisionRatios)
{
    struct Case
    {
        QSize photo, target, fitted;
    };
    const Case cases[] = {
        {{400, 300}, {200, 200}, {266, 200}},
        // 4/3 in single precision lies just above 4/3, so 300 / rw is just below 225
        {{400, 300}, {300, 100}, {300, 224}},
        {{300, 400}, {200, 200}, {200, 266}},
        {{100, 100}, {100, 100}, {100, 100}},
        {{50, 25}, {200, 200}, {400, 200}}, // small photos are enlarged to cover
    };
    for (const Case &c : cases)
        EXPECT_EQ(coverFit(c.photo, c.target), c.fitted) << c.photo.width() << "x" << c.photo.height();
    // With a zero side there is no usable ratio, so the answer is an empty size that the caller
    // can test for.
    EXPECT_TRUE(coverFit({400, 300}, {0, 100}).isEmpty());
    EXPECT_TRUE(coverFit({0, 0}, {100, 100}).isEmpty());
}

TEST(RenderRules, ZoomStepsStopAtTheirLimits)
{
    float z = 1.0f;
    std::vector<float> up;
    for (int i = 0; i < 10; ++i) {
        const float next = zoomIn(z);
        // At its limit a step returns its argument unchanged, so exact float comparison is a valid
        // stop test. The ten rounds only bound the loop in case a limit is lost.
        if (next == z)
            break;
        up.push_back(z = next);
    }
    // This has to be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_EQ(up.size(), 5u);
    EXPECT_NEAR(up.back(), 2.0f, 1e-5);

    z = 1.0f;
    std::vector<float> down;
    for (int i = 0; i < 10; ++i) {
        const float next = zoomOut(z);
        if (next == z)
            break;
        down.push_back(z = next);
    }
    ASSERT_EQ(down.size(), 2u); // 0.8, then 0.6 because the stored 0.8 is above 0.8
    EXPECT_NEAR(down[0], 0.8f, 1e-5);
    EXPECT_NEAR(down[1], 0.6f, 1e-5);
    // Both sides are truncated: 266 * 1.2 = 319.2 gives 319. 200 * 1.2f stays at 240 because 1.2f
    // lies just above 1.2.
    EXPECT_EQ(zoomedSize({266, 200}, 1.2f), QSize(319, 240));
}

TEST(RenderRules, FourTurnsMakeACycle)
{
    int s = 0;
    std::vector<int> left;
    // State numbers do not follow the turning order: 1 is -90, 2 is 90 and 3 is 180, so left turns
    // run 0, 1, 3, 2, 0. A turn therefore cannot be done by adding one.
    for (int i = 0; i < 4; ++i)
        left.push_back(stateAngle(s = turnLeft(s)));
    EXPECT_EQ(left, (std::vector<int>{-90, 180, 90, 0}));
    std::vector<int> right;
    for (int i = 0; i < 4; ++i)
        right.push_back(stateAngle(s = turnRight(s)));
    EXPECT_EQ(right, (std::vector<int>{90, 180, -90, 0}));
    for (int start = 0; start < 4; ++start)
        EXPECT_EQ(turnRight(turnLeft(start)), start);

    EXPECT_EQ(stateFromAngle(0), 0);
    EXPECT_EQ(stateFromAngle(90), 2);
    EXPECT_EQ(stateFromAngle(-90), 1);
    EXPECT_EQ(stateFromAngle(180), 3);
    // Angles other than the four steps fall back to state 0; 270 is not folded to -90.
    EXPECT_EQ(stateFromAngle(45), 0);
    EXPECT_EQ(stateFromAngle(270), 0);
    EXPECT_TRUE(turnsWholeLayer(LAYER_PHOTO) && turnsWholeLayer(LAYER_STAMP) && turnsWholeLayer(LAYER_BLACKSTAMP));
    EXPECT_FALSE(turnsWholeLayer(LAYER_MASKPHOTO) || turnsWholeLayer(LAYER_ARTFRAME));
}

TEST(RenderRules, CompanionNames)
{
    struct Case
    {
        int kind;
        const char *picture, *overlay, *mask;
    };
    // An art frame name loses its last six characters before the suffix is added (rose_x.bmp
    // becomes rose + _p.png), while photo kinds lose only the four of the extension. Stamps are
    // their own overlay and have no mask.
    const Case cases[] = {
        {LAYER_ARTFRAME, "f/rose_p.png", "f/rose_p.png", "f/rose_m.bmp"},
        {LAYER_ARTFRAME, "f/rose_x.bmp", "f/rose_p.png", "f/rose_x.bmp"}, // not png: the picture is the mask
        {LAYER_MASKPHOTO, "m/heart.bmp", "m/heart_p.jpg", "m/heart_m.bmp"},
        {LAYER_PHOTO, "a/yjf-0.gif", "a/yjf-0_p.jpg", "a/yjf-0_m.bmp"},
        {LAYER_STAMP, "s/star.png", "s/star.png", ""},
        {LAYER_BLACKSTAMP, "s/black.png", "s/black.png", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(overlayPictureName(c.kind, QString::fromUtf8(c.picture)), QString::fromUtf8(c.overlay)) << c.picture;
        EXPECT_EQ(maskPictureName(c.kind, QString::fromUtf8(c.picture)), QString::fromUtf8(c.mask)) << c.picture;
    }
    EXPECT_TRUE(overlayPictureName(LAYER_MASKPHOTO, QString()).isEmpty());
    EXPECT_EQ(overlayPictureName(LAYER_ARTFRAME, QStringLiteral("ab")),
              QStringLiteral("_p.png")); // short names do not crash
}

TEST(RenderRules, PictureAspectAndNewPhotoBox)
{
    // The width is kept and the height follows the picture: 180 * 300 / 400 = 135. An empty
    // picture size leaves the box as it was.
    EXPECT_EQ(pictureAspect(QRect(10, 20, 180, 120), {400, 300}), QRect(10, 20, 180, 135));
    EXPECT_EQ(pictureAspect(QRect(10, 20, 180, 120), {0, 0}), QRect(10, 20, 180, 120));
    EXPECT_EQ(pictureAspect(QRect(0, 0, 100, 1), {3, 2}), QRect(0, 0, 100, 67)); // rounded
    // 300 template pixels at scale 0.5 = 150, then the photo's aspect
    EXPECT_EQ(newPhotoLayerBox({5, 6}, 0.5, 0.5, {400, 300}), QRect(5, 6, 150, 112));
    // The longer side takes the 150, here the height. The width is 112.5 and drops to 112, unlike
    // the rounding in pictureAspect.
    EXPECT_EQ(newPhotoLayerBox({5, 6}, 0.5, 0.5, {300, 400}), QRect(5, 6, 112, 150));
    EXPECT_EQ(newPhotoLayerBox({0, 0}, 0.5, 0.5, {0, 0}), QRect(0, 0, 150, 150));
}

TEST(RenderRules, BoundingRectAndDrawingConvention)
{
    EXPECT_EQ(boundingRect(QRect(10, 10, 100, 50), 0), QRect(10, 10, 100, 50));
    // The centre (50, 25) stays put while the sides swap to 50x100, so the corner moves to (50 -
    // 25, 25 - 50).
    EXPECT_EQ(boundingRect(QRect(0, 0, 100, 50), 90), QRect(25, -25, 50, 100));
    EXPECT_EQ(boundingRect(QRect(0, 0, 100, 50), 180), QRect(0, 0, 100, 50));
    const QRect r45 = boundingRect(QRect(0, 0, 100, 100), 45);
    EXPECT_EQ(r45.width(), 142);
    EXPECT_EQ(r45.center(), QRect(0, 0, 100, 100).center());

    // rotate, then translate to the integer half of the bounding size; the source's top-left is
    // (-w/2, -h/2), so its centre lands on the bounding centre
    const QTransform t = centredTransform({51, 101}, 90);
    const QRect src = sourceRect({100, 50});
    EXPECT_EQ(src, QRect(-50, -25, 100, 50));
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(25, 50));
    // clockwise on screen: the source's right end (x = +50) goes down
    const QPointF right = t.map(QPointF(50, 0));
    EXPECT_NEAR(right.x(), 25, 1e-9);
    EXPECT_NEAR(right.y(), 100, 1e-9);
    // The offset is added after centring: 25 + 3 and 25 - 4.
    EXPECT_EQ(centredTransform({50, 50}, 0, {3, -4}).map(QPointF(0, 0)), QPointF(28, 21));
}
