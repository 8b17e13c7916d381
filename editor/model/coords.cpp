/*
 * Converts lengths, points and rectangles between template and screen pixels. The overloads for
 * points and rectangles hand each coordinate to the int versions, and both of those end in
 * truncSaturated.
 */
#include "coords.h"

#include <cmath>
#include <limits>

namespace {
int truncSaturated(double v)
{
    // Converting NaN or an out-of-range double to int is undefined in C++, so these cases are
    // settled before the cast.
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v); // truncates toward zero
}
} // namespace

namespace coords {

int toView(int templatePixels, double scale)
{
    // 3 at scale 0.5 gives 1.5 + 0.5 = 2; -7 at 0.4 gives -2.8 + 0.5 = -2.3, hence -2.
    return truncSaturated(double(templatePixels) * scale + 0.5);
}

int toRecord(int viewPixels, double scale)
{
    // Written as a negation so that NaN is caught too.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return 0;
    return truncSaturated(double(viewPixels) / scale + 0.5);
}

QPoint toView(const QPoint &p, const DisplayScale &s)
{
    return QPoint(toView(p.x(), s.x), toView(p.y(), s.y));
}

QPoint toRecord(const QPoint &p, const DisplayScale &s)
{
    return QPoint(toRecord(p.x(), s.x), toRecord(p.y(), s.y));
}

PixRect toView(const PixRect &r, const DisplayScale &s)
{
    return {toView(r.left, s.x), toView(r.top, s.y), toView(r.right, s.x), toView(r.bottom, s.y)};
}

PixRect toRecord(const PixRect &r, const DisplayScale &s)
{
    return {toRecord(r.left, s.x), toRecord(r.top, s.y), toRecord(r.right, s.x), toRecord(r.bottom, s.y)};
}

} // namespace coords
