#pragma once
// Value formats shared by the template file and the edit data files.
#include "coords.h"

#include <QPoint>
#include <QString>

namespace editformat {
// Buffer sizes of the readers (bytes, GBK): at most size - 1 bytes survive.
inline constexpr int kTextBuffer = 260;
inline constexpr int kLongTextBuffer = 4000; // a text item's "textstr" in an edit file

// "0%d" below 10, "%d" from 10 on (page 1 -> "01", page 10 -> "10").
QString pageNumber(int page);
// Page section "01f", "10f".
QString pageSection(int page);
// Template background image name "01.jpg", "10.jpg".
QString pageImageName(int page);

// "(%d,%d,)" and "(%d,%d,%d,%d,)".
QString formatPoint(const QPoint &p);
QString formatRect(const PixRect &r);
// Drop the first and last character, then the decimal integers before each comma; a missing
// number reads as 0.
QPoint parsePoint(const QString &text);
PixRect parseRect(const QString &text);

// "%.4f" and "%.2f", independent of the locale.
QString formatDecimal4(double v);
QString formatDecimal2(double v);
// The leading floating number of a text (as C's atof); nothing readable gives 0.
double parseDecimal(const QString &text);

// CR -> "[r]", LF -> "[n]", and "[space]" in front of a text that begins with a blank, so that
// the blank survives the reader's trimming.
QString encodeTextEscapes(const QString &text);
// "[r]" -> CR, "[n]" -> LF, every "[space]" removed.
QString decodeTextEscapes(const QString &text);

// Counts read from a file are outside input; a count beyond its cap is damage.
// Layers or texts of a page, products of an order.
inline constexpr int kMaxItems = 4096;
// Pages of a template or a restored product.
inline constexpr int kMaxPages = 1000;
// Entries of a photo list (a photo-print order may hold thousands of photos).
inline constexpr int kMaxPhotos = 20000;
// Layers and texts of one product edit file, all pages together. A missing section costs the file
// nothing but gives a record, so the per-page cap alone would allow eight million records.
inline constexpr int kMaxProductRecords = 65536;
// Size of an edit file that is read at all; a product file at the record bound above is about
// 30 MB.
inline constexpr qint64 kMaxEditFileBytes = 64 * 1024 * 1024;
} // namespace editformat
