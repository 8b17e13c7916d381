#include "autofill.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace autofill {
namespace {

constexpr qint64 kExifScanBytes = 64 * 1024;

quint32 u16(const uchar *p, bool big)
{
    return big ? (quint32(p[0]) << 8 | p[1]) : (quint32(p[1]) << 8 | p[0]);
}

quint32 u32(const uchar *p, bool big)
{
    return big ? (quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3])
               : (quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0]);
}

// The ASCII value of `tag` in the IFD at `ifd`, or the offset of the IFD that tag 0x8769 names
// (in *sub); every offset is checked against the block.
QByteArray asciiTag(const uchar *tiff, qint64 size, qint64 ifd, bool big, quint32 tag, qint64 *sub)
{
    if (ifd < 8 || ifd + 2 > size)
        return QByteArray();
    const qint64 count = u16(tiff + ifd, big);
    if (ifd + 2 + count * 12 > size)
        return QByteArray();
    QByteArray found;
    for (qint64 k = 0; k < count; ++k) {
        const uchar *e = tiff + ifd + 2 + k * 12;
        const quint32 t = u16(e, big), type = u16(e + 2, big), n = u32(e + 4, big);
        if (t == 0x8769 && sub && (type == 4 || type == 13) && n == 1)
            *sub = u32(e + 8, big);
        if (t == tag && type == 2 && n >= 19 && n < 64) {
            const qint64 at = n <= 4 ? (e + 8 - tiff) : qint64(u32(e + 8, big));
            if (at >= 8 && at + n <= size)
                found = QByteArray(reinterpret_cast<const char *>(tiff + at), 19);
        }
    }
    return found;
}

QDateTime parseDate(const QByteArray &text)
{
    // "YYYY:MM:DD HH:MM:SS"
    QDateTime d = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return d.isValid() ? d : QDateTime();
}

double shapeMismatch(const QSize &photo, const QSize &frame)
{
    if (photo.isEmpty() || frame.isEmpty())
        return 1e9;
    return std::abs(std::log(double(photo.width()) / photo.height()) -
                    std::log(double(frame.width()) / frame.height()));
}

} // namespace

QDateTime exifDate(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QDateTime();
    const QByteArray head = f.read(kExifScanBytes);
    const auto *d = reinterpret_cast<const uchar *>(head.constData());
    const qint64 end = head.size();
    if (end < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return QDateTime();
    qint64 at = 2;
    while (at + 4 <= end && d[at] == 0xFF) {
        const int marker = d[at + 1];
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break; // the picture data: no Exif block after it
        const qint64 length = u16(d + at + 2, true);
        const qint64 body = at + 4, next = at + 2 + length;
        if (length < 2 || next > end)
            break;
        if (marker == 0xE1 && next - body >= 14 && memcmp(d + body, "Exif\0\0", 6) == 0) {
            const uchar *tiff = d + body + 6;
            const qint64 size = next - body - 6;
            if (!((tiff[0] == 'M' && tiff[1] == 'M') || (tiff[0] == 'I' && tiff[1] == 'I')))
                return QDateTime();
            const bool big = tiff[0] == 'M';
            if (u16(tiff + 2, big) != 42)
                return QDateTime();
            qint64 sub = -1;
            const QByteArray changed = asciiTag(tiff, size, u32(tiff + 4, big), big, 0x0132, &sub);
            const QDateTime original = parseDate(asciiTag(tiff, size, sub, big, 0x9003, nullptr));
            return original.isValid() ? original : parseDate(changed);
        }
        at = next;
    }
    return QDateTime();
}

QDateTime captureTime(const QString &path)
{
    const QDateTime exif = exifDate(path);
    if (exif.isValid())
        return exif;
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

QList<int> captureOrder(const QList<Photo> &photos)
{
    QList<int> order;
    for (int i = 0; i < photos.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QDateTime &ta = photos[a].taken, &tb = photos[b].taken;
        if (ta.isValid() != tb.isValid())
            return ta.isValid();
        return ta.isValid() && ta < tb;
    });
    return order;
}

QList<Placement> plan(const QList<Frame> &frames, const QList<Photo> &photos, int lookahead)
{
    QList<int> queue = captureOrder(photos);
    QList<Placement> out;
    lookahead = std::max(1, lookahead);
    for (int f = 0; f < frames.size() && !queue.isEmpty(); ++f) {
        int best = 0;
        double bestMismatch = shapeMismatch(photos[queue[0]].size, frames[f].size);
        for (int k = 1; k < std::min<int>(lookahead, int(queue.size())); ++k) {
            const double m = shapeMismatch(photos[queue[k]].size, frames[f].size);
            if (m < bestMismatch - 1e-9) {
                best = k;
                bestMismatch = m;
            }
        }
        out.append({f, queue.takeAt(best)});
    }
    return out;
}

} // namespace autofill
