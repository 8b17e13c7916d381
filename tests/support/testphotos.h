#pragma once
// Camera-like photos for tests and benchmarks: gradients, soft scene structure and sensor grain,
// so that a JPEG of them is as large per pixel as a camera's (more grain, more bits per pixel;
// `detail` scales the scene's frequencies). Deterministic per seed.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

QImage photoLike(const QSize &size, int seed, int grain, double detail = 1.0);
// Writes a camera-like JPEG (folders created); the path, or empty on failure.
QString writePhoto(const QString &path, int width, int height, quint32 seed = 1, int quality = 90, int grain = 12);
// The image as a JPEG of `quality`, in memory.
QByteArray encodeJpeg(const QImage &img, int quality);
// An Exif APP1 segment with `orientation` and the JPEG `thumb` in IFD1, as cameras write it.
QByteArray exifSegment(const QByteArray &thumb, int orientation = 1);
// `jpeg` with that segment right after its start marker.
QByteArray withExifThumbnail(const QByteArray &jpeg, const QByteArray &thumb, int orientation = 1);
// `jpeg` with an Exif block whose DateTime (IFD0) is `date` ("yyyy:MM:dd HH:mm:ss"), big-endian
// as many cameras write it.
QByteArray withExifDate(const QByteArray &jpeg, const QByteArray &date);
// `jpeg` with an Exif block naming `changed` as DateTime (in IFD0) and `original` as
// DateTimeOriginal (in the Exif IFD), big-endian as many cameras write it.
QByteArray withExifDates(const QByteArray &jpeg, const QByteArray &changed, const QByteArray &original);
// A camera-like JPEG of `width` x `height` taken at `date` (folders created); the path, or empty.
QString writeDatedPhoto(const QString &path, int width, int height, quint32 seed, const QByteArray &date);
// A camera's Exif thumbnail of the stored picture `stored`: scaled to fit `box` with its
// proportions kept and centred on black, so a 3:2 photo gets black bands above and below.
QImage cameraThumbnail(const QImage &stored, const QSize &box = QSize(160, 120));
