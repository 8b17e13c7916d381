#pragma once
// Thumbnails of photos for the thumbnail lists, and their loading in the background.
//
// A thumbnail is decoded straight at its shown size: QImageReader::setScaledSize lets libjpeg
// decode a camera JPEG at 1/8 of its resolution, and a JPEG whose Exif block carries a thumbnail
// at least as large as the shown one is made from that thumbnail without touching the main
// image; black bands that fit a thumbnail of other proportions to the photo are cut off first. The Exif orientation is
// applied, so a photo taken upright shows upright.
//
// Photos come from the customer: the same checks as for photos shown on a page (regular files
// only, declared size and file size within renderlimits, an allocation limit on every reader);
// a file that gives no thumbnail gives a null image and says why.
#include "photocache.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QThreadPool;

class Thumbnailer
{
public:
    using Status = PhotoCache::Status;

    // Bytes at the start of a file searched for the Exif block.
    static constexpr int kExifScanBytes = 64 * 1024;
    // What a thumbnail decode may allocate. Formats without scaled decoding (BMP, PNG) are decoded
    // at their own size first, and several lists decode at once, so the limit is lower than a
    // page photo's: a BMP of more than 64 megapixels gets no thumbnail.
    static constexpr int kAllocationMB = 256;
    // An embedded Exif thumbnail larger than this on a side is not a thumbnail: it is not used.
    static constexpr int kMaxEmbeddedSide = 2048;

    // Where an Exif thumbnail lies in a JPEG, found by hand in its first bytes.
    struct ExifThumb
    {
        qint64 offset = -1; // from the start of the file; -1 when there is none
        qint64 length = 0;
        bool isValid() const { return offset >= 0 && length > 0; }
    };
    // The embedded thumbnail of a JPEG whose first bytes are `head` (SOI, then APP segments).
    // Every offset is checked against `head`: a thumbnail that does not lie wholly inside it is
    // reported as none.
    static ExifThumb findExifThumbnail(const QByteArray &head);

    // The part of an embedded thumbnail that shows a photo of `photo`'s proportions (both in the
    // stored orientation): the whole thumbnail when the proportions agree; the middle when the
    // rest is near-black bands of equal height at both ends (rows) or both sides (columns), as
    // most cameras store a 3:2 photo in a 160x120 thumbnail; null when it is neither (the
    // thumbnail was stretched or cut, and does not stand for the photo).
    static QRect pictureArea(const QImage &thumbnail, const QSize &photo);

    // The size a photo of `source` pixels is shown at in a cell: the cell's height when the photo
    // is taller than the cell in proportion (width = w x cell height / h, truncated), else the
    // cell's width (height = h x cell width / w); at least one pixel a side. The cell itself when
    // the source size is unknown.
    static QSize fitSize(const QSize &source, const QSize &cell);

    // Opaque RGB32 thumbnail of fitSize(oriented photo size, cell) (transparent pictures over
    // black). Null when the file gives none or the cell is empty; `status` says why.
    static QImage thumbnail(const QString &path, const QSize &cell, Status *status = nullptr);
};

// Thumbnails of a list of files, decoded on the program's one thumbnail thread pool and reported
// on the thread that owns the loader, those decoded close together in one go: a thumbnail waits
// at most a few milliseconds to be reported, and the last one of the list none. Files are started in list order, so the first thumbnails
// arrive first. Every loader uses at most `workers` threads of the pool at a time (0: as many as
// the pool has), so several lists share the pool instead of each queueing all of its files.
class ThumbLoader : public QObject
{
    Q_OBJECT
public:
    explicit ThumbLoader(QObject *parent = nullptr, int workers = 0);
    ~ThumbLoader() override;

    // The pool shared by every loader of the program: at most as many threads as cores.
    static QThreadPool *pool();

    // Starts decoding `paths` at `cell`; a load still running is stopped first.
    void start(const QStringList &paths, const QSize &cell);
    // Files not yet started are not started; a file being decoded finishes, but its thumbnail is
    // no longer reported. Returns at once.
    void stop();
    // Some thumbnail of the current load is still to be reported.
    bool isRunning() const;

signals:
    // The thumbnail of paths[index], null when the file gives none.
    void thumbReady(int index, const QImage &image);
    // Every thumbnail of the load has been reported.
    void finished();

private:
    struct Load;
    static void schedule(const std::shared_ptr<Load> &load);
    void handOver(const std::shared_ptr<Load> &load);
    void deliver(const std::shared_ptr<Load> &load, int index, const QImage &image);

    int m_workers;
    std::shared_ptr<Load> m_load;
    int m_reported = 0;
};
