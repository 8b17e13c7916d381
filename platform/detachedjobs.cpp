#include "detachedjobs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRunnable>
#include <QThreadPool>

#include <climits>

namespace {

// One pool for the jobs of the whole process. It is never deleted: its destructor would wait
// without a limit. The application's end waits for it, bounded; a process without an
// application object waits when this library is unloaded.
class JobPool
{
public:
    JobPool()
    {
        m_pool = new QThreadPool;
        // Blocking jobs never wait for a free thread; idle threads go after a while.
        m_pool->setMaxThreadCount(INT_MAX / 2);
        m_pool->setExpiryTimeout(10000);
    }
    ~JobPool() { m_pool->waitForDone(DetachedJobs::kExitWaitMs); }

    QThreadPool *pool() { return m_pool; }

    // Once per application object: it may be made again (tests make one per program).
    void waitAtApplicationEnd()
    {
        std::lock_guard guard(m_lock);
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || app == m_waitingFor)
            return;
        m_waitingFor = app;
        qAddPostRoutine([] {
            JobPool &jobs = instance();
            jobs.m_pool->waitForDone(DetachedJobs::kExitWaitMs);
            std::lock_guard guard(jobs.m_lock);
            jobs.m_waitingFor = nullptr;
        });
    }

    static JobPool &instance()
    {
        static JobPool jobs;
        return jobs;
    }

private:
    std::mutex m_lock;
    QThreadPool *m_pool = nullptr;
    QCoreApplication *m_waitingFor = nullptr;
};

} // namespace

void DetachedJobs::run(std::function<void()> job, QThread::Priority priority)
{
    JobPool &jobs = JobPool::instance();
    jobs.waitAtApplicationEnd();
    jobs.pool()->start([job = std::move(job), priority] {
        QThread *thread = QThread::currentThread();
        const QThread::Priority before = thread->priority();
        if (priority != QThread::InheritPriority)
            thread->setPriority(priority);
        job();
        // A pool thread started without a priority of its own reads "inherit", which cannot be set.
        if (priority != QThread::InheritPriority)
            thread->setPriority(before == QThread::InheritPriority ? QThread::NormalPriority : before);
    });
}

bool DetachedJobs::waitForAll(int ms)
{
    return JobPool::instance().pool()->waitForDone(ms);
}
