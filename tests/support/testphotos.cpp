#include "testphotos.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <cmath>

QImage photoLike(int width, int height, quint32 seed)
{
    QImage img(width, height, QImage::Format_RGB32);
    quint32 s = seed * 2654435761u + 12345u;
    const double fx = 2.0 + seed % 5, fy = 1.5 + seed % 3;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            s = s * 1664525u + 1013904223u;
            const int noise = int((s >> 24) % 25) - 12;
            const double light = 0.5 + 0.5 * std::sin(u * fx * 3.1416 + v * fy * 2.0);
            const int r = int(60 + 150 * light * (1.0 - v)) + noise;
            const int g = int(80 + 120 * u * light) + noise;
            const int b = int(90 + 140 * v * (1.0 - light * 0.5)) + noise;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

QString writePhoto(const QString &path, int width, int height, quint32 seed, int quality)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    return writer.write(photoLike(width, height, seed)) ? path : QString();
}
