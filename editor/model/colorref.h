#pragma once
// Colours in edit data are Windows colour references: red in bits 0-7, green 8-15, blue 16-23.
#include <QColor>

namespace colorref {
inline QColor toColor(int ref)
{
    return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff);
}
inline int fromColor(const QColor &c)
{
    return (c.red() & 0xff) | ((c.green() & 0xff) << 8) | ((c.blue() & 0xff) << 16);
}
} // namespace colorref
