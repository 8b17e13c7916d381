// The photo-print window's arithmetic: number and size texts, the size chooser's columns, the
// turns, and where a photo, its view and its crop frame lie in both crop modes.
#include "layerrules.h"
#include "printlayout.h"

#include <QList>
#include <gtest/gtest.h>

using namespace printlayout;

namespace {

TEST(PrintTexts, NumberText)
{
    const std::pair<double, const char *> cases[] = {{6.0, "6"},    {12.7, "12.7"},       {0.0, "0"},
                                                     {8.9f, "8.9"}, {0.0516128, "0.052"}, {100.0, "100"},
                                                     {0.0004, "0"}, {2.25, "2.25"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(numberText(value), QString::fromUtf8(text)) << value;
}

TEST(PrintTexts, SizeCaptionAndTip)
{
    EXPECT_EQ(sizeText(6, 4, 0), QStringLiteral("6*4(英寸)"));
    EXPECT_EQ(sizeText(12.7f, 8.9f, 1), QStringLiteral("12.7*8.9(厘米)"));
    EXPECT_EQ(caption(6, 4, 0, 3, 1), QStringLiteral("6*4(英寸)-3-裁切"));
    EXPECT_EQ(caption(10, 15, 1, 1, 2), QStringLiteral("10*15(厘米)-1-留白"));
    EXPECT_EQ(chooserTip(6, 4), QStringLiteral("6*4(单位为英寸)"));
    EXPECT_EQ(chooserTip(5, 3.5f), QStringLiteral("5*3.50(单位为英寸)"));
}

TEST(PrintSizeChooserCells, ColumnsOfThreeFiveOrSixRows)
{
    struct Case
    {
        int entries, rows, columns;
    };
    const Case cases[] = {{1, 3, 1}, {6, 3, 2}, {14, 3, 5}, {15, 5, 3}, {45, 5, 9}, {46, 6, 8}, {0, 3, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(chooserRows(c.entries), c.rows) << c.entries;
        EXPECT_EQ(chooserColumns(c.entries), c.columns) << c.entries;
    }
    // 15 entries: cells run top to bottom, 5 to a column.
    EXPECT_EQ(chooserCell(4, 15), QRect(0, 4 * 66, 92, 66));
    EXPECT_EQ(chooserCell(5, 15), QRect(92, 0, 92, 66));
    EXPECT_EQ(chooserHit(QPoint(92 + 10, 66 + 10), 15), 6);
    // 7 entries: the third column has one cell; below it is empty.
    EXPECT_EQ(chooserHit(QPoint(2 * 92 + 5, 5), 7), 6);
    EXPECT_EQ(chooserHit(QPoint(2 * 92 + 5, 66 + 5), 7), -1);
    EXPECT_EQ(chooserHit(QPoint(-1, 5), 7), -1);
    EXPECT_EQ(chooserHit(QPoint(3 * 92 + 1, 5), 7), -1);
}

TEST(PrintTurns, LeftAndRight)
{
    int angle = 0;
    QList<int> seen;
    for (int k = 0; k < 4; ++k)
        seen << (angle = layerrules::turnLeft(angle));
    EXPECT_EQ(seen, QList<int>({1, 3, 2, 0}));
    seen.clear();
    for (int k = 0; k < 4; ++k)
        seen << (angle = layerrules::turnRight(angle));
    EXPECT_EQ(seen, QList<int>({2, 3, 1, 0}));
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(layerrules::turnRight(layerrules::turnLeft(a)), a);
        EXPECT_EQ(turnedSize(QSize(4000, 3000), a), a == 1 || a == 2 ? QSize(3000, 4000) : QSize(4000, 3000));
    }
    EXPECT_EQ(clockwiseDegrees(1), 270);
    EXPECT_EQ(clockwiseDegrees(2), 90);
    EXPECT_EQ(clockwiseDegrees(3), 180);
}

TEST(PrintPlacement, CropModeOneCutsToThePrintsAspect)
{
    const Placement p = place(QSize(600, 450), QSize(4000, 3000), 6, 4, 1);
    EXPECT_EQ(p.view, QRect(0, 0, 600, 450));
    EXPECT_EQ(p.photo, QRect(0, 0, 600, 450));
    EXPECT_EQ(p.frame, QRect(0, 25, 600, 400));
    EXPECT_DOUBLE_EQ(p.rate, 600.0 / 4000);
    // The sides may come either way round; a portrait photo gets a portrait frame.
    EXPECT_EQ(place(QSize(600, 450), QSize(4000, 3000), 4, 6, 1).frame, QRect(0, 25, 600, 400));
    const Placement tall = place(QSize(600, 450), QSize(3000, 4000), 6, 4, 1);
    EXPECT_EQ(tall.view, QRect(131, 0, 337, 450));
    EXPECT_EQ(tall.frame, QRect(18, 0, 300, 450));
}

TEST(PrintPlacement, CropModeTwoFitsTheWholePhotoOnThePrint)
{
    const Placement p = place(QSize(600, 450), QSize(4000, 3000), 6, 4, 2);
    EXPECT_EQ(p.view, QRect(0, 25, 600, 400));
    EXPECT_EQ(p.photo, QRect(QPoint(33, 0), QPoint(566, 399))); // 33,0 to 567,400, edges exclusive
    EXPECT_EQ(p.frame, QRect(0, 0, 600, 400));
    EXPECT_DOUBLE_EQ(p.rate, 533.0 / 4000);
}

TEST(PrintPlacement, PrintWithoutSidesOrPhotoWithoutPixels)
{
    // A catalogue entry of 0 by 0 frames the whole view; an unreadable photo fills the area.
    EXPECT_EQ(place(QSize(600, 450), QSize(4000, 3000), 0, 0, 1).frame, QRect(0, 0, 600, 450));
    EXPECT_EQ(place(QSize(600, 450), QSize(4000, 3000), 0, 0, 2).view, QRect(0, 0, 600, 450));
    const Placement none = place(QSize(600, 450), QSize(), 6, 4, 1);
    EXPECT_EQ(none.view, QRect(0, 0, 600, 450));
    EXPECT_EQ(none.frame, QRect(0, 25, 600, 400));
    EXPECT_EQ(place(QSize(), QSize(4000, 3000), 6, 4, 1).view, QRect());
}

TEST(PrintCropFrame, MovedAndKeptInsideTheView)
{
    const QSize view(600, 450);
    const QRect frame(0, 25, 600, 400);
    struct Case
    {
        QPoint delta;
        QRect moved;
    };
    const Case cases[] = {{{0, 10}, {0, 35, 600, 400}},
                          {{0, 80}, {0, 50, 600, 400}},
                          {{0, -80}, {0, 0, 600, 400}},
                          {{30, 0}, {0, 25, 600, 400}},
                          {{-30, -5}, {0, 20, 600, 400}}};
    for (const Case &c : cases)
        EXPECT_EQ(moveFrame(frame, c.delta, view), c.moved) << c.delta.x() << "," << c.delta.y();
    EXPECT_EQ(moveFrame(QRect(100, 0, 300, 450), QPoint(400, 0), view), QRect(300, 0, 300, 450));
}

} // namespace
