#pragma once
// Small synthetic pictures and pixel checks shared by the rendering tests.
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

} // namespace renderfix
