/*
 * Darkens a band along the top, bottom and outer side of a page image in place, then multiplies
 * shading into the inner side.
 */
#include "spreaddecor.h"

#include "blend.h"

namespace spreaddecor {

void decorate(QImage &canvas, int band, bool leftPage, const QImage &shading)
{
    if (canvas.isNull())
        return;
    const int W = canvas.width(), H = canvas.height();
    if (band > 0) {
        blend::darken(canvas, QRect(0, 0, W, band));
        blend::darken(canvas, QRect(0, H - band, W, band));
        const int x = leftPage ? 0 : W - band;
        // The side strip leaves out the corners, which the top and bottom strips have already
        // darkened.
        blend::darken(canvas, QRect(x, band, band, H - 2 * band));
    }
    if (!shading.isNull()) {
        const int x = leftPage ? W - shading.width() : 0;
        blend::multiply(canvas, QRect(x, 0, shading.width(), std::min(H, shading.height())), shading);
    }
}

} // namespace spreaddecor
