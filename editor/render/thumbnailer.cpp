#include "thumbnailer.h"

#include "blend.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>

using Status = Thumbnailer::Status;

namespace {

void report(Status *status, Status value)
{
    if (status)
        *status = value;
}

// Reads from a file for a QImageReader and notes whether the reads reached the end of the file
// without an end-of-image marker in the last bytes. libjpeg takes a JPEG cut short for complete
// (it fills the rest grey with a warning); this tells the two apart. A complete JPEG ends with
// the marker, or has data after it that the decoder never reaches.
class TailWatch : public QIODevice
{
public:
    explicit TailWatch(QFile *file) : m_file(file)
    {
        m_file->seek(0);
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file->size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_file->seek(pos); }
    bool endedWithoutMarker() const { return m_reachedEnd && !m_tail.contains("\xFF\xD9"); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = m_file->read(data, maxSize);
        if (n > 0 && m_file->atEnd()) {
            // The byte before this read too, so a marker split between two reads is seen.
            m_tail = QByteArray(1, m_last) + QByteArray(data, n);
            m_reachedEnd = true;
        }
        if (n > 0)
            m_last = data[n - 1];
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile *m_file;
    QByteArray m_tail;
    char m_last = 0;
    bool m_reachedEnd = false;
};

// What QImageReader's automatic transformation does to a decoded image: mirror and flip first,
// then a quarter turn clockwise.
QImage oriented(QImage img, QImageIOHandler::Transformations t)
{
    if (t == QImageIOHandler::TransformationNone || img.isNull())
        return img;
    img = img.mirrored(t.testFlag(QImageIOHandler::TransformationMirror),
                       t.testFlag(QImageIOHandler::TransformationFlip));
    if (t.testFlag(QImageIOHandler::TransformationRotate90))
        img = img.transformed(QTransform().rotate(90));
    return img;
}

// The image at exactly `size` (a reader without scaled decoding, or one that was asked to
// enlarge, may give another size).
QImage atSize(QImage img, const QSize &size)
{
    if (!img.isNull() && img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

// Same proportions within 2 %: a camera's thumbnail of another aspect carries black bands.
bool sameAspect(const QSize &a, const QSize &b)
{
    const double ra = double(a.width()) / a.height(), rb = double(b.width()) / b.height();
    return std::abs(ra - rb) <= 0.02 * rb;
}

// The embedded thumbnail as the photo's thumbnail of `target` pixels (oriented), or null when it
// is not a JPEG, not large enough in both directions or of other proportions than the photo.
QImage fromEmbedded(const QByteArray &data, QImageIOHandler::Transformations t, const QSize &orientedPhoto,
                    const QSize &target)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAllocationLimit(16);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty() || stored.width() > Thumbnailer::kMaxEmbeddedSide ||
        stored.height() > Thumbnailer::kMaxEmbeddedSide)
        return QImage();
    const bool turned = t.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize own = turned ? stored.transposed() : stored;
    if (own.width() < target.width() || own.height() < target.height() || !sameAspect(own, orientedPhoto))
        return QImage();
    reader.setScaledSize(turned ? target.transposed() : target);
    return atSize(oriented(reader.read(), t), target);
}

quint32 readU16(const uchar *p, bool big)
{
    return big ? (quint32(p[0]) << 8 | p[1]) : (quint32(p[1]) << 8 | p[0]);
}

quint32 readU32(const uchar *p, bool big)
{
    return big ? (quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3])
               : (quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0]);
}

// The thumbnail in a TIFF block of `size` bytes (the Exif APP1 segment after "Exif\0\0"), as an
// offset into that block; every offset is checked against the block.
Thumbnailer::ExifThumb thumbInTiff(const uchar *tiff, qint64 size)
{
    Thumbnailer::ExifThumb none;
    if (size < 8)
        return none;
    bool big;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else if (tiff[0] == 'I' && tiff[1] == 'I')
        big = false;
    else
        return none;
    if (readU16(tiff + 2, big) != 42)
        return none;
    // IFD0 only gives the place of IFD1.
    const qint64 ifd0 = readU32(tiff + 4, big);
    if (ifd0 < 8 || ifd0 + 2 > size)
        return none;
    const qint64 count0 = readU16(tiff + ifd0, big);
    const qint64 next = ifd0 + 2 + count0 * 12;
    if (next + 4 > size)
        return none;
    const qint64 ifd1 = readU32(tiff + next, big);
    if (ifd1 < 8 || ifd1 == ifd0 || ifd1 + 2 > size)
        return none;
    const qint64 count1 = readU16(tiff + ifd1, big);
    if (ifd1 + 2 + count1 * 12 > size)
        return none;
    qint64 offset = -1, length = 0;
    for (qint64 k = 0; k < count1; ++k) {
        const uchar *e = tiff + ifd1 + 2 + k * 12;
        const quint32 tag = readU16(e, big), type = readU16(e + 2, big), n = readU32(e + 4, big);
        if (n != 1 || (type != 3 && type != 4))
            continue;
        const qint64 value = type == 3 ? readU16(e + 8, big) : readU32(e + 8, big);
        if (tag == 0x0201)
            offset = value;
        else if (tag == 0x0202)
            length = value;
    }
    if (offset < 8 || length < 4 || offset + length > size)
        return none;
    if (tiff[offset] != 0xFF || tiff[offset + 1] != 0xD8)
        return none;
    return {offset, length};
}

} // namespace

Thumbnailer::ExifThumb Thumbnailer::findExifThumbnail(const QByteArray &head)
{
    const auto *d = reinterpret_cast<const uchar *>(head.constData());
    const qint64 size = head.size();
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return {};
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (d[pos] != 0xFF)
            return {};
        const uchar marker = d[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the picture data begins: no Exif block before it
            return {};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            pos += 2;
            continue;
        }
        const qint64 length = readU16(d + pos + 2, true);
        if (length < 2)
            return {};
        const qint64 body = pos + 4, end = std::min(pos + 2 + length, size);
        if (marker == 0xE1 && end - body >= 6 && memcmp(d + body, "Exif\0\0", 6) == 0) {
            const qint64 tiff = body + 6;
            ExifThumb t = thumbInTiff(d + tiff, end - tiff);
            if (t.isValid()) {
                t.offset += tiff;
                return t;
            }
            return {};
        }
        pos += 2 + length;
    }
    return {};
}

QSize Thumbnailer::fitSize(const QSize &source, const QSize &cell)
{
    if (cell.width() <= 0 || cell.height() <= 0)
        return QSize();
    if (source.width() <= 0 || source.height() <= 0)
        return cell;
    const qint64 w = source.width(), h = source.height();
    if (w * cell.height() <= h * cell.width()) // as tall as the cell or taller
        return QSize(std::max<qint64>(1, w * cell.height() / h), cell.height());
    return QSize(cell.width(), std::max<qint64>(1, h * cell.width() / w));
}

QImage Thumbnailer::thumbnail(const QString &path, const QSize &cell, Status *status)
{
    if (cell.width() <= 0 || cell.height() <= 0) {
        report(status, Status::NoFile);
        return QImage();
    }
    // Regular file, file size and declared size within the limits of a photo.
    const QSize checked = PhotoCache::imageSize(path, status);
    if (!checked.isValid())
        return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(status, Status::NoFile);
        return QImage();
    }
    const QByteArray head = file.read(kExifScanBytes);
    // The embedded thumbnail stands for the photo only when the photo is complete: it must end
    // with its end marker (a photo with data after it is decoded in full, which tells).
    char last[2] = {0, 0};
    const bool endsWithMarker =
        file.seek(file.size() - 2) && file.read(last, 2) == 2 && uchar(last[0]) == 0xFF && uchar(last[1]) == 0xD9;
    TailWatch device(&file);
    QImageReader reader(&device);
    reader.setAllocationLimit(kAllocationMB);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool jpeg = reader.format() == "jpeg";
    // The reader scales in the stored orientation and turns afterwards.
    const QImageIOHandler::Transformations t = reader.transformation();
    const bool turned = t.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize own = turned ? stored.transposed() : stored;
    // The check gave the size as shown; a file that reads otherwise changed since it was checked.
    if (own != checked) {
        report(status, Status::NotAnImage);
        return QImage();
    }
    const QSize target = fitSize(own, cell);

    if (jpeg && endsWithMarker) {
        const ExifThumb exif = findExifThumbnail(head);
        QImage img = exif.isValid() ? fromEmbedded(head.mid(exif.offset, exif.length), t, own, target) : QImage();
        if (!img.isNull()) {
            report(status, Status::Decoded);
            return blend::opaqueRgb32(std::move(img));
        }
    }

    reader.setScaledSize(turned ? target.transposed() : target);
    QImage img = reader.read();
    if (img.isNull() || (jpeg && device.endedWithoutMarker())) {
        report(status, Status::Damaged);
        return QImage();
    }
    report(status, Status::Decoded);
    return blend::opaqueRgb32(atSize(std::move(img), target));
}

// One load of a list: the files, the next one to start and who is told. A stopped load keeps
// running the decodes it had started, but reports nothing.
struct ThumbLoader::Load
{
    QStringList paths;
    QSize cell;
    std::atomic<int> next{0};
    std::atomic<bool> cancelled{false};
    QMutex mutex;
    ThumbLoader *owner = nullptr; // guarded by mutex; null once stopped
};

ThumbLoader::ThumbLoader(QObject *parent, int workers) : QObject(parent), m_workers(workers) {}

ThumbLoader::~ThumbLoader()
{
    stop();
}

QThreadPool *ThumbLoader::pool()
{
    static QThreadPool *const shared = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        // Decodes still running when the application goes are waited for while it still exists.
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                ThumbLoader::pool()->clear();
                ThumbLoader::pool()->waitForDone();
            });
        return p;
    }();
    return shared;
}

void ThumbLoader::start(const QStringList &paths, const QSize &cell)
{
    stop();
    m_reported = 0;
    if (paths.isEmpty())
        return;
    auto load = std::make_shared<Load>();
    load->paths = paths;
    load->cell = cell;
    load->owner = this;
    m_load = load;
    const int workers = m_workers > 0 ? m_workers : pool()->maxThreadCount();
    for (int k = 0; k < std::min<qsizetype>(workers, paths.size()); ++k)
        schedule(load);
}

// Decodes the next file of a load, then queues the next one behind whatever else waits for the
// pool, so lists loading at the same time share it.
void ThumbLoader::schedule(const std::shared_ptr<Load> &load)
{
    pool()->start([load] {
        if (load->cancelled)
            return;
        const int i = load->next.fetch_add(1);
        if (i >= load->paths.size())
            return;
        const QImage image = Thumbnailer::thumbnail(load->paths.at(i), load->cell);
        QMutexLocker lock(&load->mutex);
        if (!load->owner)
            return;
        ThumbLoader *owner = load->owner;
        QMetaObject::invokeMethod(
            owner, [owner, load, i, image] { owner->deliver(load, i, image); }, Qt::QueuedConnection);
        if (load->next < load->paths.size())
            schedule(load);
    });
}

void ThumbLoader::stop()
{
    if (!m_load)
        return;
    m_load->cancelled = true;
    {
        QMutexLocker lock(&m_load->mutex);
        m_load->owner = nullptr;
    }
    m_load.reset();
}

bool ThumbLoader::isRunning() const
{
    return m_load && m_reported < m_load->paths.size();
}

void ThumbLoader::deliver(const std::shared_ptr<Load> &load, int index, const QImage &image)
{
    if (load != m_load)
        return;
    const bool last = ++m_reported == load->paths.size();
    emit thumbReady(index, image);
    if (last && load == m_load)
        emit finished();
}
