#include "spreaddecor.h"

#include "blend.h"

#include <algorithm>

namespace spreaddecor {

void decorate(QImage &canvas, int band, bool leftPage, const QImage &shading, const QRect &area)
{
    if (canvas.isNull())
        return;
    const int W = canvas.width(), H = canvas.height();
    const QRect clip = area.isNull() ? canvas.rect() : area.intersected(canvas.rect());
    if (band > 0) {
        // on a page lower than two bands the bands would overlap (and QRect would turn a negative
        // side band round): each row is darkened once
        const int top = std::min(band, H);
        const int bottom = std::max(top, H - band);
        blend::darken(canvas, QRect(0, 0, W, top) & clip);
        if (bottom < H)
            blend::darken(canvas, QRect(0, bottom, W, H - bottom) & clip);
        const int x = leftPage ? 0 : W - band;
        if (bottom > top)
            blend::darken(canvas, QRect(x, top, band, bottom - top) & clip);
    }
    if (!shading.isNull())
        blend::multiply(canvas, clip, shading, QPoint(leftPage ? W - shading.width() : 0, 0));
}

} // namespace spreaddecor
