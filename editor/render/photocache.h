#pragma once
// Decoding of photos and pictures at the size they are shown.
//
// A photo is decoded straight at its drawn size with QImageReader::setScaledSize, so libjpeg
// decodes a large JPEG at 1/2 .. 1/8 of its resolution instead of the full image; a layer view
// keeps the last decode and reuses it until the file or the size changes. A photo shown larger
// than it is stays at its own size (the drawing scales it up), so a photo of 1 x 20000 pixels
// stretched over a layer costs no more than its own pixels.
//
// A photo is shown upright as its Exif orientation says (a camera held upright stores a portrait
// photo as landscape pixels with orientation 6 or 8): every size below is the size as shown,
// width and height swapped against the stored pixels for orientations 5 to 8. Library pictures
// (loadPicture) are drawn as stored.
//
// Files come from the customer and from downloads: only regular files are opened (a FIFO would
// block the reader), the size a file declares is checked against renderlimits before anything is
// decoded, and every reader carries an allocation limit.
#include <QImage>
#include <QSize>
#include <QString>

class PhotoCache
{
public:
    // Why a decode gave no image; what the window can tell the customer.
    enum class Status {
        Decoded,
        NoFile,     // no path, no such file, or not a regular file (a folder, a FIFO, a device)
        NotAnImage, // no readable picture header
        TooLarge,   // the file or the size it declares is beyond renderlimits
        Damaged,    // the header is readable, the picture data is not
    };

    // The image size as shown, from the file's header; invalid when the file is no photo we would
    // decode (see Status).
    static QSize imageSize(const QString &path, Status *status = nullptr);
    // The size a photo of `source` pixels is decoded at to be shown at `wanted`: `wanted` when that
    // is no larger on either side; otherwise the photo scaled by its longer side to `wanted` along
    // that side, never above its own size, and at least one pixel a side.
    static QSize decodeSize(const QSize &source, const QSize &wanted);
    // Opaque RGB32 image to be shown at `size`, of decodeSize(own size, size) (transparent photos
    // over black). Null on failure or for an empty size; `status` says what became of the file.
    static QImage decodeForShowing(const QString &path, const QSize &size, Status *status = nullptr);
    // Opaque RGB32 image of exactly `size` (a page picture stretched over the canvas). Null on
    // failure, for an empty size and for a size beyond renderlimits' screen images.
    static QImage decodeScaled(const QString &path, const QSize &size, Status *status = nullptr);
    // A picture at its own size: ARGB32_Premultiplied when it has transparency, else RGB32. Null
    // beyond renderlimits' pictures.
    static QImage loadPicture(const QString &path, Status *status = nullptr);

    // The photo for showing at `size`, decoded on first use. Null when the file cannot be decoded.
    QImage photo(const QString &path, const QSize &size);
    // What the last look at a file (photo() or sourceSize()) found; NoFile before any.
    Status status() const { return m_status; }
    // The photo's own size as shown (header only), cached with the path.
    QSize sourceSize(const QString &path);
    bool holds(const QString &path, const QSize &size) const { return m_tried && m_path == path && m_size == size; }
    void clear();

private:
    QString m_path; // file of m_image
    QSize m_size;   // size m_image was asked for
    QImage m_image;
    Status m_status = Status::NoFile;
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
    // The picture scaled to `size` (smooth); null for an empty size, a size beyond renderlimits'
    // screen images, or no picture.
    const QImage &scaled(const QSize &size);
    // Lets the scaled copy go (its user keeps what it made of it).
    void dropScaled() { m_scaled = QImage(); }
    qint64 scaledBytes() const { return m_scaled.sizeInBytes(); }

private:
    QImage m_image;
    QImage m_scaled;
};
