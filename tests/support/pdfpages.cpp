#include "pdfpages.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QList<QImage> run(const QString &pdf, const QStringList &options)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), QStringList(options) << QStringLiteral("-png") << pdf << dir.filePath("p"));
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QList<QImage> pages;
    // pdftoppm pads the page numbers to one width, so the names sort in page order
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name))
        pages.append(QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

} // namespace

namespace pdfpages {

QList<QImage> render(const QString &pdf, double dpi)
{
    return run(pdf, {QStringLiteral("-r"), QString::number(dpi, 'f', 4)});
}

QList<QImage> renderAt(const QString &pdf, const QSize &size)
{
    return run(pdf, {QStringLiteral("-scale-to-x"), QString::number(size.width()), QStringLiteral("-scale-to-y"),
                     QString::number(size.height())});
}

QString text(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) +
                   std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace pdfpages
