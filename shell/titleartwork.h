#pragma once
// Our own artwork for the title strip, drawn once: the 80 x 30 background tile, the 37 x 30 logo,
// and the 24 x 24 close and minimize buttons.
#include <QImage>

namespace titleartwork {
QImage tile();
QImage logo();
QImage closeButton();
QImage minimizeButton();
} // namespace titleartwork
