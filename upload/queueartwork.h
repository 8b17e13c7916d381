#pragma once
// Our own artwork for the upload queue window: the 400 x 30 title bar of the open view (bitmap
// 1006) and the 88 x 57 tab of the small view (bitmap 1005), drawn once.
#include <QImage>

namespace queueartwork {
QImage titleBar(); // 400 x 30
QImage tab();      // 88 x 57
} // namespace queueartwork
