// Value formats shared by the template file and the edit data files.
#include "editformat.h"

#include <QList>

#include <limits>

#include <gtest/gtest.h>

using namespace editformat;

namespace {

// Page numbers are padded to at least two digits, so 9 gives "09f" while 100 keeps its three
// digits.
TEST(EditFormat, PageNames)
{
    struct Case
    {
        int page;
        const char *section, *image;
    };
    const QList<Case> cases = {
        {1, "01f", "01.jpg"},     {9, "09f", "09.jpg"},     {10, "10f", "10.jpg"},
        {100, "100f", "100.jpg"}, {125, "125f", "125.jpg"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pageSection(c.page), QLatin1String(c.section));
        EXPECT_EQ(pageImageName(c.page), QLatin1String(c.image));
    }
}

// The writers put a comma after the last number as well. The parsers take text with or without it,
// so "(1,2)" reads like "(1,2,)".
TEST(EditFormat, PointsAndRects)
{
    EXPECT_EQ(formatPoint(QPoint(120, 45)), QStringLiteral("(120,45,)"));
    EXPECT_EQ(formatRect(PixRect{10, 20, 300, 400}), QStringLiteral("(10,20,300,400,)"));
    EXPECT_EQ(formatRect(PixRect{-5, 0, 7, -1}), QStringLiteral("(-5,0,7,-1,)"));

    struct PointCase
    {
        const char *text;
        QPoint p;
    };
    // A missing or unreadable number becomes 0 without shifting its neighbour: "(x,5,)" gives 0
    // and 5. Spaces around a number are ignored.
    const QList<PointCase> points = {
        {"(120,45,)", {120, 45}}, {"", {0, 0}},      {"(", {0, 0}},      {"()", {0, 0}},        {"(-3,8,)", {-3, 8}},
        {"(7,)", {7, 0}},         {"(1,2)", {1, 2}}, {"(x,5,)", {0, 5}}, {"( 4, 9 ,)", {4, 9}},
    };
    // EXPECT goes on after a failure, so the text is printed to tell which row of the table
    // failed.
    for (const PointCase &c : points)
        EXPECT_EQ(parsePoint(QLatin1String(c.text)), c.p) << c.text;

    struct RectCase
    {
        const char *text;
        PixRect r;
    };
    // Missing numbers are 0 and those after the fourth are ignored. Values outside the int range
    // stop at the nearest limit instead of wrapping round.
    const QList<RectCase> rects = {
        {"(10,20,300,400,)", {10, 20, 300, 400}},
        {"(0,0,0,0,)", {0, 0, 0, 0}},
        {"(1,2,)", {1, 2, 0, 0}},
        {"(1,2,3,4,5,6,)", {1, 2, 3, 4}},
        {"(99999999999,-99999999999,1,1,)", {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1, 1}},
        {"garbage", {0, 0, 0, 0}},
    };
    for (const RectCase &c : rects)
        EXPECT_EQ(parseRect(QLatin1String(c.text)), c.r) << c.text;

    // Round trip.
    const PixRect r{-12, 3, 4000, 5000};
    EXPECT_EQ(parseRect(formatRect(r)), r);
}

TEST(EditFormat, Decimals)
{
    EXPECT_EQ(formatDecimal4(1.0), QStringLiteral("1.0000"));
    EXPECT_EQ(formatDecimal4(0.33333), QStringLiteral("0.3333"));
    EXPECT_EQ(formatDecimal2(12.0), QStringLiteral("12.00"));
    // As a float, -1.005 is stored as about -1.004999995, so it rounds to -1.00 and not to -1.01.
    EXPECT_EQ(formatDecimal2(-1.005f), QStringLiteral("-1.00"));

    struct Case
    {
        const char *text;
        double v;
    };
    // Parsing skips leading spaces and takes the longest prefix that forms a number. "1e" has no
    // exponent digits, so it stops before the e and gives 1; text with no number at its start,
    // "inf" included, gives 0.
    const QList<Case> cases = {
        {"12", 12.0}, {"12.50", 12.5}, {" 3.25abc", 3.25}, {"-0.5", -0.5}, {"", 0.0},  {"abc", 0.0},
        {".5", 0.5},  {"7.", 7.0},     {"1e2", 100.0},     {"1e", 1.0},    {"-", 0.0}, {"inf", 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(parseDecimal(QLatin1String(c.text)), c.v) << c.text;
}

// Line breaks become "[r]" and "[n]". A text that starts with a space gets "[space]" put in front
// and keeps the space itself, while one that starts with a line break needs no such mark.
TEST(EditFormat, TextEscapes)
{
    struct Case
    {
        QString text, encoded;
    };
    const QList<Case> cases = {
        {QStringLiteral("Hello\r\nWorld"), QStringLiteral("Hello[r][n]World")},
        {QStringLiteral(" A"), QStringLiteral("[space] A")},
        {QStringLiteral(" 第一行\r\n第二行"), QStringLiteral("[space] 第一行[r][n]第二行")},
        {QStringLiteral("\r\nA"), QStringLiteral("[r][n]A")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
    };
    // Each row is checked in both directions, so encoding and then decoding gives back the same
    // text.
    for (const Case &c : cases) {
        EXPECT_EQ(encodeTextEscapes(c.text), c.encoded) << c.text.toStdString();
        EXPECT_EQ(decodeTextEscapes(c.encoded), c.text) << c.encoded.toStdString();
    }
    // Every "[space]" is removed on reading, wherever it stands.
    EXPECT_EQ(decodeTextEscapes(QStringLiteral("a[space]b[space]")), QStringLiteral("ab"));
}

} // namespace
