// Border frame tiles of framed photo layers: folder, edge tiling, corner rule, ring mask.
#include "borderframe.h"
#include "render_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace renderfix;

namespace {
const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0), kWhite = qRgb(255, 255, 255);

// An edge tile 4 wide and 10 high whose outer column (x = 0) is blue, the rest red.
QImage markedEdge()
{
    QImage t = solid(4, 10, kRed);
    for (int y = 0; y < 10; ++y)
        t.setPixel(0, y, kBlue);
    return t;
}
} // namespace

TEST(RenderFrame, TileFolderJoinsAndReducesDoubledSeparators)
{
    EXPECT_EQ(BorderFrame::tileFolder(QStringLiteral("lib/artframe/"), QStringLiteral("f1")),
              QStringLiteral("lib/artframe/f1/"));
    EXPECT_EQ(BorderFrame::tileFolder(QStringLiteral("lib\\artframe\\\\"), QStringLiteral("f1")),
              QStringLiteral("lib/artframe/f1/"));
}

TEST(RenderFrame, EdgeTilesRunAlongAllFourEdgesTurnedClockwise)
{
    QImage img = solid(40, 30, kWhite);
    BorderFrame::tileEdges(img, markedEdge(), QSize(4, 10));
    // the tile's marked column stays on the outside of every edge
    EXPECT_EQ(img.pixel(0, 15), kBlue); // left edge
    EXPECT_EQ(img.pixel(1, 15), kRed);
    EXPECT_EQ(img.pixel(20, 0), kBlue); // top edge: turned 90 degrees
    EXPECT_EQ(img.pixel(20, 1), kRed);
    EXPECT_EQ(img.pixel(39, 15), kBlue); // right edge at x = W - ew, turned 180
    EXPECT_EQ(img.pixel(36, 15), kRed);
    EXPECT_EQ(img.pixel(20, 29), kBlue); // bottom edge at y = H - ew, turned 270
    EXPECT_EQ(img.pixel(20, 26), kRed);
    EXPECT_EQ(img.pixel(4, 15), kWhite);
    EXPECT_EQ(img.pixel(20, 4), kWhite);
    EXPECT_EQ(img.pixel(35, 15), kWhite);
    EXPECT_EQ(img.pixel(20, 25), kWhite);
    // tiles repeat to the far end (H / eh + 1 tiles)
    EXPECT_EQ(img.pixel(2, 25), kRed);
    EXPECT_EQ(img.pixel(39, 25), kBlue);
    EXPECT_EQ(img.pixel(2, 29), kBlue); // the bottom edge is drawn over the left one
}

TEST(RenderFrame, ZeroLengthTilesAreNotTiled)
{
    QImage img = solid(40, 30, kWhite);
    BorderFrame::tileEdges(img, markedEdge(), QSize(4, 0));
    BorderFrame::tileEdges(img, markedEdge(), QSize(0, 10));
    BorderFrame::tileEdges(img, QImage(), QSize(4, 10));
    EXPECT_EQ(count(img, img.rect(), kWhite), 40 * 30);

    BorderFrame f;
    f.setTiles(QImage(), markedEdge(), QImage(), QImage(), QImage(), 0.01, 0.01); // scaled to 0 x 0
    EXPECT_EQ(count(f.frameImage({40, 30}), QRect(0, 0, 40, 30), kWhite), 40 * 30);
}

TEST(RenderFrame, CornerRuleDrawsTwoExtraRows)
{
    QImage img = solid(40, 30, kWhite);
    BorderFrame::drawCorners(img, solid(6, 5, kGreen), QSize(6, 5)); // each draw is 6 x 7
    EXPECT_EQ(img.pixel(5, 6), kGreen);                              // top-left (0, 0), 7 rows
    EXPECT_EQ(img.pixel(5, 7), kWhite);
    EXPECT_EQ(img.pixel(6, 3), kWhite);
    EXPECT_EQ(img.pixel(34, 0), kGreen); // top-right at (W - cw, 0)
    EXPECT_EQ(img.pixel(33, 3), kWhite);
    EXPECT_EQ(img.pixel(34, 23), kGreen); // bottom-right at (W - cw, H - ch - 2)
    EXPECT_EQ(img.pixel(34, 22), kWhite);
    EXPECT_EQ(img.pixel(39, 29), kGreen);
    EXPECT_EQ(img.pixel(0, 23), kGreen); // bottom-left at (0, H - ch - 2)
    EXPECT_EQ(count(img, img.rect(), kGreen), 4 * 6 * 7);

    // the tile is turned clockwise before each later corner: a tile marked at its top-left
    // pixel shows the mark at each corner's outer corner
    QImage tile = solid(6, 7, kGreen);
    tile.setPixel(0, 0, kBlue);
    QImage marked = solid(40, 30, kWhite);
    BorderFrame::drawCorners(marked, tile, QSize(6, 5));
    // (turned tiles are stretched back to cw x (ch + 2), so the mark is smoothed)
    for (const QPoint &p : {QPoint(0, 0), QPoint(39, 0), QPoint(39, 29), QPoint(0, 29)})
        EXPECT_GT(qBlue(marked.pixel(p)), 2 * qGreen(marked.pixel(p))) << p.x() << "," << p.y();
    EXPECT_EQ(marked.pixel(3, 3), kGreen);
}

TEST(RenderFrame, RingMaskThicknessFollowsEachScale)
{
    BorderFrame f;
    f.setTiles(QImage(), markedEdge(), QImage(), QImage(), QImage(), 2.0, 1.0);
    EXPECT_EQ(f.thicknessX(), 8); // edge width 4 x scale x
    EXPECT_EQ(f.thicknessY(), 4); // edge width 4 x scale y
    const QImage ring = f.ringMask({40, 30});
    EXPECT_EQ(ring.pixel(7, 15), kWhite);
    EXPECT_EQ(ring.pixel(8, 15), qRgb(0, 0, 0));
    EXPECT_EQ(ring.pixel(31, 15), qRgb(0, 0, 0));
    EXPECT_EQ(ring.pixel(32, 15), kWhite);
    EXPECT_EQ(ring.pixel(20, 3), kWhite);
    EXPECT_EQ(ring.pixel(20, 4), qRgb(0, 0, 0));
    EXPECT_EQ(ring.pixel(20, 25), qRgb(0, 0, 0));
    EXPECT_EQ(ring.pixel(20, 26), kWhite);
    // a layer narrower or lower than twice the frame has no interior: all frame, no photo
    for (const QSize &small : {QSize(12, 20), QSize(30, 6), QSize(10, 6)}) {
        const QImage r = f.ringMask(small);
        EXPECT_EQ(count(r, r.rect(), kWhite), small.width() * small.height()) << small.width() << "x" << small.height();
    }

    // inner corner tiles at the four corners
    f.setTiles(QImage(), markedEdge(), QImage(), QImage(), solid(10, 10, kRed), 1.0, 1.0);
    const QImage withCorners = f.ringMask({40, 30});
    EXPECT_EQ(withCorners.pixel(9, 9), kRed);
    EXPECT_EQ(withCorners.pixel(30, 20), kRed);
    EXPECT_EQ(withCorners.pixel(10, 10), qRgb(0, 0, 0));
}

TEST(RenderFrame, WithoutTilesTheOutlineIsAPlainRectangle)
{
    BorderFrame f;
    EXPECT_FALSE(f.load(QStringLiteral("nowhere/"), QStringLiteral("none"), 1, 1));
    EXPECT_EQ(count(f.outlineImage({20, 10}), QRect(0, 0, 20, 10), kWhite), 200);
    EXPECT_EQ(count(f.frameImage({20, 10}), QRect(0, 0, 20, 10), kWhite), 200);
    EXPECT_EQ(count(f.ringMask({20, 10}), QRect(0, 0, 20, 10), qRgb(0, 0, 0)), 200); // all photo
}

TEST(RenderFrame, LoadsTilesFromTheFrameFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/artframe/yuanframe/image/yjf-0/");
    save(folder, QStringLiteral("yjf-0_1.jpg"), solid(12, 12, kGreen));
    save(folder, QStringLiteral("yjf-0_2.jpg"), solid(6, 20, kRed));
    save(folder, QStringLiteral("yjf-0_1.bmp"), solid(12, 12, 0));
    save(folder, QStringLiteral("yjf-0_2.bmp"), solid(6, 20, 0));
    BorderFrame f;
    ASSERT_TRUE(f.load(dir.path() + QStringLiteral("/artframe/yuanframe/image/"), QStringLiteral("yjf-0"), 0.5, 0.5));
    EXPECT_EQ(f.thicknessX(), 3);
    EXPECT_EQ(f.thicknessY(), 3);
    const QImage frame = f.frameImage({60, 40});
    EXPECT_LE(channelDistance(frame.pixel(1, 20), kRed), 40);
    EXPECT_LE(channelDistance(frame.pixel(2, 2), kGreen), 40);
    EXPECT_EQ(frame.pixel(30, 20), kWhite);
    const QImage outline = f.outlineImage({60, 40});
    EXPECT_LE(channelDistance(outline.pixel(1, 20), 0), 10);
    EXPECT_EQ(outline.pixel(30, 20), kWhite);
}

TEST(RenderFrame, TilesNamedInAnotherCaseAreFound)
{
    // Packages come from Windows, where "YJF-0_1.JPG" is the file "yjf-0_1.jpg".
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/image/yjf-0/");
    save(folder, QStringLiteral("YJF-0_1.JPG"), solid(12, 12, kGreen));
    save(folder, QStringLiteral("Yjf-0_2.Jpg"), solid(6, 20, kRed));
    BorderFrame f;
    ASSERT_TRUE(f.load(dir.path() + QStringLiteral("/image/"), QStringLiteral("yjf-0"), 1, 1));
    EXPECT_EQ(f.thicknessX(), 6);
    EXPECT_LE(channelDistance(f.frameImage({60, 40}).pixel(2, 20), kRed), 40);
}
