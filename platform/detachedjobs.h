#pragma once
// Blocking work (form posts, FTP, downloads, a PDF export) on a thread of its own, whose reports
// come back to an owner on the owner's thread. The owner never waits for the thread: stopping
// cuts the line between them, and the thread then ends by itself, bounded by the time-outs of
// what it is waiting on (or by a cancel flag of the owner's). What a stopped job reports is
// dropped, including reports already on their way.
//
// The threads come from one process-wide pool without a limit, so that a job never queues
// behind another one. The process waits for running jobs when the application object goes (at
// most kExitWaitMs, the longest a form post may take), so a job is never cut off by the
// teardown of the libraries it runs in, and an answer that has left still gets recorded.
#include "platform_export.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

class DetachedJobs
{
public:
    // A form post's connect and idle time-outs together.
    static constexpr int kExitWaitMs = 40000;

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

    // Runs `work(post)` on a thread of the pool; `post(f)` hands f to the owner's thread.
    template <class Work> void start(Work &&work, QThread::Priority priority = QThread::InheritPriority)
    {
        std::shared_ptr<Line> line = current();
        QObject *owner = m_owner;
        // Held by a shared pointer: the work may own what cannot be copied.
        auto job = std::make_shared<std::decay_t<Work>>(std::forward<Work>(work));
        run(
            [line, owner, job] {
                (*job)([&line, owner](auto &&report) { line->post(owner, std::forward<decltype(report)>(report)); });
            },
            priority);
    }

    // Cuts the line of every job started so far; later jobs get a new one.
    void stop()
    {
        if (m_line)
            m_line->cut();
        m_line.reset();
    }

    // Waits until no job runs, at most `ms`; true when none does.
    PLATFORM_EXPORT static bool waitForAll(int ms);

private:
    PLATFORM_EXPORT static void run(std::function<void()> job, QThread::Priority priority);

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
