#include "thumbnailer.h"

#include "blend.h"
#include "renderlimits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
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

// Near-black as a camera's bands come out of its JPEG coder, by brightness (luma): the coder keeps
// the band's luma but smears the picture's colour into it (chroma at half resolution, ringing in
// the 8x8 blocks the band shares with the picture), so single channels may rise well above black.
constexpr int kBandPeak = 64; // no pixel of a band brighter than this
constexpr int kBandMean = 16; // and the band on average no brighter than this
// A first or last row (column) of the picture this dark on average is a band row the centring
// left: cut off.
constexpr int kEdgeMean = 40;

int luma(QRgb c)
{
    return (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) >> 8;
}

// Mean luma of rows [y0, y1) x columns [x0, x1) of `img` (RGB32), or -1 when a pixel is brighter
// than `peak`.
int meanLuma(const QImage &img, int x0, int x1, int y0, int y1, int peak = 255)
{
    if (x0 >= x1 || y0 >= y1)
        return 0;
    qint64 sum = 0;
    for (int y = y0; y < y1; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = x0; x < x1; ++x) {
            const int level = luma(line[x]);
            if (level > peak)
                return -1;
            sum += level;
        }
    }
    return int(sum / (qint64(x1 - x0) * (y1 - y0)));
}

bool isBand(const QImage &img, int x0, int x1, int y0, int y1)
{
    const int mean = meanLuma(img, x0, x1, y0, y1, kBandPeak);
    return mean >= 0 && mean <= kBandMean;
}

// The embedded thumbnail as the photo's thumbnail of `target` pixels (oriented), or null when it
// is not a JPEG, shows no picture of the photo's proportions (bands cut off) or shows it smaller
// than the target in either direction.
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
    const QSize storedPhoto = turned ? orientedPhoto.transposed() : orientedPhoto;
    const QSize storedTarget = turned ? target.transposed() : target;
    if (stored.width() < storedTarget.width() || stored.height() < storedTarget.height())
        return QImage();
    if (sameAspect(stored, storedPhoto)) {
        // The whole thumbnail is the picture: libjpeg scales it while decoding.
        reader.setScaledSize(storedTarget);
        return atSize(oriented(reader.read(), t), target);
    }
    // Decoded at the smallest of libjpeg's scales (1/2, 1/4, 1/8) whose picture between the bands
    // still covers the target, with a pixel to spare at each band.
    const bool wider = qint64(storedPhoto.width()) * stored.height() > qint64(storedPhoto.height()) * stored.width();
    const double inner = wider ? double(stored.width()) * storedPhoto.height() / storedPhoto.width()
                               : double(stored.height()) * storedPhoto.width() / storedPhoto.height();
    int k = 8;
    while (k > 1 && (stored.width() / k < storedTarget.width() || stored.height() / k < storedTarget.height() ||
                     inner / k - 2 < (wider ? storedTarget.height() : storedTarget.width())))
        k /= 2;
    if (k > 1 && stored.width() % k == 0 && stored.height() % k == 0)
        reader.setScaledSize(stored / k);
    QImage thumb = reader.read();
    if (thumb.isNull())
        return QImage();
    const QRect area = Thumbnailer::pictureArea(thumb, storedPhoto);
    if (area.isEmpty() || area.width() < storedTarget.width() || area.height() < storedTarget.height())
        return QImage();
    return oriented(atSize(thumb.copy(area), storedTarget), t);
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

// The orientation tag (0x0112) of IFD0 in a TIFF block; 1 when there is none.
int orientationInTiff(const uchar *tiff, qint64 size)
{
    if (size < 8 || !((tiff[0] == 'M' && tiff[1] == 'M') || (tiff[0] == 'I' && tiff[1] == 'I')))
        return 1;
    const bool big = tiff[0] == 'M';
    if (readU16(tiff + 2, big) != 42)
        return 1;
    const qint64 ifd0 = readU32(tiff + 4, big);
    if (ifd0 < 8 || ifd0 + 2 > size)
        return 1;
    const qint64 count = readU16(tiff + ifd0, big);
    if (ifd0 + 2 + count * 12 > size)
        return 1;
    for (qint64 k = 0; k < count; ++k) {
        const uchar *e = tiff + ifd0 + 2 + k * 12;
        if (readU16(e, big) == 0x0112 && readU16(e + 2, big) == 3 && readU32(e + 4, big) == 1) {
            const int o = int(readU16(e + 8, big));
            return o >= 1 && o <= 8 ? o : 1;
        }
    }
    return 1;
}

// What the reader turns an image of Exif orientation `o` by (as Qt's JPEG reader maps it).
QImageIOHandler::Transformations transformationOf(int o)
{
    switch (o) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// The facts of a JPEG that its first bytes give: the stored size (its frame header), the Exif
// orientation and the embedded thumbnail. Invalid size when the frame header is not among them.
struct JpegHead
{
    QSize stored;
    int orientation = 1;
    Thumbnailer::ExifThumb thumb;
};

JpegHead readJpegHead(const QByteArray &head)
{
    JpegHead facts;
    const auto *d = reinterpret_cast<const uchar *>(head.constData());
    const qint64 size = head.size();
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return facts;
    bool exifSeen = false;
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (d[pos] != 0xFF)
            return facts;
        const uchar marker = d[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return facts;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        const qint64 length = readU16(d + pos + 2, true);
        if (length < 2)
            return facts;
        const qint64 body = pos + 4, end = std::min(pos + 2 + length, size);
        if (marker == 0xE1 && !exifSeen && end - body >= 6 && memcmp(d + body, "Exif\0\0", 6) == 0) {
            exifSeen = true;
            const qint64 tiff = body + 6;
            facts.orientation = orientationInTiff(d + tiff, end - tiff);
            Thumbnailer::ExifThumb t = thumbInTiff(d + tiff, end - tiff);
            if (t.isValid()) {
                t.offset += tiff;
                facts.thumb = t;
            }
        }
        // A frame header: SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (end - body >= 5)
                facts.stored = QSize(int(readU16(d + body + 3, true)), int(readU16(d + body + 1, true)));
            return facts;
        }
        pos += 2 + length;
    }
    return facts;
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

QRect Thumbnailer::pictureArea(const QImage &thumbnail, const QSize &photo)
{
    if (thumbnail.isNull() || photo.width() <= 0 || photo.height() <= 0)
        return QRect();
    if (sameAspect(thumbnail.size(), photo))
        return thumbnail.rect();
    const QImage img = thumbnail.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const qint64 pw = photo.width(), ph = photo.height();
    // The picture at the photo's proportions, as wide (or as tall) as the thumbnail, centred; the
    // rest must be near-black bands at both ends, of equal height (or width) give or take the
    // odd pixel of the centring.
    // The band's row or column next to the picture may hold part of it (a picture that does not
    // fill whole rows of a thumbnail decoded at a smaller scale): it is not asked to be black, and
    // the picture's own first and last rows or columns are cut off when they are dark (a band row
    // the centring left) or clearly darker than their neighbour (a row half band, half picture).
    const auto trimmed = [&img](int a, int next, bool rows) {
        const auto mean = [&](int i) {
            return rows ? meanLuma(img, 0, img.width(), i, i + 1) : meanLuma(img, i, i + 1, 0, img.height());
        };
        const int m = mean(a), n = mean(next);
        return m <= kEdgeMean || (m + 8 < n && m * 5 < n * 4);
    };
    QRect area;
    if (pw * h > ph * w) { // the photo is wider: bands above and below
        const int inner = int((qint64(w) * ph * 2 + pw) / (2 * pw));
        const int top = (h - inner) / 2, bottom = h - inner - top;
        if (inner <= 2 || top < 1 || bottom < 1)
            return QRect();
        if (!isBand(img, 0, w, 0, std::max(1, top - 1)) || !isBand(img, 0, w, top + inner + (bottom > 1), h))
            return QRect();
        area = QRect(0, top, w, inner);
        if (trimmed(area.top(), area.top() + 1, true))
            area.setTop(area.top() + 1);
        if (trimmed(area.bottom(), area.bottom() - 1, true))
            area.setBottom(area.bottom() - 1);
    } else { // the photo is taller: bands left and right
        const int inner = int((qint64(h) * pw * 2 + ph) / (2 * ph));
        const int left = (w - inner) / 2, right = w - inner - left;
        if (inner <= 2 || left < 1 || right < 1)
            return QRect();
        if (!isBand(img, 0, std::max(1, left - 1), 0, h) || !isBand(img, left + inner + (right > 1), w, 0, h))
            return QRect();
        area = QRect(left, 0, inner, h);
        if (trimmed(area.left(), area.left() + 1, false))
            area.setLeft(area.left() + 1);
        if (trimmed(area.right(), area.right() - 1, false))
            area.setRight(area.right() - 1);
    }
    return area;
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
    // A regular file within a photo's file size; opened only then (opening a FIFO would block).
    const QFileInfo info(path);
    if (!info.isFile()) {
        report(status, Status::NoFile);
        return QImage();
    }
    if (info.size() > renderlimits::kMaxPhotoFileBytes) {
        report(status, Status::TooLarge);
        return QImage();
    }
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

    // A camera JPEG with its thumbnail: the first bytes tell the size and the orientation, so the
    // photo itself is not opened by a decoder at all.
    if (endsWithMarker) {
        const JpegHead facts = readJpegHead(head);
        const QSize st = facts.stored;
        if (facts.thumb.isValid() && st.isValid() && !st.isEmpty() && st.width() <= renderlimits::kMaxPhotoSide &&
            st.height() <= renderlimits::kMaxPhotoSide &&
            qint64(st.width()) * st.height() <= renderlimits::kMaxPhotoPixels) {
            const QImageIOHandler::Transformations t = transformationOf(facts.orientation);
            const QSize own = t.testFlag(QImageIOHandler::TransformationRotate90) ? st.transposed() : st;
            const QSize target = fitSize(own, cell);
            QImage img = fromEmbedded(head.mid(facts.thumb.offset, facts.thumb.length), t, own, target);
            if (!img.isNull()) {
                report(status, Status::Decoded);
                return blend::opaqueRgb32(std::move(img));
            }
        }
    }

    // Declared size within the limits of a photo.
    const QSize checked = PhotoCache::imageSize(path, status);
    if (!checked.isValid())
        return QImage();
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

    reader.setScaledSize(turned ? target.transposed() : target);
    QImage img = reader.read();
    if (img.isNull() || (jpeg && device.endedWithoutMarker())) {
        report(status, Status::Damaged);
        return QImage();
    }
    report(status, Status::Decoded);
    return blend::opaqueRgb32(atSize(std::move(img), target));
}

namespace {
// How long decoded thumbnails wait to be handed over together to the loader's thread.
constexpr int kHandOverDelayMs = 10;
} // namespace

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
    // Thumbnails decoded and not yet handed to the owner's thread, and whether a hand-over is on
    // its way there (guarded by mutex): one queued call takes all that are ready by then, so a
    // fast pass does not queue a call per file.
    QList<std::pair<int, QImage>> ready;
    bool handOverPosted = false;
    int decoded = 0; // files decoded so far (guarded by mutex)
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
        load->ready.append({i, image});
        ThumbLoader *owner = load->owner;
        if (++load->decoded == load->paths.size()) {
            // the last one goes at once: the list is complete
            QMetaObject::invokeMethod(
                owner, [owner, load] { owner->handOver(load); }, Qt::QueuedConnection);
        } else if (!load->handOverPosted) {
            // the others are handed over together a little later: waking the owner's thread for
            // each file would cost the decoding threads more than decoding a camera's thumbnail
            load->handOverPosted = true;
            QMetaObject::invokeMethod(
                owner,
                [owner, load] {
                    QTimer::singleShot(kHandOverDelayMs, owner, [owner, load] { owner->handOver(load); });
                },
                Qt::QueuedConnection);
        }
        if (load->next < load->paths.size())
            schedule(load);
    });
}

void ThumbLoader::handOver(const std::shared_ptr<Load> &load)
{
    QList<std::pair<int, QImage>> ready;
    {
        QMutexLocker lock(&load->mutex);
        ready.swap(load->ready);
        load->handOverPosted = false;
    }
    for (const auto &[index, image] : ready) {
        if (load != m_load)
            return; // stopped or restarted by a receiver
        deliver(load, index, image);
    }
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
