#pragma once
// Decoration of one page of a two-page spread, applied to its composed canvas.
#include <QImage>

namespace spreaddecor {
// Darkens the margin bands of thickness `band` (top and bottom across the full width, the outer
// side only between them, so no pixel is darkened twice) and multiplies the gutter strip by the
// shading image (already stretched to the page height). The left page's outer side is its left
// edge and its gutter its right edge; the other way round for the right page. A null shading
// image leaves the gutter as it is. With an `area`, only the pixels inside it are touched (a
// part of the canvas composed again).
void decorate(QImage &canvas, int band, bool leftPage, const QImage &shading, const QRect &area = QRect());
} // namespace spreaddecor
