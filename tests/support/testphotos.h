#pragma once
// Camera-like test photos: smooth light with fine texture, so that a JPEG of them is as large
// per pixel as a real photo (2-4 bits per pixel at quality 90), deterministic per seed.
#include <QImage>
#include <QString>

QImage photoLike(int width, int height, quint32 seed = 1);
// Writes a photo-like JPEG (folders created); the path, or empty on failure.
QString writePhoto(const QString &path, int width, int height, quint32 seed = 1, int quality = 90);
