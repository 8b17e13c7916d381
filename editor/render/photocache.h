#pragma once
// Decoding of photos and pictures at the size they are shown.
//
// A photo is decoded straight at its drawn size with QImageReader::setScaledSize, so libjpeg
// decodes a large JPEG at 1/2 .. 1/8 of its resolution instead of the full image; a layer view
// keeps the last decode and reuses it until the file or the size changes.
#include <QImage>
#include <QSize>
#include <QString>

class PhotoCache
{
public:
    // The image size from the file's header; invalid when the file cannot be read.
    static QSize imageSize(const QString &path);
    // Opaque RGB32 image of exactly `size` (transparent photos over black); null on failure or
    // for an empty size.
    static QImage decodeScaled(const QString &path, const QSize &size);
    // A picture at its own size: ARGB32_Premultiplied when it has transparency, else RGB32.
    static QImage loadPicture(const QString &path);

    // The photo at `size`, decoded on first use. Null when the file cannot be read.
    QImage photo(const QString &path, const QSize &size);
    // The photo's own size (header only), cached with the path.
    QSize sourceSize(const QString &path);
    bool holds(const QString &path, const QSize &size) const { return m_tried && m_path == path && m_size == size; }
    void clear();

private:
    QString m_path; // file of m_image
    QSize m_size;   // size m_image was decoded at
    QImage m_image;
    bool m_tried = false; // a failed decode is not retried at the same path and size
    QString m_sourcePath; // file of m_sourceSize
    QSize m_sourceSize;
};

// A picture with its scaled copies cached per size, so redrawing a layer that did not change
// size scales nothing.
class ScaledPicture
{
public:
    void load(const QString &path);
    void set(const QImage &img);
    bool isNull() const { return m_image.isNull(); }
    QSize size() const { return m_image.size(); }
    const QImage &image() const { return m_image; }
    // The picture scaled to `size` (smooth); null for an empty size or no picture.
    const QImage &scaled(const QSize &size);

private:
    QImage m_image;
    QImage m_scaled;
};
