#pragma once
// Template pixels and screen pixels.
//
// Records keep positions in pixels of the page's template background image (origin top-left);
// views keep screen pixels. The display scales are screen pixels per template pixel, separately
// for x and y. Both directions round by adding 0.5 and truncating toward zero.
#include <QPoint>
#include <QRect>

// Rectangle by its edges; right and bottom lie one past the last pixel (unlike QRect::right()).
struct PixRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool operator==(const PixRect &) const = default;

    // QRect with the same covered pixels (QRect(left, top, width, height)).
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static PixRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

struct DisplayScale
{
    double x = 1.0;
    double y = 1.0;
};

namespace coords {
// (value * scale) + 0.5, truncated toward zero. Out-of-range results saturate at the int limits.
int toView(int templatePixels, double scale);
// (value / scale) + 0.5, truncated toward zero. A scale of zero, below zero or not finite gives 0
// (a page that has not been laid out has no meaningful scale).
int toRecord(int viewPixels, double scale);

QPoint toView(const QPoint &p, const DisplayScale &s);
QPoint toRecord(const QPoint &p, const DisplayScale &s);
// Left and right by scale x, top and bottom by scale y.
PixRect toView(const PixRect &r, const DisplayScale &s);
PixRect toRecord(const PixRect &r, const DisplayScale &s);
} // namespace coords
