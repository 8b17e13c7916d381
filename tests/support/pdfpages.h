#pragma once
// A PDF read back with poppler's tools: its pages as images, its text. For tests that check what
// a written PDF holds.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace pdfpages {
// The pages rendered at `dpi` (pdftoppm); empty when the file cannot be rendered.
QList<QImage> render(const QString &pdf, double dpi);
// The pages rendered, each scaled to exactly `size` (pdftoppm -scale-to-x/-y).
QList<QImage> renderAt(const QString &pdf, const QSize &size);
// The text of the PDF in reading order (pdftotext); empty when none could be read.
QString text(const QString &pdf);
// Mean absolute difference of the colour channels over the whole image (both of one size);
// 255 when the sizes differ.
double meanDifference(const QImage &a, const QImage &b);
} // namespace pdfpages
