#include "downloadjob.h"

#include "diskspace.h"
#include "gbk.h"
#include "httpclient.h"
#include "prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <mutex>

namespace {

// Clears the attributes of a file (so that a read-only one can go) and deletes it; errors are
// left to whatever writes the path next.
void removeLocalFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!info.isSymLink())
        QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::remove(path);
}

} // namespace

const QByteArray &DownloadJob::userAgent()
{
    static const QByteArray agent("http-get-kovelzel");
    return agent;
}

const QByteArray &DownloadJob::requestHeader()
{
    static const QByteArray header("Content-Type:application/x-www-form-urlencoded");
    return header;
}

// One attempt: its own worker thread and its own HTTP client. The user-interface thread keeps a
// reference only while the attempt is current; the worker keeps its own until it ends.
struct DownloadJob::Attempt
{
    Attempt() : http(DownloadJob::userAgent()) {}

    // Held by the worker while it writes a chunk or posts a report, and by stopWorker() while
    // it marks the attempt stopped: after that nothing of this attempt reaches the file or the
    // dialog. The network wait itself runs outside the lock, so stopping never waits for it.
    std::mutex lock;
    bool stopped = false;
    std::atomic_bool cancelRequested{false};
    HttpClient http;

    DownloadJob *job = nullptr;
    int generation = 0;
    QString host;
    int port = DownloadJob::kDefaultPort;
    QByteArray path;
    QString localPath;
    qint64 existingSize = 0;
    qint64 sizeLimit = 0;

    template <typename F> void postLocked(F &&report)
    {
        if (!stopped)
            QMetaObject::invokeMethod(job, std::forward<F>(report), Qt::QueuedConnection);
    }

    void run();
};

void DownloadJob::Attempt::run()
{
    enum Decision { NoHeaders, Refused, SameLength, Transfer, TooLarge, NoRoom } decision = NoHeaders;
    qint64 length = -1;
    qint64 received = 0;
    bool cancelled = false;
    QFile file(localPath);

    const auto onHeaders = [&](qint64 contentLength) {
        length = contentLength;
        // An error reply is not the file: it must not count as complete nor cost the local copy.
        const long status = http.headerStatus();
        if (contentLength <= 0 || status < 200 || status >= 300) {
            decision = Refused;
            return false;
        }
        if (contentLength == existingSize) {
            decision = SameLength;
            return false;
        }
        // Nothing is fetched that passes the kind's limit or the drive's room.
        if (contentLength > sizeLimit) {
            decision = TooLarge;
            return false;
        }
        if (!DownloadJob::hasRoomFor(localPath, contentLength)) {
            decision = NoRoom;
            return false;
        }
        std::lock_guard guard(lock);
        if (stopped)
            return false;
        // A partial or outdated file is replaced whole.
        removeLocalFile(localPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            decision = Refused;
            return false;
        }
        decision = Transfer;
        postLocked([j = job, g = generation, contentLength] { j->workerRange(g, contentLength); });
        return true;
    };

    // libcurl hands over whatever the socket gave; the file gets it in chunks of at most 1023
    // bytes, each one reported, and a pending Cancel is looked at after each chunk.
    const auto sink = [&](const char *data, qint64 size) {
        while (size > 0) {
            const qint64 n = qMin(qMin<qint64>(kChunkBytes, length - received), size);
            if (n <= 0)
                return false; // more than announced
            if (received + n > sizeLimit) {
                decision = TooLarge;
                return false;
            }
            {
                std::lock_guard guard(lock);
                if (stopped)
                    return false;
                if (file.write(data, n) != n)
                    return false;
                received += n;
                postLocked([j = job, g = generation, n, r = received] { j->workerChunk(g, n, r); });
            }
            data += n;
            size -= n;
            if (received >= length)
                return true;
            if (cancelRequested.exchange(false)) {
                cancelled = true;
                return false;
            }
        }
        return true;
    };

    const HttpResult result = http.get(host, port, path, {DownloadJob::requestHeader()}, onHeaders, sink);

    std::lock_guard guard(lock);
    if (stopped)
        return;
    // An error page is not the file asked for, even when it carries a length.
    const bool statusOk = result.status >= 200 && result.status < 300;
    Outcome outcome = AttemptFailed;
    bool same = false;
    if (decision == SameLength) {
        if (statusOk) {
            outcome = AttemptSucceeded;
            same = true;
        }
    } else if (decision == NoHeaders && cancelRequested.load()) {
        outcome = AttemptStopped; // cancelled while the server had not answered yet
    } else if (decision == TooLarge || decision == NoRoom) {
        // The part of a stopped download is not kept: it is no file of the shop's.
        if (file.isOpen()) {
            file.close();
            QFile::remove(localPath);
        }
        outcome = decision == TooLarge ? AttemptTooLarge : AttemptNoRoom;
    } else if (decision == Transfer) {
        file.close();
        if (cancelled || cancelRequested.load())
            outcome = AttemptStopped;
        else if (received == length && statusOk)
            outcome = AttemptSucceeded;
        else if (!statusOk)
            QFile::remove(localPath);
    }
    postLocked([j = job, g = generation, outcome, same, length] { j->workerDone(g, outcome, same, length); });
}

DownloadJob::DownloadJob(Variant variant, const DownloadDelays &delays, QObject *parent)
    : QObject(parent), m_variant(variant), m_delays(delays),
      m_sizeLimit(variant == TemplateDownload ? kMaxTemplateBytes : kMaxItemBytes), m_statusText(QStringLiteral("size"))
{
}

bool DownloadJob::hasRoomFor(const QString &localFile, qint64 bytes)
{
    const std::optional<qint64> free = DiskSpace::freeMegabytes(QFileInfo(localFile).absolutePath());
    return !free || bytes <= *free * (qint64(1) << 20);
}

QString DownloadJob::tooLargeText(qint64 limitBytes)
{
    return QStringLiteral("服务器发来的文件超过%1MB,不是正常的数据文件,已停止下载!\r\n请稍后再试,或与服务商联系。")
        .arg(limitBytes >> 20);
}

QString DownloadJob::noRoomText(qint64 neededBytes, qint64 freeMegabytes)
{
    return QStringLiteral("磁盘空间不足,无法下载:需要%1MB,只剩%2MB。\r\n请清理编辑数据所在的磁盘后再试。")
        .arg((neededBytes + (qint64(1) << 20) - 1) >> 20)
        .arg(freeMegabytes);
}

DownloadJob::~DownloadJob()
{
    stopWorker();
}

void DownloadJob::start()
{
    if (m_started)
        return;
    m_started = true;
    startTimer(TIMER_START_ATTEMPT, m_delays.firstAttemptMs);
}

void DownloadJob::requestCancel()
{
    if (m_attempt && !m_finished) {
        m_attempt->cancelRequested.store(true);
        // A silent server sends no chunk to look at the request after: the wait itself ends now.
        m_attempt->http.abort();
    }
}

void DownloadJob::stopWorker()
{
    if (!m_attempt)
        return;
    {
        std::lock_guard guard(m_attempt->lock);
        m_attempt->stopped = true;
    }
    // Ends a blocked connect or read at once; the thread then finishes by itself.
    m_attempt->http.abort();
    m_attempt.reset();
    m_jobs.stop();
    ++m_generation; // reports already queued by it are dropped too
}

void DownloadJob::startTimer(int id, int ms)
{
    QTimer *timer = m_timers.value(id);
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] { onTimer(id); });
        m_timers.insert(id, timer);
    }
    timer->start(qMax(0, ms));
}

void DownloadJob::onTimer(int id)
{
    if (m_finished)
        return;
    switch (id) {
    case TIMER_START_ATTEMPT:
        startAttempt();
        break;
    case TIMER_SHOW_STATUS:
        emit statusTextChanged(m_statusText);
        break;
    case TIMER_SUCCESS:
        stopWorker();
        finish(true);
        break;
    case TIMER_FAILURE:
        countFailure();
        break;
    case TIMER_STOPPED:
        finish(false);
        break;
    default:
        break;
    }
}

void DownloadJob::startAttempt()
{
    stopWorker(); // an earlier attempt is never resumed
    auto attempt = std::make_shared<Attempt>();
    attempt->job = this;
    attempt->generation = ++m_generation;
    QString host, objectPath;
    int port = kDefaultPort;
    splitUrl(m_url, &host, &port, &objectPath);
    attempt->host = host;
    attempt->port = port;
    attempt->path = encodePath(objectPath);
    attempt->localPath = m_localPath;
    attempt->sizeLimit = m_sizeLimit;
    const QFileInfo local(m_localPath);
    attempt->existingSize = local.isFile() ? local.size() : 0;
    attempt->http.setIdleTimeoutMs(m_delays.idleTimeoutMs);
    m_contentLength = -1;
    m_received = 0;
    m_attempt = attempt;

    m_jobs.start([attempt](auto) { attempt->run(); });
}

void DownloadJob::workerRange(int generation, qint64 contentLength)
{
    if (generation != m_generation || m_finished)
        return;
    m_contentLength = contentLength;
    emit rangeChanged(0, int(contentLength / 1024));
}

void DownloadJob::workerChunk(int generation, qint64 bytes, qint64 received)
{
    if (generation != m_generation || m_finished)
        return;
    m_received = received;
    m_statusText = QStringLiteral("已下载%1/总%2字节").arg(received).arg(m_contentLength);
    emit positionChanged(int(received / 1024));
    emit chunkWritten(bytes, received);
    // Shown at most every status delay while chunks keep coming, and once after the last one.
    QTimer *status = m_timers.value(TIMER_SHOW_STATUS);
    if (!status || !status->isActive())
        startTimer(TIMER_SHOW_STATUS, m_delays.statusMs);
}

void DownloadJob::workerDone(int generation, Outcome outcome, bool sameLength, qint64 length)
{
    if (generation != m_generation || m_finished)
        return;
    if (sameLength && m_variant == ItemDownload)
        m_newFile = false;
    switch (outcome) {
    case AttemptSucceeded:
        startTimer(TIMER_SUCCESS, m_delays.successMs);
        break;
    case AttemptFailed:
        startTimer(TIMER_FAILURE, m_delays.failureMs);
        break;
    case AttemptStopped:
        startTimer(TIMER_STOPPED, m_delays.stoppedMs);
        break;
    case AttemptTooLarge:
    case AttemptNoRoom: {
        // Another attempt would meet the same: the dialog ends at once, saying why.
        stopWorker();
        const QString text =
            outcome == AttemptTooLarge
                ? tooLargeText(m_sizeLimit)
                : noRoomText(length, DiskSpace::freeMegabytes(QFileInfo(m_localPath).absolutePath()).value_or(0));
        prompter().inform(QStringLiteral("重要提示!"), text);
        finish(false);
        break;
    }
    }
}

void DownloadJob::countFailure()
{
    ++m_failures;
    m_statusText = QStringLiteral("下载失败%1次,将再次尝试下载!").arg(m_failures);
    emit statusTextChanged(m_statusText);
    stopWorker();
    if (m_failures > kMaxFailures) {
        prompter().inform(QStringLiteral("重要提示!"), QStringLiteral("下载失败超过10次,请确认网络是否畅通!"));
        finish(false);
        return;
    }
    startTimer(TIMER_START_ATTEMPT, m_delays.retryMs);
}

void DownloadJob::finish(bool ok)
{
    if (m_finished)
        return;
    m_finished = true;
    m_succeeded = ok;
    for (QTimer *timer : std::as_const(m_timers))
        timer->stop();
    stopWorker();
    emit finished(ok);
}

void DownloadJob::splitUrl(const QString &url, QString *host, int *port, QString *objectPath)
{
    QString rest = url.trimmed();
    if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        rest = rest.mid(7);
    const qsizetype slash = rest.indexOf(u'/');
    QString h = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QString() : rest.mid(slash);
    // A port written after the host is the server's; without one it is 80.
    QString portText;
    if (h.startsWith(u'[')) {
        const qsizetype close = h.indexOf(u']');
        if (close > 0) {
            if (h.mid(close + 1).startsWith(u':'))
                portText = h.mid(close + 2);
            h = h.left(close + 1);
        }
    } else {
        const qsizetype colon = h.indexOf(u':');
        if (colon >= 0) {
            portText = h.mid(colon + 1);
            h = h.left(colon);
        }
    }
    bool ok = false;
    const int p = portText.toInt(&ok);
    if (host)
        *host = h;
    if (port)
        *port = ok && p > 0 && p <= 65535 ? p : kDefaultPort;
    if (objectPath)
        *objectPath = path;
}

QByteArray DownloadJob::encodePath(const QString &objectPath)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray raw = gbk::encode(objectPath);
    QByteArray out;
    out.reserve(raw.size());
    for (char ch : raw) {
        const auto b = static_cast<unsigned char>(ch);
        // '#' would end the path as a fragment.
        if (b <= 0x20 || b >= 0x7f || b == '#') {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0xf]);
        } else {
            out.append(ch);
        }
    }
    return out;
}
