#include "previewwriter.h"

#include "atomicwrite.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <deque>
#include <map>
#include <set>

namespace {

constexpr int kDotsPerMeter300Dpi = 11811; // 300 dots per inch
constexpr int kJpegQuality = 100;
constexpr int kEncoderThreads = 2;
// Far beyond any page's preview (a 300-dpi page of 20 x 14 inches is 25 million pixels); what is
// larger is not read.
constexpr qint64 kMaxPreviewPixels = 64LL * 1024 * 1024;
constexpr qint64 kMaxPreviewBytes = 256LL * 1024 * 1024;
constexpr int kMaxReadSide = 16384;

} // namespace

struct PreviewWriter::Private
{
    QThreadPool pool;
    mutable QMutex mutex;
    QWaitCondition idle;
    // Previews not yet started, one per file (a later one replaces the image), in queue order.
    std::map<QString, QImage> queued;
    std::deque<QString> order;
    std::set<QString> running; // files being encoded; a file is never encoded twice at once
    int workers = 0;
    bool failed = false; // since the last waitForAll

    // Under the mutex: the first queued file that is not being written, removed from the queue.
    bool take(QString &path, QImage &image)
    {
        for (auto it = order.begin(); it != order.end(); ++it) {
            if (running.count(*it))
                continue;
            path = *it;
            order.erase(it);
            auto q = queued.find(path);
            image = std::move(q->second);
            queued.erase(q);
            running.insert(path);
            return true;
        }
        return false;
    }

    bool busy() const { return !queued.empty() || !running.empty() || workers > 0; }
};

QImage PreviewWriter::read(const QString &path, const QSize &size)
{
    const QFileInfo info(path);
    if (size.isEmpty() || size.width() > kMaxReadSide || size.height() > kMaxReadSide || !info.isFile() ||
        info.size() > kMaxPreviewBytes)
        return QImage();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty() || qint64(stored.width()) * stored.height() > kMaxPreviewPixels)
        return QImage();
    reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

PreviewWriter::PreviewWriter(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->pool.setMaxThreadCount(kEncoderThreads);
    d->pool.setObjectName(QStringLiteral("PreviewWriter"));
}

PreviewWriter::~PreviewWriter()
{
    {
        QMutexLocker lock(&d->mutex);
        while (d->busy())
            d->idle.wait(&d->mutex);
    }
    d->pool.waitForDone();
}

QString PreviewWriter::path(const QString &orderFolder, int makeNumber, int pageIndex)
{
    return orderFolder + QStringLiteral("mi/%1-%2.jpg").arg(makeNumber).arg(pageIndex);
}

bool PreviewWriter::writeNow(const QString &path, const QImage &image)
{
    if (image.isNull() || path.isEmpty())
        return false;
    // The "mi" folder of the order is made on the first preview; the order folder itself must exist.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // Both encoder threads may get here for the first previews at once: the one whose mkdir
    // loses the race finds the folder made.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder) && !QFileInfo(folder).isDir())
        return false;

    QImage marked = image;
    marked.setDotsPerMeterX(kDotsPerMeter300Dpi);
    marked.setDotsPerMeterY(kDotsPerMeter300Dpi);

    // Written beside the file and renamed over it, so a reader never sees a part of a JPEG.
    return atomicwrite::write(path, [&](QIODevice &file) {
        QImageWriter writer(&file, "jpg");
        writer.setQuality(kJpegQuality);
        return writer.write(marked);
    });
}

void PreviewWriter::write(const QString &givenPath, const QImage &image)
{
    const QString path = QDir::cleanPath(givenPath);
    QMutexLocker lock(&d->mutex);
    auto it = d->queued.find(path);
    if (it != d->queued.end()) {
        it->second = image; // not started yet: only the latest image of the file is written
        return;
    }
    d->queued.emplace(path, image);
    d->order.push_back(path);
    if (d->workers >= kEncoderThreads)
        return; // a running worker takes it when it is done
    ++d->workers;
    d->pool.start([this] {
        Private *p = d.get();
        QString file;
        QImage img;
        p->mutex.lock();
        while (p->take(file, img)) {
            p->mutex.unlock();
            const bool ok = writeNow(file, img);
            img = QImage();
            // queued to the writer's thread; dropped if the writer is gone by then
            QMetaObject::invokeMethod(
                this, [this, file, ok] { emit written(file, ok); }, Qt::QueuedConnection);
            p->mutex.lock();
            p->running.erase(file);
            if (!ok)
                p->failed = true;
            p->idle.wakeAll();
        }
        --p->workers;
        p->idle.wakeAll();
        p->mutex.unlock();
    });
}

bool PreviewWriter::waitForAll()
{
    QMutexLocker lock(&d->mutex);
    while (d->busy())
        d->idle.wait(&d->mutex);
    const bool ok = !d->failed;
    d->failed = false;
    return ok;
}

bool PreviewWriter::isPending(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    QMutexLocker lock(&d->mutex);
    return d->queued.count(clean) || d->running.count(clean);
}
