#pragma once
// The MD5 of a byte stream, computed on a thread of its own while the stream goes on: the sender
// hands over each block as it reads it and goes on sending. At most the queue's bytes wait to be
// hashed; beyond that add() waits. bench_upload compares this way of taking the MD5 during the
// send, per queue size, with taking it while the shop computes its own (what the transfer does).
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class StreamHasher
{
public:
    static constexpr qint64 kQueuedBytes = 256 * 1024;

    explicit StreamHasher(qint64 queuedBytes = kQueuedBytes);
    ~StreamHasher(); // stops the thread; what is queued is dropped
    StreamHasher(const StreamHasher &) = delete;
    StreamHasher &operator=(const StreamHasher &) = delete;

    void add(const char *data, qint64 size);
    // Waits until everything added is hashed: the 32 lower-case hexadecimal digits.
    QString finish();
    qint64 bytes() const { return m_added; } // added so far

private:
    void run();

    QCryptographicHash m_hash{QCryptographicHash::Md5};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    const qint64 m_limit;
    qint64 m_queued = 0;
    qint64 m_added = 0;
    bool m_closing = false;
    bool m_drop = false;
    std::thread m_thread;
};
