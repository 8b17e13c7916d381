#pragma once
// Blocking work (form posts, FTP) on a thread of its own, whose reports come back to an owner on
// the owner's thread. The owner never waits for the thread: stopping cuts the line between them,
// and the thread then ends by itself, bounded by the time-outs of what it is waiting on. What a
// stopped job reports is dropped, including reports already on their way.
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <memory>
#include <mutex>
#include <utility>

class DetachedJobs
{
public:
    explicit DetachedJobs(QObject *owner) : m_owner(owner) {}
    ~DetachedJobs() { stop(); }
    DetachedJobs(const DetachedJobs &) = delete;
    DetachedJobs &operator=(const DetachedJobs &) = delete;

    // The connection of the jobs started since the last stop() to their owner.
    class Line
    {
    public:
        // Delivers `report` on the owner's thread, unless the line is cut by then.
        template <class F> void post(QObject *owner, F &&report)
        {
            std::lock_guard guard(m_lock);
            if (m_cut)
                return;
            QMetaObject::invokeMethod(
                owner,
                [self = m_self.lock(), report = std::forward<F>(report)]() mutable {
                    if (self && !self->isCut())
                        report();
                },
                Qt::QueuedConnection);
        }
        bool isCut() const
        {
            std::lock_guard guard(m_lock);
            return m_cut;
        }
        void cut()
        {
            std::lock_guard guard(m_lock);
            m_cut = true;
        }

    private:
        friend class DetachedJobs;
        mutable std::mutex m_lock;
        bool m_cut = false;
        std::weak_ptr<Line> m_self;
    };

    // Runs `work(post)` on a new thread; `post(f)` hands f to the owner's thread.
    template <class Work> void start(Work &&work, QThread::Priority priority = QThread::InheritPriority)
    {
        std::shared_ptr<Line> line = current();
        QObject *owner = m_owner;
        QThread *thread = QThread::create([line, owner, work = std::forward<Work>(work)]() mutable {
            work([&line, owner](auto &&report) { line->post(owner, std::forward<decltype(report)>(report)); });
        });
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start(priority);
    }

    // Cuts the line of every job started so far; later jobs get a new one.
    void stop()
    {
        if (m_line)
            m_line->cut();
        m_line.reset();
    }

private:
    std::shared_ptr<Line> current()
    {
        if (!m_line)
            m_line = std::make_shared<Line>();
        m_line->m_self = m_line;
        return m_line;
    }

    QObject *m_owner;
    std::shared_ptr<Line> m_line;
};
