#include "ordertransfer.h"

#include "ftptransfer.h"
#include "uploadaccount.h"

#include <QFileInfo>
#include <QPointer>

#include <mutex>

// What stop() reaches of a running attempt: the FTP transfer it runs, to abort it.
struct OrderTransfer::Attempt
{
    std::mutex lock;
    bool aborted = false;
    FtpTransfer *running = nullptr;

    // Makes `t` the running transfer; false when the attempt was stopped already.
    bool enter(FtpTransfer *t)
    {
        std::lock_guard guard(lock);
        if (aborted)
            return false;
        running = t;
        return true;
    }
    void leave()
    {
        std::lock_guard guard(lock);
        running = nullptr;
    }
    void abort()
    {
        std::lock_guard guard(lock);
        aborted = true;
        if (running)
            running->abort();
    }
};

OrderTransfer::OrderTransfer(const TransferDelays &delays, QObject *parent)
    : QObject(parent), m_delays(delays), m_post(FormPost::uploadQueue(QString())), m_jobs(this)
{
    m_account.user = QLatin1String(kDefaultUser);
    m_account.port = kDefaultPort;
    m_startTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &OrderTransfer::runAttempt);
    connect(&m_retryTimer, &QTimer::timeout, this, &OrderTransfer::runAttempt);
}

OrderTransfer::~OrderTransfer()
{
    stop();
}

void OrderTransfer::setPost(const FormPost &post)
{
    m_post = post;
    if (m_account.host.isEmpty())
        m_account.host = post.host();
}

void OrderTransfer::start(const QueueItem &item)
{
    stop();
    m_item = item;
    m_failed = 0;
    m_first = true;
    m_busy = true;
    m_startTimer.start(m_delays.startMs);
}

void OrderTransfer::stop()
{
    m_startTimer.stop();
    m_retryTimer.stop();
    if (m_attempt)
        m_attempt->abort();
    m_attempt.reset();
    m_jobs.stop();
    ++m_generation;
    m_busy = false;
}

void OrderTransfer::runAttempt()
{
    if (!m_busy)
        return;
    auto attempt = std::make_shared<Attempt>();
    m_attempt = attempt;
    const int generation = ++m_generation;
    const bool first = m_first;
    m_first = false;
    const FormPost post = m_post;
    const UploadLog log = m_log;
    const FtpAccount known = m_account;
    const QueueItem item = m_item;

    m_jobs.start(
        [this, attempt, generation, first, post, log, known, item](auto post_) {
            const auto done = [&](Outcome outcome, const FtpAccount &account, const QString &md5) {
                post_([this, generation, outcome, account, md5] { attemptDone(generation, outcome, account, md5); });
            };
            // The account before every attempt: the shop may move the uploads elsewhere.
            FtpAccount account = known;
            if (!UploadAccount::queryByUserCode(post, item.userCode, &account)) {
                done(Outcome::AccountRefused, known, item.localMd5);
                return;
            }
            // One login for the folders and the file: the transfer keeps its connection.
            FtpTransfer transfer(account, post, log);
            if (first) {
                if (!attempt->enter(&transfer))
                    return;
                const bool made = transfer.makeDirectories(item.directoryList());
                attempt->leave();
                if (!made) {
                    done(Outcome::FoldersFailed, account, item.localMd5);
                    return;
                }
            }
            const QFileInfo local(item.srcFile);
            const qint64 total = local.isFile() ? local.size() : 0;
            post_([this, generation, total] {
                if (generation == m_generation)
                    emit attemptStarted(total);
            });
            if (total <= 0) {
                done(Outcome::Missing, account, item.localMd5);
                return;
            }
            transfer.setProgress([&post_, this, generation](qint64 bytes) {
                post_([this, generation, bytes] {
                    if (generation == m_generation)
                        emit bytesWritten(bytes);
                });
            });
            transfer.setNotice([&post_, this, generation](const QString &text) {
                post_([this, generation, text] {
                    if (generation == m_generation)
                        emit notice(text);
                });
            });
            if (!attempt->enter(&transfer))
                return;
            QString md5 = item.localMd5;
            const bool sent = transfer.send(item.srcFile, item.remotePath(), &md5);
            attempt->leave();
            done(sent ? Outcome::Uploaded : Outcome::Failed, account, md5);
        },
        QThread::TimeCriticalPriority);
}

void OrderTransfer::attemptDone(int generation, Outcome outcome, const FtpAccount &account, const QString &md5)
{
    if (generation != m_generation || !m_busy)
        return;
    m_attempt.reset();
    m_account = account;
    m_item.localMd5 = md5;
    switch (outcome) {
    case Outcome::Uploaded:
        m_busy = false;
        emit uploaded(md5);
        return;
    case Outcome::AccountRefused:
        // Before any byte of the order: the order fails at once; later a refusal is one more
        // failed attempt.
        if (m_failed == 0) {
            m_busy = false;
            emit orderFailed();
            return;
        }
        break;
    case Outcome::FoldersFailed:
        m_busy = false;
        emit orderFailed();
        return;
    case Outcome::Missing: {
        const QPointer<OrderTransfer> self(this);
        emit packageMissing(m_item.srcFile);
        // The message may have been up a while: the order may have ended meanwhile.
        if (!self || generation != m_generation || !m_busy)
            return;
        break;
    }
    case Outcome::Failed:
        break;
    }
    countFailure();
}

void OrderTransfer::countFailure()
{
    ++m_failed;
    const QPointer<OrderTransfer> self(this);
    const int generation = m_generation;
    emit attemptFailed(m_failed);
    if (!self || generation != m_generation || !m_busy)
        return;
    if (m_failed < kMaxAttempts) {
        m_retryTimer.start(m_delays.retryMs);
        return;
    }
    m_busy = false;
    emit orderFailed();
}
