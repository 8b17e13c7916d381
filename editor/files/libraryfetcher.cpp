#include "libraryfetcher.h"

#include "libraryconnection.h"
#include "paths.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

struct LibraryFetcher::Run
{
    LibraryCatalog catalog;
    QString category;
    QString folder;
    QString host;
    int port = 80;
    LibraryConnection connection;
    std::atomic_bool cancelled{false};
    // Set by the job as its last act: the loader's end waits for it, so that nothing is written
    // into the library once the loader is gone.
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool done = false;

    explicit Run(const LibraryCatalog &c) : catalog(c) {}
    bool stopped() const { return cancelled.load(); }
    using Report = std::function<void(std::function<void()>)>;
    void work(LibraryFetcher *target, const std::shared_ptr<Run> &self, const Report &report);
    void markDone()
    {
        std::lock_guard guard(doneLock);
        done = true;
        doneChanged.notify_all();
    }
    void waitDone()
    {
        std::unique_lock guard(doneLock);
        doneChanged.wait(guard, [this] { return done; });
    }
};

namespace {

// The folder with any missing parent (an install whose data directory lacks the library's
// folder); tried once more after a short pause, as a folder that a virus scanner or an indexer
// holds a moment may come free.
bool makeFolder(const QString &folder)
{
    if (paths::makePath(folder))
        return true;
    QThread::msleep(LibraryFetcher::kRetryMs);
    return paths::makePath(folder);
}

} // namespace

const QString &LibraryFetcher::busyTitle()
{
    static const QString text = QStringLiteral("提示!");
    return text;
}

const QString &LibraryFetcher::busyText()
{
    static const QString text = QStringLiteral("稍等片刻再选择,正接受服务器数据!");
    return text;
}

LibraryFetcher::LibraryFetcher(LibraryKind kind, QObject *parent) : QObject(parent), m_kind(kind) {}

LibraryFetcher::~LibraryFetcher()
{
    if (m_run) {
        m_run->cancelled = true;
        m_run->connection.abort();
        m_run->waitDone();
    }
}

void LibraryFetcher::setServer(const QString &host, int port)
{
    m_host = host.trimmed();
    m_port = port;
}

LibraryFetcher::Pick LibraryFetcher::pick(const QString &category)
{
    // Tested before the busy check, so picking the category that is loading right now gives
    // PickUnchanged. m_hasCurrent is needed because the empty string is a real category for the
    // gradient list.
    if (m_hasCurrent && category == m_current)
        return PickUnchanged;
    if (isBusy())
        return PickBusy;
    return start(category) ? PickStarted : PickRefused;
}

bool LibraryFetcher::start(const QString &category)
{
    if (isBusy() || !m_dataDir.isValid() || m_host.isEmpty())
        return false;
    const LibraryCatalog cat = catalog();
    const std::optional<QString> folder = cat.categoryFolder(category, m_pageSize);
    if (!folder)
        return false;
    auto run = std::make_shared<Run>(cat);
    run->category = category;
    run->folder = *folder;
    run->host = m_host;
    run->port = m_port;
    m_jobs.start([this, run](auto post) {
        run->work(this, run, [&post](std::function<void()> report) { post(std::move(report)); });
        run->markDone();
    });
    m_run = run;
    m_current = category;
    m_hasCurrent = true;
    return true;
}

void LibraryFetcher::cancel()
{
    if (!m_run)
        return;
    // The flag first: a connection opened after it is seen still stops at the next look.
    m_run->cancelled = true;
    m_run->connection.abort();
}

void LibraryFetcher::onItemsRead(const std::shared_ptr<Run> &run, const QList<LibraryItem> &items)
{
    if (run == m_run)
        emit itemsRead(run->category, items);
}

void LibraryFetcher::onThumbnail(const std::shared_ptr<Run> &run, int row, const QString &path, bool fetched)
{
    if (run == m_run)
        emit thumbnailReady(row, path, fetched);
}

void LibraryFetcher::onFinished(const std::shared_ptr<Run> &run, const LibraryLoad &load)
{
    if (run != m_run)
        return;
    m_run.reset();
    m_last = load;
    if (load.cancelled)
        m_hasCurrent = false; // picking the category again loads it again
    emit finished(load);
}

void LibraryFetcher::Run::work(LibraryFetcher *target, const std::shared_ptr<Run> &self, const Report &report)
{
    LibraryLoad load;
    load.category = category;
    load.folder = folder;
    const auto finish = [&] {
        load.cancelled = stopped();
        report([target, self, load] { target->onFinished(self, load); });
    };

    const QString libraryRoot = catalog.libraryRoot();
    const QString indexPath = catalog.indexPath(folder);
    makeFolder(libraryRoot);
    // Everything is written below the library folder; a folder that is a link to elsewhere
    // gets nothing.
    const QString dataRoot = QDir::cleanPath(libraryRoot + QStringLiteral(".."));
    const bool libraryInside = paths::liesInside(libraryRoot, dataRoot);

    connection.open(host, port);
    if (stopped())
        return finish();
    if (libraryInside && !QFileInfo(indexPath).isSymLink())
        load.indexFetched = connection.fetch(catalog.indexUrlPath(folder), indexPath, LibraryIndex::kMaxFileBytes);
    if (stopped())
        return finish();

    const LibraryIndex index = QFileInfo(indexPath).isSymLink() ? LibraryIndex() : LibraryIndex::read(indexPath);
    load.items = index.items;
    report([target, self, items = index.items] { target->onItemsRead(self, items); });

    const QString categoryRoot = catalog.categoryRoot(folder);
    bool foldersMade = false;
    bool inside = false;
    for (int row = 0; row < load.items.size(); ++row) {
        if (stopped())
            return finish();
        const LibraryItem &item = load.items[row];
        const QString thumb = catalog.thumbPath(folder, item.name);
        bool fetched = false;
        if (LibraryCatalog::needsFetch(thumb, item.thumbSize)) {
            if (!foldersMade) {
                foldersMade = true;
                if (!folder.isEmpty())
                    makeFolder(categoryRoot);
                // Each level is looked at before anything is made in it.
                inside = libraryInside && paths::liesInside(categoryRoot, libraryRoot);
                if (inside) {
                    makeFolder(catalog.thumbFolder(folder));
                    makeFolder(catalog.imageFolder(folder));
                    inside = paths::liesInside(catalog.thumbFolder(folder), libraryRoot);
                }
            }
            fetched = inside && !QFileInfo(thumb).isSymLink() &&
                      connection.fetch(catalog.thumbUrlPath(folder, item.name), thumb);
            if (stopped())
                return finish(); // the thumbnail in transfer was not written: it is not listed
            if (fetched)
                ++load.fetched;
            else
                ++load.failed;
        }
        load.thumbnails.append(thumb);
        report([target, self, row, thumb, fetched] { target->onThumbnail(self, row, thumb, fetched); });
    }
    connection.close();
    finish();
}
