#pragma once
// The journal of the live page edits: what the shown pages hold that their edit file does not
// yet, written beside the order's edit files a short time after every change, so that a crash
// or a power cut loses at most that time of work. It is one small edit file of its own
// ("editjournal.spf" in the order folder): a "journal" section naming the order, the product and
// the position shown, and the shown pages' sections as the product edit file writes them. The
// order summary is written with it, so that the order can be continued. Each
// write goes whole into a fresh file that is renamed over the journal, so a crash leaves the
// previous journal or the new one. The window thread only copies the shown pages' records; the
// file is written by a worker of the journal's own, one write after the other, so that a write
// (which waits for the disk) never holds up a drag. Saving the
// product, leaving it and ending the program normally remove it; a journal found at start-up
// tells that the last editing did not end normally.
#include "pagenavigation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <optional>

class EditSession;
class QTimer;

class EditJournal : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 2000;

    // What a journal names: the order, its product and the pages it holds.
    struct Entry
    {
        QString path;      // the journal file
        QString runNumber; // the order
        int entry = 0;     // its index entry
        QString pcode;     // the product shown
        QString makeid;
        PageNavigation::Position position; // the position shown
        QList<int> pages;                  // the pages whose sections the journal holds
    };

    // Writes the session's shown pages every `intervalMs` when something changed since the last
    // write; an idle editor writes nothing.
    explicit EditJournal(EditSession *session, int intervalMs = kDefaultIntervalMs, QObject *parent = nullptr);
    ~EditJournal() override;

    int interval() const;
    // An edit, an undo step or a page turn: the next tick writes.
    void markChanged() { ++m_changes; }
    bool hasUnwritten() const { return m_changes != m_written; }
    // When something changed and a designed product's pages are on show: copies the shown pages
    // and hands them to the worker. The timer calls it. A write that failed is tried again at the
    // next tick.
    void writeNow();
    // Returns once every write handed over is on disk (or failed).
    void waitForWrites();
    // The shown pages are in the edit file (or were given up): the journal goes, after any write
    // still under way.
    void discard();
    // How many journals reached the disk (an idle editor writes none).
    int writeCount() const { return m_writeCount.load(); }

    // "editjournal.spf" in `orderFolder`.
    static QString pathIn(const QString &orderFolder);
    // The journal file read back; nothing when it is no journal or names no order.
    static std::optional<Entry> read(const QString &path);
    // A journal left in an order folder of the data directory (orderpath/<date>/<run>/); the one
    // written last when there are several.
    static std::optional<Entry> find(const QString &dataPath);
    // The question of a start after a crash: with a journal left in the data directory, asks
    // "上次编辑没有正常结束,要恢复吗?". Yes gives the journal to restore; No removes it (the
    // order keeps what was saved). Nothing without a journal.
    static std::optional<Entry> offerRestore(const QString &dataPath);
    // Removes a journal file; true when it is gone.
    static bool remove(const QString &path);

private:
    EditSession *m_session;
    QTimer *m_timer;
    quint64 m_changes = 0;
    quint64 m_written = 0;
    std::atomic<int> m_writeCount{0};
    std::atomic<bool> m_failed{false};
    QString m_path;       // the journal written last
    QThreadPool m_writer; // one thread: writes reach the disk in the order they were made
};
