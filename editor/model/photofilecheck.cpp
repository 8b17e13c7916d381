#include "photofilecheck.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace photofilecheck {

namespace {
// The rows decoded to prove that the data is a picture: one band of JPEG blocks.
constexpr int kProbeRows = 16;
// A header that claims more than this is not a photo we can place (the renderer refuses it too).
constexpr qint64 kMaxPixels = qint64(20000) * 20000;
} // namespace

bool isPhoto(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() <= 0)
        return false;
    QImageReader reader(path);
    // The content decides, not the name: a text file named ".jpg" is not a JPEG.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format != "jpeg" && format != "jpg" && format != "png" && format != "bmp" && format != "gif")
        return false;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels)
        return false;
    // The first rows of the picture, whole width: the decoder reads the start of the data only,
    // so the check costs next to nothing even for a camera's 24 megapixels.
    reader.setClipRect(QRect(0, 0, size.width(), std::min(size.height(), kProbeRows)));
    const QImage probe = reader.read();
    return !probe.isNull();
}

QStringList takeRefused(QStringList *paths)
{
    QStringList out;
    for (qsizetype i = 0; i < paths->size();) {
        if (isPhoto(paths->at(i))) {
            ++i;
            continue;
        }
        if (!out.contains(paths->at(i)))
            out.append(paths->at(i));
        paths->removeAt(i);
    }
    return out;
}

QString refusalMessage(const QStringList &paths)
{
    QStringList names;
    for (const QString &p : paths)
        names.append(QFileInfo(p).fileName());
    if (names.size() == 1)
        return QStringLiteral("文件\"%1\"不是可以识别的照片(不是JPG、BMP、PNG或GIF图片,或者文件已损坏),不能使用!")
            .arg(names.first());
    return QStringLiteral("以下文件不是可以识别的照片(不是JPG、BMP、PNG或GIF图片,或者文件已损坏),没有加入:\n%1")
        .arg(names.join(u'\n'));
}

} // namespace photofilecheck
