#include "photocache.h"

#include <QImageReader>
#include <QPainter>

QSize PhotoCache::imageSize(const QString &path)
{
    if (path.isEmpty())
        return QSize();
    QImageReader reader(path);
    return reader.size();
}

static QImage opaqueRgb32(QImage img)
{
    if (img.isNull())
        return img;
    if (img.hasAlphaChannel()) {
        QImage out(img.size(), QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        p.drawImage(0, 0, img);
        return out;
    }
    if (img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    return img;
}

QImage PhotoCache::decodeScaled(const QString &path, const QSize &size)
{
    if (path.isEmpty() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    QImageReader reader(path);
    const QSize own = reader.size();
    if (own.isValid() && own != size)
        reader.setScaledSize(size);
    QImage img = reader.read();
    if (img.isNull())
        return img;
    // readers without scaled decoding return the full image
    if (img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return opaqueRgb32(std::move(img));
}

QImage PhotoCache::loadPicture(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    QImage img = reader.read();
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
    m_image = decodeScaled(path, size);
    m_path = path;
    m_size = size;
    m_tried = true;
    return m_image;
}

QSize PhotoCache::sourceSize(const QString &path)
{
    if (m_sourcePath != path || !m_sourceSize.isValid()) {
        m_sourcePath = path;
        m_sourceSize = imageSize(path);
    }
    return m_sourceSize;
}

void PhotoCache::clear()
{
    m_path.clear();
    m_size = QSize();
    m_image = QImage();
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
    if (m_image.isNull() || size.width() <= 0 || size.height() <= 0)
        return none;
    if (m_image.size() == size)
        return m_image;
    if (m_scaled.size() != size)
        m_scaled = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_scaled;
}
