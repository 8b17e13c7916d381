#include "streamhasher.h"

StreamHasher::StreamHasher(qint64 queuedBytes) : m_limit(qMax<qint64>(1, queuedBytes)), m_thread([this] { run(); }) {}

StreamHasher::~StreamHasher()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_closing = true;
        m_drop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void StreamHasher::add(const char *data, qint64 size)
{
    if (size <= 0)
        return;
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return m_queued < m_limit || m_closing; });
    if (m_closing)
        return;
    m_queue.emplace_back(data, qsizetype(size));
    m_queued += size;
    m_added += size;
    guard.unlock();
    m_changed.notify_all();
}

QString StreamHasher::finish()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return QString::fromLatin1(m_hash.result().toHex());
}

void StreamHasher::run()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return !m_queue.empty() || m_closing; });
        if (m_drop || (m_queue.empty() && m_closing))
            return;
        QByteArray block = std::move(m_queue.front());
        m_queue.pop_front();
        guard.unlock();
        m_hash.addData(block);
        guard.lock();
        m_queued -= block.size();
        m_changed.notify_all();
    }
}
