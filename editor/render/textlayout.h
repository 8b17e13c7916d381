#pragma once
// Text rules shared by the text views and the text attribute dialog: font choice, line split,
// box size, number formatting.
#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace textlayout {
// The face to draw a font name with: the face itself when installed; a Chinese face that is not
// installed falls back to an installed CJK family; anything else to the system sans-serif family.
QString resolveFamily(const QString &face);
// An installed family that has Chinese glyphs; empty when there is none.
QString cjkFamily();
QString sansFamily();

// Font with an em height of `emPixels` pixels on `device` (a fractional size survives).
// Bold is any weight other than 100.
QFont makeFont(const QString &face, double emPixels, int weight, bool italic, bool underline,
               const QPaintDevice *device);
// The device fonts are measured and drawn on when no other is given (a QImage at the default resolution).
const QPaintDevice *referenceDevice();

// Lines split at carriage returns, line feeds skipped; the last line ends at the end of the text.
QStringList splitLines(const QString &text);
// One line's size: the measured bounding width and height (no wrapping) plus 1, truncated.
QSize measureLine(const QString &line, const QFont &font, double emPixels, const QPaintDevice *device);
// The text box from the line sizes: right = left + trunc(2w + Wm + 0.9),
// bottom = trunc((Hm + spacing) x n + top + 2w + 0.9), w = the outline width (0 when plain).
QRect textBox(const QPoint &corner, const QList<QSize> &lineSizes, double spacing, double outlineWidth);

// "%.2f" with trailing zeros and then a trailing point removed (18.00 -> 18, 12.50 -> 12.5).
QString formatNumber(double value);
// The leading decimal number of a text; nothing readable gives 0.
double readNumber(const QString &text);
} // namespace textlayout
