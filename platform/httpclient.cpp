#include "httpclient.h"

#include "curlperform.h"
#include "serveraddress.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QUrl>

#include <cstring>
#include <mutex>

namespace {

// State shared with the libcurl callbacks of one operation.
struct Transfer : CurlProgress
{
    const std::function<bool(qint64, qint64)> *progress = nullptr;
    bool upload = false;

    CURL *curl = nullptr;
    // GET: headers are reported once, when the final header block is complete.
    const std::function<bool(qint64)> *onHeaders = nullptr;
    std::atomic<long> *headerStatus = nullptr; // the status line's code, known before onHeaders runs
    const std::function<bool(const char *, qint64)> *sink = nullptr;
    bool headersReported = false;
    bool sawLocation = false;
    bool followRedirects = false;
    QByteArray location;          // the Location of the header block being read
    bool redirectRefused = false; // a redirect led elsewhere than the shop's host
    QByteArray *body = nullptr;
    qint64 received = 0;
    qint64 replyLimit = -1; // -1: no cap
    bool tooLarge = false;

    // Raw POST source.
    const std::function<qint64(char *, qint64)> *source = nullptr;
    qint64 declared = 0;
    qint64 sent = 0;
    bool shortBody = false;
};

qint64 contentLengthOf(CURL *curl)
{
    curl_off_t len = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) != CURLE_OK)
        return -1;
    return len < 0 ? -1 : qint64(len);
}

// Reached from the end of the headers, from each body piece and from get() after success; the flag
// lets only the first call do the work. False means stop, with the reason left in tooLarge or
// stoppedByCaller.
bool reportHeaders(Transfer *t)
{
    if (t->headersReported)
        return true;
    t->headersReported = true;
    if (t->headerStatus) {
        long code = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
        t->headerStatus->store(code);
    }
    const qint64 length = contentLengthOf(t->curl);
    // An unknown length, -1, passes here; writeCallback() then enforces the cap on the bytes as
    // they come.
    if (t->replyLimit >= 0 && length > t->replyLimit) {
        t->tooLarge = true; // not one byte of it is read
        return false;
    }
    if (t->onHeaders && *t->onHeaders && !(*t->onHeaders)(length)) {
        t->stoppedByCaller = true;
        return false;
    }
    return true;
}

size_t headerCallback(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->watch.touch();
    const QByteArray line = QByteArray::fromRawData(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        t->sawLocation = false; // a new header block (after 1xx or a redirect)
        t->location.clear();
    } else if (line.toLower().startsWith("location:")) {
        t->sawLocation = true;
        t->location = line.mid(9).trimmed();
    } else if (line.isEmpty()) {
        long code = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
        const bool redirect = code >= 300 && code < 400 && t->sawLocation;
        const bool interim = code < 200 || redirect;
        if (redirect) {
            // Followed (GET only) when it stays with the shop: looked at before libcurl goes on.
            const char *effective = nullptr;
            curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &effective);
            const QUrl from(QString::fromUtf8(effective ? effective : ""));
            const QUrl to = from.resolved(QUrl::fromEncoded(t->location));
            if (t->followRedirects && !HttpClient::followsRedirect(from, to)) {
                t->redirectRefused = true;
                return 0;
            }
        }
        if (!interim && !reportHeaders(t))
            return 0;
    }
    return n;
}

// The order of checks matters: headers must be accepted before a byte is delivered, and the cap
// must hold before a piece is stored. Returning 0 ends the transfer with a write error.
size_t writeCallback(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->watch.touch();
    if (t->abort->load())
        return 0;
    if (!reportHeaders(t))
        return 0;
    // With a limit of 1000 and 900 bytes received, a piece of 200 is refused whole; get() leaves
    // the limit at -1 and has no cap.
    if (t->replyLimit >= 0 && t->received + qint64(n) > t->replyLimit) {
        t->tooLarge = true;
        return 0;
    }
    if (t->sink && *t->sink) {
        if (!(*t->sink)(data, qint64(n))) {
            t->stoppedByCaller = true;
            return 0;
        }
    } else if (t->body) {
        t->body->append(data, qsizetype(n));
    }
    t->received += qint64(n);
    return n;
}

size_t readCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    t->watch.touch();
    if (t->abort->load())
        return CURL_READFUNC_ABORT;
    // With 10 bytes declared and 8 sent the source is asked for at most 2, however large the
    // buffer. Once nothing is left, returning 0 tells libcurl that the body is complete.
    const qint64 want = qMin(qint64(size * count), t->declared - t->sent);
    if (want <= 0)
        return 0;
    const qint64 got = (*t->source)(buffer, want);
    if (got < 0) {
        t->stoppedByCaller = true;
        return CURL_READFUNC_ABORT;
    }
    if (got == 0) {
        // The server waits for the declared length; ending early would leave both sides hanging.
        t->shortBody = true;
        return CURL_READFUNC_ABORT;
    }
    t->sent += qMin(got, want);
    return size_t(qMin(got, want));
}

int xferCallback(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 done = t->upload ? ulnow : dlnow;
    return t->step(dlnow, ulnow, done, [&] {
        const qint64 total = t->upload ? ultotal : dltotal;
        return !t->progress || !*t->progress || (*t->progress)(done, total <= 0 ? -1 : total);
    });
}

// Paths may carry raw GBK bytes or blanks (names from INI values); libcurl refuses a URL with
// blanks, so such bytes go out percent-encoded. Escapes already in the path are kept.
QByteArray requestUrl(const QString &host, int port, const QByteArray &path)
{
    QByteArray encoded;
    encoded.reserve(path.size());
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : path) {
        const auto c = uchar(ch);
        // The percent sign isn't in the set, so "%20" in the path stays as it is, while a blank
        // becomes "%20" and the byte 0xB0 becomes "%B0".
        if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", c)) {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        } else {
            encoded += ch;
        }
    }
    if (!encoded.startsWith('/'))
        encoded.prepend('/');
    return ServerAddress(host, port).url(QString::fromLatin1(encoded)).toUtf8();
}

} // namespace

HttpClient::HttpClient(const QByteArray &userAgent) : m_userAgent(userAgent)
{
    curlGlobalInit();
}

bool HttpClient::followsRedirect(const QUrl &from, const QUrl &to)
{
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    if (!to.isValid() || (toScheme != u"http" && toScheme != u"https"))
        return false;
    if (fromScheme == u"https" && toScheme != u"https")
        return false; // never down to plain text
    return !from.host().isEmpty() && to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}

namespace {

using Easy = CurlEasy;

} // namespace

namespace {

struct Limits
{
    int connectMs = 0;
    int idleMs = 0;
    int totalMs = 0;
};

} // namespace

// Whether redirects are followed: for a GET within the shop's host (looked at in the header
// callback), never for a post, whose body (a store's password, say) must not go anywhere else.
enum class Redirects { FollowWithinHost, None };

static void setCommon(Easy &e, Transfer &t, const QByteArray &url, const QByteArray &agent, const Limits &limits,
                      Redirects redirects)
{
    CURL *c = e.curl;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // several threads, no SIGALRM
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, e.error);
    const bool follow = redirects == Redirects::FollowWithinHost;
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    t.followRedirects = follow;
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // A redirect never leaves HTTP (no file:// or ftp:// behind a shop link).
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(0, limits.connectMs)));
    if (limits.totalMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(limits.totalMs));
    t.watch.idleMs = qMax(0, limits.idleMs);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, xferCallback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    t.curl = c;
}

static HttpResult finish(Easy &e, Transfer &t, CURLcode rc, const std::atomic_bool &abortFlag)
{
    HttpResult r;
    long code = 0;
    curl_easy_getinfo(e.curl, CURLINFO_RESPONSE_CODE, &code);
    r.status = code;
    r.contentLength = contentLengthOf(e.curl);
    r.received = t.received;
    r.aborted = abortFlag.load() || t.stoppedByCaller || rc == CURLE_ABORTED_BY_CALLBACK;
    r.ok = rc == CURLE_OK && !r.aborted && !t.tooLarge;
    if (t.redirectRefused)
        r.error = QStringLiteral("redirect away from the shop's host refused");
    else if (t.shortBody)
        r.error = QStringLiteral("body shorter than its declared length");
    else if (t.tooLarge)
        r.error = QStringLiteral("reply longer than %1 bytes").arg(t.replyLimit);
    else if (t.watch.stalled)
        r.error = QStringLiteral("no data for %1 ms").arg(t.watch.idleMs);
    else if (rc != CURLE_OK)
        r.error = QString::fromUtf8(e.error[0] ? e.error : curl_easy_strerror(rc));
    return r;
}

// The calls don't clear the abort flag, so once it's set each later one ends here until
// resetAbort().
static HttpResult abortedResult()
{
    HttpResult r;
    r.aborted = true;
    r.error = QStringLiteral("aborted");
    return r;
}

HttpResult HttpClient::get(const QString &host, int port, const QByteArray &path, const QList<QByteArray> &headers,
                           const std::function<bool(qint64 contentLength)> &onHeaders,
                           const std::function<bool(const char *data, qint64 size)> &sink)
{
    if (m_abort.load())
        return abortedResult();
    Easy e;
    if (!e.curl)
        return {};
    Transfer t;
    t.abort = &m_abort;
    t.progress = &m_progress;
    t.onHeaders = &onHeaders;
    m_headerStatus.store(0);
    t.headerStatus = &m_headerStatus;
    t.sink = &sink;
    QByteArray body;
    t.body = &body;
    setCommon(e, t, requestUrl(host, port, path), m_userAgent,
              Limits{m_connectTimeoutMs, m_idleTimeoutMs, m_totalTimeoutMs}, Redirects::FollowWithinHost);
    curl_easy_setopt(e.curl, CURLOPT_HTTPGET, 1L);
    // Every download must reflect the server's current file, never an intermediate cache.
    e.addLine("Cache-Control: no-cache");
    e.addLine("Pragma: no-cache");
    for (const QByteArray &h : headers)
        e.addLine(h);
    curl_easy_setopt(e.curl, CURLOPT_HTTPHEADER, e.lines);
    const CURLcode rc = curlPerform(e.curl, m_abort, &t.watch);
    if (rc == CURLE_OK)
        reportHeaders(&t); // empty body: headers were complete but no write came
    HttpResult r = finish(e, t, rc, m_abort);
    r.body = std::move(body);
    return r;
}

HttpResult HttpClient::postForm(const QString &host, int port, const QByteArray &path, const QByteArray &body)
{
    if (m_abort.load())
        return abortedResult();
    Easy e;
    if (!e.curl)
        return {};
    Transfer t;
    t.abort = &m_abort;
    t.progress = &m_progress;
    QByteArray reply;
    t.body = &reply;
    t.replyLimit = m_replyLimit;
    setCommon(e, t, requestUrl(host, port, path), m_userAgent,
              Limits{m_connectTimeoutMs, m_idleTimeoutMs, m_totalTimeoutMs}, Redirects::None);
    curl_easy_setopt(e.curl, CURLOPT_POST, 1L);
    curl_easy_setopt(e.curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(e.curl, CURLOPT_COPYPOSTFIELDS, body.constData());
    e.addLine("Content-Type:application/x-www-form-urlencoded");
    e.addLine("Expect:");
    curl_easy_setopt(e.curl, CURLOPT_HTTPHEADER, e.lines);
    const CURLcode rc = curlPerform(e.curl, m_abort, &t.watch);
    HttpResult r = finish(e, t, rc, m_abort);
    if (r.ok)
        r.body = std::move(reply);
    return r;
}

HttpResult HttpClient::postRaw(const QString &host, int port, const QByteArray &path, qint64 declaredLength,
                               const std::function<qint64(char *buffer, qint64 max)> &source)
{
    if (m_abort.load())
        return abortedResult();
    Easy e;
    if (!e.curl)
        return {};
    Transfer t;
    t.abort = &m_abort;
    t.progress = &m_progress;
    t.upload = true;
    t.source = &source;
    t.declared = qMax<qint64>(0, declaredLength);
    QByteArray reply;
    t.body = &reply;
    t.replyLimit = m_replyLimit;
    setCommon(e, t, requestUrl(host, port, path), m_userAgent,
              Limits{m_connectTimeoutMs, m_idleTimeoutMs, m_totalTimeoutMs}, Redirects::None);
    curl_easy_setopt(e.curl, CURLOPT_POST, 1L);
    curl_easy_setopt(e.curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.declared));
    curl_easy_setopt(e.curl, CURLOPT_READFUNCTION, readCallback);
    curl_easy_setopt(e.curl, CURLOPT_READDATA, &t);
    // The upload endpoint takes the raw frame: no content type, and no 100-continue round trip.
    e.addLine("Content-Type:");
    e.addLine("Expect:");
    curl_easy_setopt(e.curl, CURLOPT_HTTPHEADER, e.lines);
    const CURLcode rc = curlPerform(e.curl, m_abort, &t.watch);
    HttpResult r = finish(e, t, rc, m_abort);
    if (t.shortBody)
        r.ok = false;
    if (r.ok)
        r.body = std::move(reply);
    return r;
}

// Drives one easy handle on a private multi handle until it's done, aborted, stalled or failed.
// Without a watch there's no idle limit.
CURLcode curlPerform(CURL *easy, const std::atomic_bool &abort, CurlWatch *watch)
{
    // curl_easy_perform waits up to a second between progress calls when the line is silent; our own
    // loop looks at the flag every 50 ms (more often for a short idle time-out).
    const int idleMs = watch ? watch->idleMs : 0;
    // An idle limit of 100 ms polls every 20 ms, 30000 ms is held to 50, and 10 ms is raised to 5.
    const int pollMs = idleMs > 0 ? qBound(5, idleMs / 5, 50) : 50;
    quint64 seen = watch ? watch->events : 0;
    // Runs from the start, so connecting counts as quiet time too until a callback reports
    // activity.
    QElapsedTimer quiet;
    quiet.start();
    CURLM *multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        if (abort.load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // The transfer's own result comes only in this message; curl_multi_perform() reports just
        // on the multi handle.
        while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                result = msg->data.result;
                done = true;
            }
        }
        if (!done && running == 0) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // Leaves before the idle check, so a transfer that finished in this round isn't taken for
        // stalled.
        if (done)
            break;
        if (watch && watch->events != seen) {
            seen = watch->events;
            quiet.restart();
        } else if (idleMs > 0 && quiet.elapsed() >= idleMs) {
            watch->stalled = true;
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, pollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // Detached before the multi handle goes; the easy handle stays valid for finish().
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

// Threads that arrive during the first call wait in call_once until the set-up is complete, so
// none goes on with a half-prepared library.
void curlGlobalInit()
{
    // curl_global_init is not thread-safe itself; run it once for the whole process.
    static std::once_flag once;
    // No cleanup at exit: worker threads may still hold handles while the process ends.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
