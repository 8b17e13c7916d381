#include "testphotos.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

QImage photoLike(const QSize &size, int seed, int grain, double detail)
{
    QImage img(size, QImage::Format_RGB32);
    quint32 noise = 2166136261u ^ quint32(seed * 7919);
    const double fx1 = (0.002 + 0.001 * (seed % 3)) * detail, fy1 = 0.003 * detail;
    const double fx2 = (0.011 + 0.002 * (seed % 5)) * detail, fy2 = 0.007 * detail;
    const int w = size.width(), h = size.height(), span = 2 * grain + 1;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // Two separate bytes of one noise step give two offsets from -grain to grain: with
            // grain 12, span is 25 and the results run from -12 to 12.
            const int n1 = int((noise >> 24) % span) - grain, n2 = int(((noise >> 16) & 0xff) % span) - grain;
            const double s = 40 * std::sin(x * fx1 + y * fy1 + seed) + 25 * std::sin(x * fx2) * std::cos(y * fy2);
            const int r = int(x * 160 / w + 50 + s) + n1;
            const int g = int(y * 150 / h + 60 + s * 0.8) + n2;
            const int b = int((x + y) * 120 / (w + h) + 70 - s * 0.6) + (n1 + n2) / 2;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

QString writePhoto(const QString &path, int width, int height, quint32 seed, int quality, int grain)
{
    // The result of mkpath is not checked; a folder that could not be made shows up as a failed
    // write, which returns an empty string.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    return writer.write(photoLike(QSize(width, height), int(seed), grain)) ? path : QString();
}

namespace {

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void entry(QByteArray &b, quint16 tag, quint16 type, quint32 value)
{
    put16(b, tag);
    put16(b, type);
    put32(b, 1);
    put32(b, value);
}

} // namespace

QByteArray encodeJpeg(const QImage &img, int quality)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", quality);
    return out;
}

QByteArray exifSegment(const QByteArray &thumb, int orientation)
{
    QByteArray tiff("II", 2);
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 1);
    entry(tiff, 0x0112, 3, quint32(orientation));
    const quint32 ifd1 = 8 + 2 + 12 + 4;
    put32(tiff, ifd1);
    put16(tiff, 3);
    entry(tiff, 0x0103, 3, 6);
    entry(tiff, 0x0201, 4, ifd1 + 2 + 3 * 12 + 4);
    entry(tiff, 0x0202, 4, quint32(thumb.size()));
    put32(tiff, 0);
    tiff.append(thumb);
    QByteArray seg("\xFF\xE1", 2);
    char len[2];
    qToBigEndian<quint16>(quint16(2 + 6 + tiff.size()), len);
    seg.append(len, 2);
    seg.append("Exif\0\0", 6);
    return seg + tiff;
}

QByteArray withExifThumbnail(const QByteArray &jpeg, const QByteArray &thumb, int orientation)
{
    return jpeg.left(2) + exifSegment(thumb, orientation) + jpeg.mid(2);
}

QImage cameraThumbnail(const QImage &stored, const QSize &box)
{
    const QImage picture = stored.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage out(box, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage((box.width() - picture.width()) / 2, (box.height() - picture.height()) / 2, picture);
    return out;
}

namespace {
void be16(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}
void be32(QByteArray &b, quint32 v)
{
    be16(b, quint16(v >> 16));
    be16(b, quint16(v & 0xffff));
}
// `jpeg` with an APP1 Exif block holding the big-endian TIFF structure `tiff`, right after its
// start marker.
QByteArray withExifBlock(const QByteArray &jpeg, const QByteArray &tiff)
{
    QByteArray app1("\xff\xe1", 2);
    const QByteArray body = QByteArray("Exif\0\0", 6) + QByteArray("MM\0\x2a\0\0\0\x08", 8) + tiff;
    be16(app1, quint16(body.size() + 2));
    return jpeg.left(2) + app1 + body + jpeg.mid(2);
}
} // namespace

QByteArray withExifDate(const QByteArray &jpeg, const QByteArray &date)
{
    // IFD0 at 8: one entry (DateTime), next 0; then the text.
    QByteArray tiff;
    be16(tiff, 1);
    be16(tiff, 0x0132), be16(tiff, 2), be32(tiff, quint32(date.size() + 1)), be32(tiff, 8 + 2 + 12 + 4);
    be32(tiff, 0);
    tiff += date + '\0';
    return withExifBlock(jpeg, tiff);
}

QByteArray withExifDates(const QByteArray &jpeg, const QByteArray &changed, const QByteArray &original)
{
    // IFD0 at 8: two entries (DateTime, Exif IFD pointer), next 0; then the Exif IFD, then texts.
    const quint32 ifd0 = 8, exifIfd = ifd0 + 2 + 2 * 12 + 4, texts = exifIfd + 2 + 12 + 4;
    const quint32 changedSize = quint32(changed.size() + 1), originalSize = quint32(original.size() + 1);
    QByteArray tiff;
    be16(tiff, 2);
    be16(tiff, 0x0132), be16(tiff, 2), be32(tiff, changedSize), be32(tiff, texts);
    be16(tiff, 0x8769), be16(tiff, 4), be32(tiff, 1), be32(tiff, exifIfd);
    be32(tiff, 0);
    be16(tiff, 1);
    be16(tiff, 0x9003), be16(tiff, 2), be32(tiff, originalSize), be32(tiff, texts + changedSize);
    be32(tiff, 0);
    tiff += changed + '\0' + original + '\0';
    return withExifBlock(jpeg, tiff);
}

QString writeDatedPhoto(const QString &path, int width, int height, quint32 seed, const QByteArray &date)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    const QByteArray jpeg = withExifDate(encodeJpeg(photoLike(QSize(width, height), int(seed), 12), 90), date);
    return f.write(jpeg) == jpeg.size() && f.flush() ? path : QString();
}
