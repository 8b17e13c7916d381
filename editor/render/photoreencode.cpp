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

#include <algorithm>
#include <cmath>
#include <vector>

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

// How the pixels of one axis of `from` source pixels fall into `to` (no more) pixels: for each
// pixel of the result, the first source pixel it takes and the weights (in 1/256, adding up to
// 256) of the `width` source pixels from there on; pixels it does not cover weigh 0. Every result
// pixel takes the same number, so the loops over them have no branch that depends on the pixel.
struct Taps
{
    int width = 1;
    std::vector<int> first;
    std::vector<quint32> weights; // width of them for each result pixel
};
constexpr int kWeightBits = 8;

Taps tapsOf(int from, int to)
{
    const double scale = double(from) / to;
    std::vector<std::vector<int>> each(static_cast<size_t>(to));
    Taps t;
    t.first.resize(size_t(to));
    for (int i = 0; i < to; ++i) {
        const double lo = i * scale, hi = std::min(double(from), (i + 1) * scale);
        const int first = std::min(from - 1, int(lo));
        const int last = std::max(first, std::min(from - 1, int(std::ceil(hi)) - 1));
        // the rounding's remainder goes to the pixel that weighs most
        std::vector<int> &w = each[size_t(i)];
        int sum = 0;
        for (int j = first; j <= last; ++j) {
            const double cover = std::max(0.0, std::min(hi, j + 1.0) - std::max(lo, double(j)));
            w.push_back(int(std::lround(cover / (hi - lo) * (1 << kWeightBits))));
            sum += w.back();
        }
        *std::max_element(w.begin(), w.end()) += (1 << kWeightBits) - sum;
        t.first[size_t(i)] = first;
        t.width = std::max(t.width, int(w.size()));
    }
    t.weights.assign(size_t(to) * size_t(t.width), 0);
    for (int i = 0; i < to; ++i) {
        const std::vector<int> &w = each[size_t(i)];
        // near the end the run starts earlier, so that it stays inside the line
        const int shift = std::max(0, t.first[size_t(i)] + t.width - from);
        t.first[size_t(i)] -= shift;
        for (size_t k = 0; k < w.size(); ++k)
            t.weights[size_t(i) * size_t(t.width) + size_t(shift) + k] = quint32(w[k]);
    }
    return t;
}

// Red and blue, and alpha and green, each pair in the two 16-bit halves of a word: one multiply
// weighs two channels, and a weighted sum (weights adding up to 256) stays below 2^16 a channel.
constexpr quint32 kPairs = 0x00ff00ffu;

inline QRgb packed(quint32 redBlue, quint32 green)
{
    constexpr quint32 half = 0x00800080u;
    return 0xff000000u | (((redBlue + half) >> 8) & kPairs) | ((green + half) & 0x0000ff00u);
}

// `img` (RGB32) shrunk to `size` by averaging the area each result pixel covers, on this thread:
// QImage::scaled() would hand parts of the work to the process's shared thread pool and wait for
// them there, so that re-encodes on several threads queue behind each other and behind whatever
// else the pool runs (thumbnails, pages).
QImage shrink(const QImage &img, const QSize &size)
{
    const int sw = img.width(), dw = size.width(), dh = size.height();
    const Taps across = tapsOf(sw, dw), down = tapsOf(img.height(), dh);
    // one result line at a time: its source lines weighed together, then across
    QImage result(size, QImage::Format_RGB32);
    std::vector<quint32> rb(static_cast<size_t>(sw)), g(static_cast<size_t>(sw));
    std::vector<QRgb> line(static_cast<size_t>(sw));
    for (int y = 0; y < dh; ++y) {
        std::fill(rb.begin(), rb.end(), 0u);
        std::fill(g.begin(), g.end(), 0u);
        const quint32 *w = down.weights.data() + size_t(y) * size_t(down.width);
        for (int k = 0; k < down.width; ++k) {
            const quint32 weight = w[k];
            if (weight == 0)
                continue;
            const QRgb *src = reinterpret_cast<const QRgb *>(img.constScanLine(down.first[size_t(y)] + k));
            for (int x = 0; x < sw; ++x) {
                rb[size_t(x)] += (src[x] & kPairs) * weight;
                g[size_t(x)] += ((src[x] >> 8) & 0xffu) * weight;
            }
        }
        for (int x = 0; x < sw; ++x)
            line[size_t(x)] = packed(rb[size_t(x)], g[size_t(x)]);
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const int width = across.width;
        for (int x = 0; x < dw; ++x) {
            const quint32 *wx = across.weights.data() + size_t(x) * size_t(width);
            const QRgb *p = line.data() + across.first[size_t(x)];
            quint32 sumRb = 0, sumG = 0;
            for (int k = 0; k < width; ++k) {
                sumRb += (p[k] & kPairs) * wx[k];
                sumG += ((p[k] >> 8) & 0xffu) * wx[k];
            }
            out[x] = packed(sumRb, sumG);
        }
    }
    return result;
}

// libjpeg decodes at 1/1, 1/2, 1/4 or 1/8 of the stored size (rounded up); the smallest of those
// that still covers `target` on both sides, as stored.
QSize jpegDecodeSize(const QSize &stored, const QSize &target)
{
    QSize best = stored;
    for (int denom : {2, 4, 8}) {
        const QSize s((stored.width() + denom - 1) / denom, (stored.height() + denom - 1) / denom);
        if (s.width() < target.width() || s.height() < target.height())
            break;
        best = s;
    }
    return best;
}

// The photo decoded upright at `size` as opaque RGB32; null when it cannot be. A JPEG is decoded
// at the libjpeg scale nearest above the size and shrunk on this thread.
QImage decode(QImageReader &reader, bool turned, const QSize &own, const QSize &size)
{
    const QSize stored = turned ? own.transposed() : own, target = turned ? size.transposed() : size;
    const bool jpeg = reader.format() == "jpeg" || reader.format() == "jpg";
    // The reader scales the stored image before it turns it.
    if (jpeg) {
        const QSize at = jpegDecodeSize(stored, target);
        if (at != stored)
            reader.setScaledSize(at);
    } else if (size != own) {
        reader.setScaledSize(target);
    }
    QImage img = blend::opaqueRgb32(reader.read());
    if (img.isNull() || img.size() == size)
        return img;
    if (img.width() >= size.width() && img.height() >= size.height())
        return shrink(img, size);
    return img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
