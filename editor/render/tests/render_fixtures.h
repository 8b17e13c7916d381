#pragma once
// Small synthetic pictures and pixel checks shared by the rendering tests.
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

namespace renderfix {

inline QImage solid(int w, int h, QRgb c, QImage::Format f = QImage::Format_RGB32)
{
    QImage img(w, h, f);
    img.fill(c);
    return img;
}

inline QRgb grey(int v)
{
    return qRgb(v, v, v);
}

// Saves `img` under `dir` as `name` (format from the suffix) and returns the full path.
inline QString save(const QString &dir, const QString &name, const QImage &img)
{
    const QString path = dir + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path, nullptr, 100);
    return path;
}

// Left half one colour, right half another.
inline QImage halves(int w, int h, QRgb left, QRgb right)
{
    QImage img = solid(w, h, right);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, QColor::fromRgba(left));
    return img;
}

inline int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Number of pixels in `area` within `tolerance` of `c`.
inline int count(const QImage &img, const QRect &area, QRgb c, int tolerance = 0)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (channelDistance(img.pixel(x, y), c) <= tolerance)
                ++n;
    return n;
}

// A PNG that holds only its header and a few bytes of image data: it declares `width` x `height`
// pixels, so a reader that trusts the header allocates for the declared size.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    auto crc32 = [](const QByteArray &bytes) {
        quint32 c = 0xffffffffu;
        for (const char b : bytes) {
            c ^= quint8(b);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    auto be32 = [](quint32 v) {
        QByteArray out(4, 0);
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (24 - 8 * i)) & 0xff);
        return out;
    };
    auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type) + data;
        return be32(quint32(data.size())) + body + be32(crc32(body));
    };
    QByteArray ihdr = be32(width) + be32(height);
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray(16, 0)) +
           chunk("IEND", QByteArray());
}

} // namespace renderfix
