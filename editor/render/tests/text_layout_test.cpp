// Text items: font choice, line split, box size, number format, record/view conversion, drawing.
#include "render_fixtures.h"
#include "textlayout.h"
#include "textview.h"

#include <QFontDatabase>
#include <QRawFont>
#include <gtest/gtest.h>

#include <cmath>

using namespace renderfix;

TEST(TextLayout, BoxHeightFromTheTallestLine)
{
    // three lines 20, 24, 22 high, spacing 4, no outline: (24 + 4) * 3 + 0.9 truncated
    const QList<QSize> lines{{50, 20}, {80, 24}, {30, 22}};
    EXPECT_EQ(textlayout::textBox({0, 0}, lines, 4, 0), QRect(0, 0, 80, 84));
    // the outline adds twice its width to both sides
    EXPECT_EQ(textlayout::textBox({10, 5}, lines, 4, 2), QRect(10, 5, 84, 88));
    EXPECT_EQ(textlayout::textBox({0, 0}, lines, 1.5, 0.25), QRect(0, 0, 81, 77)); // 25.5*3+0.5+0.9 = 77.9
}

TEST(TextLayout, LinesBreakAtCarriageReturns)
{
    EXPECT_EQ(textlayout::splitLines(QStringLiteral("ab\r\ncd")), (QStringList{"ab", "cd"}));
    EXPECT_EQ(textlayout::splitLines(QStringLiteral("ab\ncd")), (QStringList{"abcd"}));
    EXPECT_EQ(textlayout::splitLines(QStringLiteral("ab\rcd\r")), (QStringList{"ab", "cd", ""}));
    EXPECT_EQ(textlayout::splitLines(QString()), (QStringList{""}));
}

TEST(TextLayout, NumberFormatAndReading)
{
    struct Case
    {
        double v;
        const char *text;
    };
    for (const Case c : {Case{18, "18"}, Case{12.5, "12.5"}, Case{0, "0"}, Case{12.25, "12.25"}, Case{3.1, "3.1"},
                         Case{100, "100"}, Case{0.05, "0.05"}})
        EXPECT_EQ(textlayout::formatNumber(c.v), QString::fromLatin1(c.text)) << c.v;
    EXPECT_EQ(textlayout::readNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(textlayout::readNumber(QString()), 0);
    EXPECT_EQ(textlayout::readNumber(QStringLiteral("12abc")), 12);
    EXPECT_EQ(textlayout::readNumber(QStringLiteral("-3")), -3);
    EXPECT_DOUBLE_EQ(textlayout::readNumber(QStringLiteral("2.5")), 2.5);
}

TEST(TextLayout, FontFaceFallbacks)
{
    EXPECT_EQ(textlayout::resolveFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    const QString sans = textlayout::sansFamily();
    EXPECT_FALSE(sans.isEmpty());
    EXPECT_EQ(textlayout::resolveFamily(QStringLiteral("No Such Face")), sans);
    EXPECT_EQ(textlayout::resolveFamily(QString()), sans);
    // Chinese faces of the original machines fall back to an installed CJK family with the glyphs
    const QString cjk = textlayout::cjkFamily();
    ASSERT_FALSE(cjk.isEmpty());
    for (const char *face : {"宋体", "黑体", "楷体_GB2312", "SimSun"})
        EXPECT_EQ(textlayout::resolveFamily(QString::fromUtf8(face)), cjk) << face;
    const QRawFont raw =
        QRawFont::fromFont(textlayout::makeFont(QStringLiteral("宋体"), 16, 100, false, false, nullptr));
    EXPECT_TRUE(raw.supportsCharacter(QChar(0x53cc))); // 双
}

TEST(TextLayout, FractionalEmSizeSurvives)
{
    const QFont f = textlayout::makeFont(QStringLiteral("DejaVu Sans"), 14.4, 100, false, false, nullptr);
    QImage img(10, 10, QImage::Format_RGB32);
    QFont onImage(f, &img);
    EXPECT_NEAR(QFontInfo(onImage).pixelSize(), 14, 1);
    EXPECT_NEAR(f.pointSizeF() * img.logicalDpiY() / 72.0, 14.4, 1e-6);
    EXPECT_FALSE(f.bold());
    EXPECT_TRUE(textlayout::makeFont(QString(), 10, 400, false, false, nullptr).bold());
    EXPECT_TRUE(textlayout::makeFont(QString(), 10, 700, true, true, nullptr).italic());
}

namespace {
CTextRecord sampleRecord()
{
    CTextRecord r;
    CTextView::initNewRecord(r);
    r.textstr = QStringLiteral("Hello\r\n世界");
    r.fontname = QStringLiteral("DejaVu Sans");
    r.fontsize = 20;
    r.linespace = 4;
    r.offsetpt = QPoint(120, 45);
    return r;
}
} // namespace

TEST(TextView, RecordToViewAndBack)
{
    CTextRecord r = sampleRecord();
    r.specific = 1;
    r.linewidth = 3;
    r.angle = 30;
    CTextView v(&r, {0.5, 0.8});
    EXPECT_DOUBLE_EQ(v.emSize(), 10);
    EXPECT_DOUBLE_EQ(v.lineSpacing(), 2);
    EXPECT_DOUBLE_EQ(v.outlineWidth(), 1.5);
    EXPECT_EQ(v.corner(), QPoint(60, 36));
    EXPECT_EQ(v.lines(), (QStringList{"Hello", "世界"}));
    EXPECT_EQ(v.box().topLeft(), QPoint(60, 36));
    // box from the measured lines: trunc((Hm + spacing) * n + top + 2w + 0.9)
    EXPECT_EQ(v.box().bottom() + 1, int((v.tallestLine() + 2.0) * 2 + 36 + 3 + 0.9));
    EXPECT_EQ(v.box().width(), int(3 + v.widestLine() + 0.9));

    v.setCorner(QPoint(70, 40));
    v.setAngle(-15);
    v.copyBack();
    EXPECT_EQ(r.offsetpt, QPoint(140, 50));
    EXPECT_EQ(r.angle, -15);
    EXPECT_FLOAT_EQ(r.fontsize, 20);
    EXPECT_FLOAT_EQ(r.linewidth, 3);
}

TEST(TextView, NewItemDefaultsAndWeight)
{
    CTextRecord r;
    r.fontweight = 400;
    CTextView::initNewRecord(r);
    EXPECT_EQ(r.fontsize, 18);
    EXPECT_EQ(r.textcolor, 255);
    EXPECT_EQ(r.framecolor, 0xffffff);
    EXPECT_EQ(r.fontname, QStringLiteral("宋体"));
    EXPECT_EQ(r.fontweight, 100);
    EXPECT_EQ(r.textalign, 1);

    r.fontweight = 400; // from a template: drawn bold
    CTextView v(&r, {1, 1});
    EXPECT_TRUE(v.bold());
    EXPECT_TRUE(v.font().bold());
    r.fontweight = 100;
    v.fromRecord();
    EXPECT_FALSE(v.font().bold());
}

TEST(TextView, PlainTextDrawsInsideItsBoxInTheTextColour)
{
    CTextRecord r = sampleRecord();
    r.textcolor = 0x0000ff; // red
    r.offsetpt = QPoint(20, 30);
    CTextView v(&r, {1, 1});
    QImage canvas = solid(300, 200, qRgb(255, 255, 255));
    v.draw(canvas);
    const QRect box = v.box();
    const int inside = count(canvas, box, qRgb(255, 0, 0), 40);
    EXPECT_GT(inside, 30);
    // nothing outside the box
    QImage outside = canvas;
    QPainter(&outside).fillRect(box, Qt::white);
    EXPECT_EQ(count(outside, outside.rect(), qRgb(255, 255, 255)), 300 * 200);

    // the alignment moves a short line within the box
    auto firstInkX = [](const QImage &img, int row0, int row1) {
        for (int x = 0; x < img.width(); ++x)
            for (int y = row0; y < row1; ++y)
                if (qGreen(img.pixel(x, y)) < 128)
                    return x;
        return -1;
    };
    r.textstr = QStringLiteral("WWWWWWWW\r\ni");
    int previous = -1;
    for (int align : {1, 2, 3}) {
        r.textalign = align;
        CTextView a(&r, {1, 1});
        QImage c = solid(300, 200, qRgb(255, 255, 255));
        a.draw(c);
        const int lineTop = a.box().top() + a.tallestLine() + 4;
        const int x = firstInkX(c, lineTop, a.box().bottom());
        EXPECT_GT(x, previous) << align;
        previous = x;
    }
}

TEST(TextView, RotationTurnsAboutTheBoxCentre)
{
    CTextRecord r = sampleRecord();
    r.textstr = QStringLiteral("MMMMMMMMMM");
    r.textcolor = 0;
    r.offsetpt = QPoint(50, 100);
    CTextView flat(&r, {1, 1});
    r.angle = 90;
    CTextView turned(&r, {1, 1});
    QImage a = solid(300, 300, qRgb(255, 255, 255)), b = a;
    flat.draw(a);
    turned.draw(b);
    const QRect box = flat.box();
    const QPoint c = box.center();
    // a wide line turned upright: ink above and below the centre, none far to the sides
    EXPECT_GT(count(b, QRect(c.x() - 15, box.top() - 60, 30, 50), 0, 100), 10);
    EXPECT_EQ(count(b, QRect(box.left(), box.top(), 20, box.height()), 0, 100), 0);
    EXPECT_GT(count(a, QRect(box.left(), box.top(), 20, box.height()), 0, 100), 0);
}

namespace {
// Pixels of `mask` grown by a disc of `radius`.
QList<bool> dilated(const QList<bool> &mask, int w, int h, double radius)
{
    const int r = int(std::ceil(radius));
    QList<bool> out(mask.size(), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!mask[y * w + x])
                continue;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= radius * radius && x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
                        out[(y + dy) * w + x + dx] = true;
        }
    return out;
}
} // namespace

TEST(TextView, OutlinedTextStrokesAroundTheFill)
{
    // The fill alone: the same outlined text with a white outline on white. The stroke is centred on
    // the glyph outline and the fill is drawn over its inner half, so the outline colour may show
    // only outside the fill, within half the width, and must show all round it.
    CTextRecord r = sampleRecord();
    r.textstr = QStringLiteral("HO");
    r.fontname = QStringLiteral("DejaVu Sans");
    r.fontsize = 60;
    r.fontweight = 700;
    r.textcolor = 0x0000ff; // red fill
    r.specific = 1;
    r.linewidth = 6;
    r.offsetpt = QPoint(10, 10);
    const int w = 300, h = 200;
    r.framecolor = 0xffffff;
    QImage fillOnly = solid(w, h, qRgb(255, 255, 255));
    CTextView(&r, {1, 1}).draw(fillOnly);
    r.framecolor = 0xff0000; // blue outline
    QImage outlined = solid(w, h, qRgb(255, 255, 255));
    CTextView(&r, {1, 1}).draw(outlined);

    QList<bool> inked(w * h), half(w * h), core(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = fillOnly.pixel(x, y);
            inked[y * w + x] = qGreen(p) < 250;                // any fill coverage
            half[y * w + x] = qGreen(p) < 128;                 // at least half covered
            core[y * w + x] = qGreen(p) < 20 && qRed(p) > 235; // fully covered
        }
    const QList<bool> band = dilated(inked, w, h, 6 / 2.0 + 1.0); // half the width and the anti-aliasing
    const QList<bool> ring = dilated(inked, w, h, 1.0);
    int coreCount = 0, coreRed = 0, blue = 0, blueInsideOrBeyond = 0, ringCount = 0, ringBlue = 0;
    for (int i = 0; i < w * h; ++i) {
        const QRgb p = outlined.pixel(i % w, i / w);
        const bool isBlue = qBlue(p) > 160 && qRed(p) < 100 && qGreen(p) < 100;
        if (core[i]) {
            ++coreCount;
            coreRed += channelDistance(p, qRgb(255, 0, 0)) <= 20;
        }
        if (isBlue) {
            ++blue;
            blueInsideOrBeyond += half[i] || !band[i];
        }
        if (ring[i] && !inked[i]) {
            ++ringCount;
            ringBlue += isBlue;
        }
    }
    ASSERT_GT(coreCount, 500);
    EXPECT_EQ(coreRed, coreCount); // the outline never covers the fill
    EXPECT_GT(blue, 300);
    EXPECT_EQ(blueInsideOrBeyond, 0); // the outline lies just outside the fill
    EXPECT_GT(ringBlue, ringCount * 9 / 10) << ringBlue << " of " << ringCount; // and all round it
}

TEST(TextView, CanvasResolutionDoesNotChangeTheTextSize)
{
    // page pictures often carry 300 dpi, and the saved page image is given 300 dpi; plain and
    // outlined text must keep their pixel size on such a canvas
    for (int outlined : {0, 1}) {
        CTextRecord r = sampleRecord();
        r.textstr = QStringLiteral("HHHH");
        r.fontsize = 40;
        r.textcolor = 0;
        r.specific = outlined;
        r.linewidth = 1;
        r.framecolor = 0;
        CTextView v(&r, {1, 1});
        QImage normal = solid(300, 200, qRgb(255, 255, 255));
        QImage dense = normal;
        dense.setDotsPerMeterX(11811);
        dense.setDotsPerMeterY(11811);
        v.draw(normal);
        v.draw(dense);
        const int a = count(normal, normal.rect(), 0, 100), b = count(dense, dense.rect(), 0, 100);
        EXPECT_GT(a, 200) << outlined;
        EXPECT_NEAR(b, a, a / 20) << outlined;
    }
}
