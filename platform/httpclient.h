#pragma once
// HTTP over libcurl: one easy handle per operation; safe to use from any thread
// (one HttpClient per thread). Every blocking call can be aborted at once from another
// thread through abort(): the transfer loop looks at the flag every 50 ms, also while the
// peer is silent. Every wait is bounded: the connect time-out, then the idle time-out (no byte
// in either direction for that long ends the call).
#include "platform_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>

struct HttpResult
{
    bool ok = false;           // transport finished (no connect/transfer error, not aborted); any status
    bool aborted = false;      // stopped by abort() or by a callback
    long status = 0;           // HTTP status code, 0 when none arrived
    qint64 contentLength = -1; // from the Content-Length header; -1 when absent or unreadable
    qint64 received = 0;       // body bytes handed to the sink
    QByteArray body;           // reply body for calls without a sink
    QString error;             // libcurl's text, for diagnostics only
};

class PLATFORM_EXPORT HttpClient
{
public:
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kIdleTimeoutMs = 30000;
    // Replies of form posts and raw posts are a few key/value pairs; a longer one is a failure.
    static constexpr qint64 kReplyLimit = 1 << 20;

    explicit HttpClient(const QByteArray &userAgent);

    // get() follows up to 5 redirects, each only to the host it asked (any port) and never from
    // https to http; a redirect elsewhere fails the call. Posts follow none: their 3xx reply is
    // the reply, and their body goes nowhere else.
    static bool followsRedirect(const QUrl &from, const QUrl &to);

    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    // A call during which no byte moves for this long fails (ok false, not aborted); 0 waits for ever.
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }
    // Limit of the whole call, connect included; 0 (default) sets none.
    void setTotalTimeoutMs(int ms) { m_totalTimeoutMs = ms; }
    // Cap of the reply that postForm() and postRaw() read; a longer one fails with an empty body.
    void setReplyLimit(qint64 bytes) { m_replyLimit = bytes; }
    // Called with bytes done and total (-1 unknown); return false to abort.
    void setProgress(std::function<bool(qint64 done, qint64 total)> cb) { m_progress = std::move(cb); }

    // Thread-safe: makes the running (and any later) call of this client return with aborted.
    void abort() { m_abort.store(true); }
    void resetAbort() { m_abort.store(false); }
    bool abortRequested() const { return m_abort.load(); }

    // GET host:port path with cache bypass ("Cache-Control: no-cache", "Pragma: no-cache")
    // and the given extra header lines. `onHeaders` runs once the headers are in, before any
    // body byte, with the Content-Length (-1 when absent); returning false stops the transfer.
    // `sink` gets the body in the pieces they arrive in; returning false stops the transfer.
    HttpResult get(const QString &host, int port, const QByteArray &path, const QList<QByteArray> &headers,
                   const std::function<bool(qint64 contentLength)> &onHeaders,
                   const std::function<bool(const char *data, qint64 size)> &sink);

    // The HTTP status of the reply whose headers a running get() reports; valid inside onHeaders.
    long headerStatus() const { return m_headerStatus.load(); }

    // POST of a form body with "Content-Type:application/x-www-form-urlencoded"; reply in result.body
    // (at most the reply limit).
    HttpResult postForm(const QString &host, int port, const QByteArray &path, const QByteArray &body);

    // POST of a raw body of a declared length pulled from `source` (no content type header).
    // `source` fills up to `max` bytes and returns the count; -1 aborts. Running dry (0) before the
    // declared length fails the call rather than leave the server waiting for the rest.
    HttpResult postRaw(const QString &host, int port, const QByteArray &path, qint64 declaredLength,
                       const std::function<qint64(char *buffer, qint64 max)> &source);

private:
    QByteArray m_userAgent;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    int m_totalTimeoutMs = 0;
    qint64 m_replyLimit = kReplyLimit;
    std::function<bool(qint64, qint64)> m_progress;
    std::atomic_bool m_abort{false};
    std::atomic<long> m_headerStatus{0};
};

// libcurl's process-wide set-up, done once whichever thread comes first; every client calls it.
PLATFORM_EXPORT void curlGlobalInit();
