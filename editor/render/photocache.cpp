#include "photocache.h"

#include "blend.h"
#include "imagefile.h"
#include "paths.h"
#include "renderlimits.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <list>
#include <memory>

using Status = PhotoCache::Status;

namespace {

struct Kind
{
    int maxSide;
    qint64 maxPixels;
    qint64 maxFileBytes;
    int allocationMB;
    // Photos are shown as the camera's Exif orientation says; a library picture is drawn as stored,
    // so that it stays aligned with its companions (an overlay beside its mask).
    bool upright;
};
constexpr Kind kPhoto{renderlimits::kMaxPhotoSide, renderlimits::kMaxPhotoPixels, renderlimits::kMaxPhotoFileBytes,
                      renderlimits::kPhotoAllocationMB, true};
constexpr Kind kPicture{renderlimits::kMaxPictureSide, renderlimits::kMaxPicturePixels,
                        renderlimits::kMaxPhotoFileBytes, renderlimits::kPictureAllocationMB, false};

// Photos decoded for showing, shared by every layer view of the process and kept while they fit
// the budget, the least recently used dropped first: a page shown again (a page turn back, an
// undo step, the next visit) takes its photos from here instead of decoding the camera files
// again. A file is known by its path, size and modification time, so a changed file is decoded
// anew. Decodes run on several threads at once; the store is guarded.
class DecodedPhotos
{
public:
    static constexpr qint64 kBudgetBytes = qint64(192) << 20;

    static DecodedPhotos &instance()
    {
        static DecodedPhotos store;
        return store;
    }
    static QString key(const QString &path, const QSize &size)
    {
        const QFileInfo info(path);
        return path + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
               QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
               QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
    }
    QImage find(const QString &key)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return QImage();
        m_entries.splice(m_entries.begin(), m_entries, it.value());
        return it.value()->image;
    }
    void keep(const QString &key, const QImage &image)
    {
        const qint64 bytes = image.sizeInBytes();
        if (image.isNull() || bytes > kBudgetBytes / 4)
            return;
        QMutexLocker lock(&m_mutex);
        if (m_index.contains(key))
            return;
        m_entries.push_front({key, image, bytes});
        m_index.insert(key, m_entries.begin());
        m_bytes += bytes;
        while (m_bytes > kBudgetBytes && !m_entries.empty()) {
            m_bytes -= m_entries.back().bytes;
            m_index.remove(m_entries.back().key);
            m_entries.pop_back();
        }
    }

private:
    struct Entry
    {
        QString key;
        QImage image;
        qint64 bytes;
    };
    QMutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
};

void report(Status *status, Status value)
{
    if (status)
        *status = value;
}

// Whether the reader turns the image by a quarter when it reads it (Exif orientations 5 to 8 with
// auto-transform): the header's size and a scaled size are then the stored image's, width and
// height swapped against the image as shown.
bool turnsQuarter(QImageReader &reader)
{
    return reader.autoTransform() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

// A reader on `path` whose declared size is within `kind`, or null with the reason. `own` is the
// size as shown (the stored size turned by the Exif orientation for photos). The file is looked
// at before the reader opens it: opening a FIFO would block until someone writes to it.
std::unique_ptr<QImageReader> openReader(const QString &path, const Kind &kind, QSize *own, Status *status)
{
    switch (imagefile::check(path, kind.maxFileBytes)) {
    case imagefile::Check::Ok:
        break;
    case imagefile::Check::NoFile:
        report(status, Status::NoFile);
        return nullptr;
    case imagefile::Check::Empty:
        report(status, Status::NotAnImage);
        return nullptr;
    case imagefile::Check::TooLarge:
        report(status, Status::TooLarge);
        return nullptr;
    }
    auto reader = std::make_unique<QImageReader>(path);
    reader->setAllocationLimit(kind.allocationMB);
    reader->setAutoTransform(kind.upright);
    const QSize size = reader->size();
    if (!size.isValid() || size.isEmpty()) {
        report(status, Status::NotAnImage);
        return nullptr;
    }
    if (size.width() > kind.maxSide || size.height() > kind.maxSide ||
        qint64(size.width()) * size.height() > kind.maxPixels) {
        report(status, Status::TooLarge);
        return nullptr;
    }
    *own = turnsQuarter(*reader) ? size.transposed() : size;
    return reader;
}

QImage read(QImageReader &reader, Status *status)
{
    QImage img = reader.read();
    report(status, img.isNull() ? Status::Damaged : Status::Decoded);
    return img;
}

// The photo decoded at `target` (no larger than its own size, so what a reader without scaled
// decoding returns is scaled down, never up). Both sizes are as shown; the reader scales the
// stored image before it turns it.
QImage decodeAt(QImageReader &reader, const QSize &own, const QSize &target, Status *status)
{
    if (target != own)
        reader.setScaledSize(turnsQuarter(reader) ? target.transposed() : target);
    QImage img = read(reader, status);
    if (!img.isNull() && img.size() != target)
        img = img.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return blend::opaqueRgb32(std::move(img));
}

} // namespace

QSize PhotoCache::imageSize(const QString &path, Status *status)
{
    QSize own;
    if (!openReader(path, kPhoto, &own, status))
        return QSize();
    report(status, Status::Decoded);
    return own;
}

QSize PhotoCache::decodeSize(const QSize &source, const QSize &wanted)
{
    if (wanted.width() <= 0 || wanted.height() <= 0 || source.width() <= 0 || source.height() <= 0)
        return QSize();
    if (wanted.width() <= source.width() && wanted.height() <= source.height())
        return wanted;
    const bool wide = source.width() >= source.height();
    const double s =
        std::min(1.0, wide ? double(wanted.width()) / source.width() : double(wanted.height()) / source.height());
    return QSize(std::max(1, int(source.width() * s + 0.5)), std::max(1, int(source.height() * s + 0.5)));
}

QImage PhotoCache::decodeForShowing(const QString &path, const QSize &size, Status *status)
{
    QSize own;
    const auto reader = openReader(path, kPhoto, &own, status);
    if (!reader || size.width() <= 0 || size.height() <= 0)
        return QImage();
    return decodeAt(*reader, own, decodeSize(own, size), status);
}

QImage PhotoCache::decodeScaled(const QString &path, const QSize &size, Status *status)
{
    QSize own;
    const auto reader = openReader(path, kPhoto, &own, status);
    if (!reader || size.width() <= 0 || size.height() <= 0)
        return QImage();
    if (!renderlimits::imageSizeAllowed(size)) {
        report(status, Status::TooLarge);
        return QImage();
    }
    QImage img = decodeAt(*reader, own, decodeSize(own, size), status);
    if (!img.isNull() && img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

QImage PhotoCache::loadPicture(const QString &path, Status *status)
{
    // Template pictures come from Windows packages, where names match without regard to case.
    const QFileInfo named(path);
    const QString file = path.isEmpty() || named.exists() ? path : paths::resolveNoCase(named.path(), named.fileName());
    QSize own;
    const auto reader = openReader(file, kPicture, &own, status);
    if (!reader)
        return QImage();
    QImage img = read(*reader, status);
    if (img.isNull())
        return img;
    if (img.hasAlphaChannel())
        return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return img.format() == QImage::Format_RGB32 ? img : img.convertToFormat(QImage::Format_RGB32);
}

QImage PhotoCache::photo(const QString &path, const QSize &size)
{
    if (holds(path, size))
        return m_image;
    const QString key = DecodedPhotos::key(path, size);
    m_image = DecodedPhotos::instance().find(key);
    if (!m_image.isNull()) {
        m_status = Status::Decoded;
    } else {
        m_image = decodeForShowing(path, size, &m_status);
        DecodedPhotos::instance().keep(key, m_image);
    }
    m_path = path;
    m_size = size;
    m_tried = true;
    return m_image;
}

QSize PhotoCache::sourceSize(const QString &path)
{
    if (m_sourcePath != path || !m_sourceSize.isValid()) {
        m_sourcePath = path;
        m_sourceSize = imageSize(path, &m_status);
    }
    return m_sourceSize;
}

void PhotoCache::clear()
{
    m_path.clear();
    m_size = QSize();
    m_image = QImage();
    m_status = Status::NoFile;
    m_tried = false;
    m_sourcePath.clear();
    m_sourceSize = QSize();
}

void ScaledPicture::load(const QString &path)
{
    set(PhotoCache::loadPicture(path));
}

void ScaledPicture::set(const QImage &img)
{
    m_image = img;
    m_scaled = QImage();
}

const QImage &ScaledPicture::scaled(const QSize &size)
{
    static const QImage none;
    if (m_image.isNull() || !renderlimits::imageSizeAllowed(size))
        return none;
    if (m_image.size() == size)
        return m_image;
    if (m_scaled.size() != size)
        m_scaled = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_scaled;
}
