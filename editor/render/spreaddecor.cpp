#include "spreaddecor.h"

#include "blend.h"

#include <algorithm>

namespace spreaddecor {

void decorate(QImage &canvas, int band, bool leftPage, const QImage &shading)
{
    if (canvas.isNull())
        return;
    const int W = canvas.width(), H = canvas.height();
    if (band > 0) {
        // on a page lower than two bands the bands would overlap (and QRect would turn a negative
        // side band round): each row is darkened once
        const int top = std::min(band, H);
        const int bottom = std::max(top, H - band);
        blend::darken(canvas, QRect(0, 0, W, top));
        if (bottom < H)
            blend::darken(canvas, QRect(0, bottom, W, H - bottom));
        const int x = leftPage ? 0 : W - band;
        if (bottom > top)
            blend::darken(canvas, QRect(x, top, band, bottom - top));
    }
    if (!shading.isNull()) {
        const int x = leftPage ? W - shading.width() : 0;
        blend::multiply(canvas, QRect(x, 0, shading.width(), std::min(H, shading.height())), shading);
    }
}

} // namespace spreaddecor
