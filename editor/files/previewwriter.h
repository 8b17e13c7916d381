#pragma once
// The page previews of an order: each page's composed image as a 300-dpi JPEG of quality 100 in
// the order's "mi/" folder. Encoding runs off the calling thread so that a page turn does not
// wait for it; the file on disk is always whole (written to a temporary file and renamed), and
// a later preview of the same file supersedes one not yet started. Before the order is sent,
// waitForAll() makes sure every preview is on disk.
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class PreviewWriter : public QObject
{
    Q_OBJECT
public:
    explicit PreviewWriter(QObject *parent = nullptr);
    ~PreviewWriter() override; // waits for the previews in progress

    // "<orderFolder>mi/<make number>-<page index>.jpg".
    static QString path(const QString &orderFolder, int makeNumber, int pageIndex);
    // Encodes and replaces the file now, on the calling thread; false when it could not be written.
    static bool writeNow(const QString &path, const QImage &image);

    // The preview at `path` decoded at `size` (a preview covers the same part of the page at any
    // scale, so it is read at the size the page is shown now). Null when there is none, or when it
    // is no picture or one too large to be a preview.
    static QImage read(const QString &path, const QSize &size);

    // Queues the preview; the image is shared, not copied, until the encoder reads it.
    void write(const QString &path, const QImage &image);
    // Waits until every queued preview has been written; false when one could not be written
    // since the last wait.
    bool waitForAll();
    // A preview of this file is queued or being written.
    bool isPending(const QString &path) const;

signals:
    // From the encoding thread, queued to the writer's thread.
    void written(const QString &path, bool ok);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
