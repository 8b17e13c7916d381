#include "blend.h"

#include <QPainter>

#include <algorithm>

namespace blend {

// Negative sizes are raised to 0, which gives a null image that the blends below skip.
QImage filled(int width, int height, QRgb color)
{
    QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    img.fill(color);
    return img;
}

QImage toRgb32(const QImage &img)
{
    if (img.format() == QImage::Format_RGB32)
        return img;
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage opaqueRgb32(QImage img)
{
    if (img.isNull())
        return img;
    // Painting over black weights each colour by its alpha: half-transparent white turns mid-grey,
    // and a fully transparent pixel turns black whatever colour it stores.
    if (img.hasAlphaChannel()) {
        QImage out(img.size(), QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        p.drawImage(0, 0, img);
        return out;
    }
    return toRgb32(img);
}

namespace {
// The weights add up to 255 but the sum is divided by 256, so a result can be one too low: 255
// mixed with 255 gives 65025 >> 8 = 254. It cannot exceed a byte, so mixPixel can join the
// channels without masking.
inline quint32 mixChannel(quint32 a, quint32 b, quint32 m)
{
    return (a * m + b * (255 - m)) >> 8;
}

inline QRgb mixPixel(QRgb a, QRgb b, quint32 m)
{
    const quint32 r = mixChannel((a >> 16) & 0xff, (b >> 16) & 0xff, m);
    const quint32 g = mixChannel((a >> 8) & 0xff, (b >> 8) & 0xff, m);
    const quint32 bl = mixChannel(a & 0xff, b & 0xff, m);
    return 0xff000000u | (r << 16) | (g << 8) | bl;
}

bool isByteMask(const QImage &mask)
{
    return mask.format() == QImage::Format_Grayscale8 || mask.format() == QImage::Format_Alpha8;
}

// A mask as the blends read it: a byte mask as it is, anything else as RGB32 (its blue byte).
QImage maskSource(const QImage &mask)
{
    return isByteMask(mask) ? mask : toRgb32(mask);
}

inline quint32 maskValue(const uchar *line, int x, bool bytes)
{
    return bytes ? line[x] : reinterpret_cast<const QRgb *>(line)[x] & 0xff;
}

int commonWidth(const QImage &a, const QImage &b, const QImage &c, const QImage &d)
{
    return std::min({a.width(), b.width(), c.width(), d.width()});
}
int commonHeight(const QImage &a, const QImage &b, const QImage &c, const QImage &d)
{
    return std::min({a.height(), b.height(), c.height(), d.height()});
}
} // namespace

void mix(QImage &dst, const QImage &a, const QImage &b, const QImage &mask)
{
    if (dst.isNull() || a.isNull() || b.isNull() || mask.isNull())
        return;
    // dst is written through the pointer taken before the sources hold its data (dst may be a or
    // b): scanLine() would copy the whole image once they share it. Each pixel is read before it
    // is written.
    uchar *const out = dst.bits();
    const qsizetype outLine = dst.bytesPerLine();
    const QImage ca = toRgb32(a), cb = toRgb32(b), cm = maskSource(mask);
    const int w = commonWidth(dst, ca, cb, cm), h = commonHeight(dst, ca, cb, cm);
    const bool bytes = isByteMask(cm);
    for (int y = 0; y < h; ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(ca.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(cb.constScanLine(y));
        const uchar *pm = cm.constScanLine(y);
        QRgb *pd = reinterpret_cast<QRgb *>(out + y * outLine);
        for (int x = 0; x < w; ++x) {
            const quint32 m = maskValue(pm, x, bytes);
            if (m == 255)
                pd[x] = pa[x] | 0xff000000u;
            else if (m == 0)
                pd[x] = pb[x] | 0xff000000u;
            else
                pd[x] = mixPixel(pa[x], pb[x], m);
        }
    }
}

void ringMix(QImage &dst, const QImage &frame, const QImage &photo, const QImage &ring)
{
    if (dst.isNull() || frame.isNull() || photo.isNull() || ring.isNull())
        return;
    uchar *const out = dst.bits();
    const qsizetype outLine = dst.bytesPerLine();
    const QImage cf = toRgb32(frame), cp = toRgb32(photo), cr = maskSource(ring);
    const int w = commonWidth(dst, cf, cp, cr), h = commonHeight(dst, cf, cp, cr);
    const bool bytes = isByteMask(cr);
    for (int y = 0; y < h; ++y) {
        const QRgb *pf = reinterpret_cast<const QRgb *>(cf.constScanLine(y));
        const QRgb *pp = reinterpret_cast<const QRgb *>(cp.constScanLine(y));
        const uchar *pr = cr.constScanLine(y);
        QRgb *pd = reinterpret_cast<QRgb *>(out + y * outLine);
        for (int x = 0; x < w; ++x) {
            const quint32 m = maskValue(pr, x, bytes);
            pd[x] = m == 0 ? (pp[x] | 0xff000000u) : mixPixel(pf[x], pp[x], m);
        }
    }
}

QImage maskBytes(const QImage &mask)
{
    if (mask.isNull() || isByteMask(mask))
        return mask;
    const QImage cm = toRgb32(mask);
    QImage out(cm.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < cm.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(cm.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < cm.width(); ++x)
            dst[x] = uchar(src[x] & 0xff);
    }
    return out;
}

void darken(QImage &img, const QRect &area)
{
    if (img.isNull())
        return;
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    // An area outside the image leaves an empty rectangle, and the loops do not run.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb *p = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = p[x];
            // The product is formed before the shift, so 255 becomes 51000 >> 8 = 199. The alpha
            // byte is carried over for ARGB32 images.
            p[x] = (c & 0xff000000u) | ((((c >> 16) & 0xff) * 200 >> 8) << 16) | ((((c >> 8) & 0xff) * 200 >> 8) << 8) |
                   ((c & 0xff) * 200 >> 8);
        }
    }
}

void multiply(QImage &img, const QRect &area, const QImage &shading)
{
    multiply(img, area, shading, area.topLeft());
}

void multiply(QImage &img, const QRect &area, const QImage &shading, const QPoint &origin)
{
    if (img.isNull() || shading.isNull())
        return;
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    const QImage cs = toRgb32(shading);
    // Clipping to the shading's own rectangle as well keeps the shifted indexes below inside it.
    // With origin x = 10, image column 12 reads shading column 2.
    const QRect r = area.intersected(img.rect()).intersected(QRect(origin, cs.size()));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb *p = reinterpret_cast<QRgb *>(img.scanLine(y));
        const QRgb *s = reinterpret_cast<const QRgb *>(cs.constScanLine(y - origin.y()));
        for (int x = r.left(); x <= r.right(); ++x) {
            const quint32 m = s[x - origin.x()] & 0xff;
            // Skipping is needed for an exact result, because 255 * 255 >> 8 would turn white into
            // 254.
            if (m == 255)
                continue;
            const QRgb c = p[x];
            p[x] = (c & 0xff000000u) | ((((c >> 16) & 0xff) * m >> 8) << 16) | ((((c >> 8) & 0xff) * m >> 8) << 8) |
                   ((c & 0xff) * m >> 8);
        }
    }
}

} // namespace blend
