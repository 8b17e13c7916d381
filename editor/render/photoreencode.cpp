#include "photoreencode.h"

#include "atomicwrite.h"
#include "blend.h"
#include "imagefile.h"
#include "paths.h"
#include "renderlimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace {

// One side of the print in pixels; 0 for a side that gives none. A print of more than a million
// pixels a side is no print: the photo keeps its size then.
int side(double length, int perUnit)
{
    const double px = length * perUnit;
    if (!std::isfinite(px) || px < 1.0 || px > 1e6)
        return 0;
    return int(px);
}

// The photo decoded upright at `size` as opaque RGB32; null when it cannot be.
QImage decode(QImageReader &reader, bool turned, const QSize &own, const QSize &size)
{
    // The reader scales the stored image before it turns it.
    if (size != own)
        reader.setScaledSize(turned ? size.transposed() : size);
    QImage img = reader.read();
    if (img.isNull())
        return img;
    if (img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return blend::opaqueRgb32(std::move(img));
}

bool writeJpeg(const QImage &img, const QString &copy)
{
    return atomicwrite::write(copy, [&](QIODevice &file) { return QImageWriter(&file, "jpeg").write(img); });
}

// The source as it is, written whole or not at all.
bool copyUnchanged(const QString &source, const QString &copy)
{
    return paths::copyWhole(source, copy);
}

} // namespace

QSize PhotoReencode::targetPixels(double width, double height, int unit)
{
    const int perUnit = unit == 0 ? kPixelsPerInch : kPixelsPerCm;
    const int w = side(width, perUnit);
    const int h = side(height, perUnit);
    return w > 0 && h > 0 ? QSize(w, h) : QSize();
}

QSize PhotoReencode::coverSize(const QSize &source, const QSize &target)
{
    const qint64 W = source.width(), H = source.height();
    const qint64 tw = target.width(), th = target.height();
    if (W <= 0 || H <= 0 || tw <= 0 || th <= 0)
        return source;
    // W / tw <= H / th, in integers: the width meets the target and the height follows.
    qint64 w, h;
    if (W * th <= H * tw) {
        w = tw;
        h = H * tw / W;
    } else {
        w = W * th / H;
        h = th;
    }
    if (w <= 0 || h <= 0 || w * h > W * H)
        return source;
    return QSize(int(w), int(h));
}

PhotoReencode::Result PhotoReencode::reencode(const QString &source, const QString &copy, double width, double height,
                                              int unit)
{
    if (copy.isEmpty())
        return Result::Failed;
    // A copy left by an earlier attempt must never be sent for this one.
    if (QFileInfo::exists(copy))
        QFile::remove(copy);
    // Only a regular file is read: a FIFO or a device would block or never end, and a file of
    // the kernel's is no photo.
    const imagefile::Check check = imagefile::check(source, renderlimits::kMaxPhotoFileBytes);
    if (check == imagefile::Check::NoFile)
        return Result::Failed;
    QDir().mkpath(QFileInfo(copy).absolutePath());

    QImage img;
    if (check == imagefile::Check::Ok) {
        QImageReader reader(source);
        reader.setAllocationLimit(kAllocationMB);
        reader.setAutoTransform(true);
        const QSize stored = reader.size();
        if (stored.width() > 0 && stored.height() > 0 && stored.width() <= renderlimits::kMaxPhotoSide &&
            stored.height() <= renderlimits::kMaxPhotoSide &&
            qint64(stored.width()) * stored.height() <= renderlimits::kMaxPhotoPixels) {
            const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
            const QSize own = turned ? stored.transposed() : stored;
            const QSize size = coverSize(own, targetPixels(width, height, unit));
            if (qint64(size.width()) * size.height() <= kMaxPixels)
                img = decode(reader, turned, own, size);
        }
    }
    if (!img.isNull() && writeJpeg(img, copy))
        return Result::Reencoded;
    return copyUnchanged(source, copy) ? Result::Copied : Result::Failed;
}
