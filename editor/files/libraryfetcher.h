#pragma once
// The loader of one resource library: fetches a category's index into the library folder, then
// every thumbnail whose local copy is missing or of another size than the index says, and
// reports the thumbnails in index order for the library's list to show. Files are written whole
// (aside, then renamed), so a broken transfer leaves the earlier copy or nothing.
//
// One loader runs at a time, as a detached job; its reports arrive queued on the thread that
// owns this object. A fetch that fails is not retried: an index left from an earlier visit
// is used, a thumbnail that did not come is listed anyway (its picture shows empty).
#include "datadir.h"
#include "detachedjobs.h"
#include "librarycatalog.h"
#include "libraryindex.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

struct LibraryLoad
{
    QString category; // as picked ("" for the gradient list)
    QString folder;   // the category folder it was stored in ("<category>_m", ...)
    bool indexFetched = false;
    QList<LibraryItem> items;
    QStringList thumbnails; // one local path per item, in index order
    int fetched = 0;        // thumbnails brought from the server
    int failed = 0;         // thumbnails that should have come and did not
    bool cancelled = false; // stopped by cancel(): the thumbnails end where it stopped
};

class LibraryFetcher : public QObject
{
    Q_OBJECT
public:
    // What the list window shows when a category is picked while one is loading.
    static const QString &busyTitle(); // "提示!"
    static const QString &busyText();  // "稍等片刻再选择,正接受服务器数据!"

    // Folder creation is tried once more after this pause.
    static constexpr int kRetryMs = 100;

    explicit LibraryFetcher(LibraryKind kind, QObject *parent = nullptr);
    ~LibraryFetcher() override; // cancels a running loader and waits for it

    void setDataDir(const DataDir &dataDir) { m_dataDir = dataDir; }
    // The shop server; the port is 80 unless a test names another.
    void setServer(const QString &host, int port = 80);
    // The product's page size, for the background-picture library's orientation letter.
    void setPageSize(const QSize &size) { m_pageSize = size; }

    LibraryKind kind() const { return m_kind; }
    LibraryCatalog catalog() const { return LibraryCatalog(m_kind, m_dataDir); }

    enum Pick {
        PickUnchanged, // the category is the one shown (or loading): nothing happens
        PickBusy,      // another category is loading: show busyText() and ignore the pick
        PickStarted,   // the loader runs for the new category
        PickRefused,   // not a category name, or the loader could not start
    };
    // The user picked a category on the category page.
    Pick pick(const QString &category);
    // Loads a category even when it is the current one (the gradient list, a refresh). False when
    // busy, when the category is not valid for this library, or without data directory or server.
    bool start(const QString &category);
    // Stops the loader: a transfer in progress ends at once, nothing more is fetched or written.
    // The loader is busy until finished() has been reported.
    void cancel();

    bool isBusy() const { return bool(m_run); }
    QString currentCategory() const { return m_current; }
    // The last finished load (its items and thumbnails are what the list shows).
    const LibraryLoad &lastLoad() const { return m_last; }

signals:
    // The index has been read: the list is cleared and these items follow, one thumbnailReady()
    // each, in this order.
    void itemsRead(const QString &category, const QList<LibraryItem> &items);
    // Row `row` of the items: its thumbnail's local path; `fetched` when it came just now.
    void thumbnailReady(int row, const QString &path, bool fetched);
    void finished(const LibraryLoad &load);

private:
    struct Run;
    void onItemsRead(const std::shared_ptr<Run> &run, const QList<LibraryItem> &items);
    void onThumbnail(const std::shared_ptr<Run> &run, int row, const QString &path, bool fetched);
    void onFinished(const std::shared_ptr<Run> &run, const LibraryLoad &load);

    LibraryKind m_kind;
    DataDir m_dataDir;
    QString m_host;
    int m_port = 80;
    QSize m_pageSize;
    QString m_current;
    bool m_hasCurrent = false;
    LibraryLoad m_last;
    std::shared_ptr<Run> m_run;
    DetachedJobs m_jobs{this}; // last: its line is cut first when the loader goes
};
