#include "ftpclient.h"

#include "curlperform.h"

#include "gbk.h"
#include "httpclient.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <curl/curl.h>

#include <cstdio>

namespace {

struct FtpTransfer
{
    const std::atomic_bool *abort = nullptr;
    const std::function<bool(qint64)> *progress = nullptr;
    qint64 lastDone = -1;
    bool stoppedByCaller = false;

    QByteArray listing;

    QFile *file = nullptr;
    qint64 offset = 0;
    qint64 remaining = 0;
    int blockSize = 8192;
    bool readError = false;
};

size_t listWrite(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<FtpTransfer *>(user);
    if (t->abort->load())
        return 0;
    t->listing.append(data, qsizetype(size * count));
    return size * count;
}

size_t fileRead(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<FtpTransfer *>(user);
    if (t->abort->load())
        return CURL_READFUNC_ABORT;
    const qint64 want = qMin<qint64>(qMin<qint64>(qint64(size * count), t->blockSize), t->remaining);
    if (want <= 0)
        return 0;
    const qint64 got = t->file->read(buffer, want);
    if (got <= 0) {
        // The file shrank under us: stop rather than send a short file as if it were whole.
        t->readError = true;
        return CURL_READFUNC_ABORT;
    }
    t->remaining -= got;
    return size_t(got);
}

int fileSeek(void *user, curl_off_t pos, int origin)
{
    auto *t = static_cast<FtpTransfer *>(user);
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    const qint64 total = t->remaining + (t->file->pos() - t->offset);
    if (!t->file->seek(t->offset + pos))
        return CURL_SEEKFUNC_FAIL;
    t->remaining = total - pos;
    return CURL_SEEKFUNC_OK;
}

int ftpXfer(void *user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto *t = static_cast<FtpTransfer *>(user);
    if (t->abort->load())
        return 1;
    if (t->progress && *t->progress) {
        const qint64 done = qMax<qint64>(dlnow, ulnow);
        if (done != t->lastDone) {
            t->lastDone = done;
            if (!(*t->progress)(done)) {
                t->stoppedByCaller = true;
                return 1;
            }
        }
    }
    return 0;
}

struct FtpEasy
{
    CURL *curl = curl_easy_init();
    curl_slist *quote = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~FtpEasy()
    {
        if (curl)
            curl_easy_cleanup(curl);
        curl_slist_free_all(quote);
    }
};

// Remote names reach the control connection verbatim; a line break would smuggle in a command.
bool safeRemoteName(const QByteArray &name)
{
    return !name.contains('\r') && !name.contains('\n') && !name.contains('\0');
}

QByteArray dropLeadingSlash(QByteArray name)
{
    while (name.startsWith('/'))
        name.remove(0, 1);
    return name;
}

// The last segment of a remote name, whichever separator the server uses.
QByteArray lastSegment(const QByteArray &name)
{
    QByteArray n = name;
    while (n.endsWith('/') || n.endsWith('\\'))
        n.chop(1);
    const qsizetype cut = qMax(n.lastIndexOf('/'), n.lastIndexOf('\\'));
    return cut < 0 ? n : n.mid(cut + 1);
}

struct ListEntry
{
    bool isFile = false;
    qint64 size = -1;
    QByteArray name;
};

// One line of a LIST reply, Unix ("-rw-r--r-- 1 u g 1234 Jan 01 12:00 name") or DOS style
// ("01-07-19  10:21AM  1234 name", "<DIR>" for folders).
bool parseListLine(const QByteArray &raw, ListEntry *entry)
{
    const QByteArray line = raw.trimmed();
    if (line.isEmpty())
        return false;
    static const QRegularExpression dos(
        QStringLiteral("^\\d{1,2}-\\d{1,2}-\\d{2,4}\\s+\\d{1,2}:\\d{2}\\s*[AaPp]?[Mm]?\\s+(<DIR>|\\d+)\\s+(.*)$"));
    const QString latin = QString::fromLatin1(line); // byte-preserving, so offsets stay byte offsets
    const QRegularExpressionMatch m = dos.match(latin);
    if (m.hasMatch()) {
        entry->isFile = m.captured(1) != QLatin1String("<DIR>");
        entry->size = entry->isFile ? m.captured(1).toLongLong() : -1;
        entry->name = m.captured(2).toLatin1();
        return true;
    }
    const char kind = line.at(0);
    if (kind != '-' && kind != 'd' && kind != 'l')
        return false;
    // Size is the number right before the month name; the name follows month, day and time/year.
    static const QList<QByteArray> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                             "jul", "aug", "sep", "oct", "nov", "dec"};
    QList<qsizetype> starts;
    QList<QByteArray> tokens;
    for (qsizetype i = 0; i < line.size();) {
        while (i < line.size() && (line.at(i) == ' ' || line.at(i) == '\t'))
            ++i;
        if (i >= line.size())
            break;
        qsizetype j = i;
        while (j < line.size() && line.at(j) != ' ' && line.at(j) != '\t')
            ++j;
        starts.append(i);
        tokens.append(line.mid(i, j - i));
        i = j;
    }
    for (qsizetype k = 2; k + 3 < tokens.size(); ++k) {
        if (!months.contains(tokens.at(k).toLower()))
            continue;
        bool numeric = false;
        const qint64 size = tokens.at(k - 1).toLongLong(&numeric);
        if (!numeric)
            continue;
        entry->isFile = kind == '-';
        entry->size = size;
        entry->name = line.mid(starts.at(k + 3));
        if (kind == 'l') {
            const qsizetype arrow = entry->name.indexOf(" -> ");
            if (arrow >= 0)
                entry->name.truncate(arrow);
        }
        return true;
    }
    return false;
}

} // namespace

FtpClient::FtpClient(const FtpAccount &account) : m_account(account)
{
    curlGlobalInit();
}

// Sets what every operation shares: the account, passive mode, time-outs, progress and abort.
static void setCommon(FtpEasy &e, FtpTransfer &t, const FtpAccount &account, const QByteArray &pathPart, int connectMs,
                      int timeoutMs)
{
    CURL *c = e.curl;
    QByteArray url = "ftp://" + account.host.toUtf8() + ':' + QByteArray::number(account.port) + '/';
    // Percent-encoded GBK bytes: libcurl decodes them back, and with NOCWD it sends the whole name
    // in one command, so a "\" (or "/") stays inside the one name the shop server expects.
    url += pathPart.toPercentEncoding("/");
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, gbk::encode(account.user).constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, gbk::encode(account.password).constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, e.error);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L); // passive: EPSV, then PASV
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(0, connectMs)));
    if (timeoutMs > 0) {
        const long seconds = long((timeoutMs + 999) / 1000);
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);
    }
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ftpXfer);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
}

static QString errorText(const FtpEasy &e, CURLcode rc)
{
    return QString::fromUtf8(e.error[0] ? e.error : curl_easy_strerror(rc));
}

QByteArray FtpClient::wireName(const QString &remoteName)
{
    m_lastError.clear();
    const QByteArray path = dropLeadingSlash(gbk::encode(remoteName));
    if (path.isEmpty() || !safeRemoteName(path)) {
        m_lastError = QStringLiteral("bad remote name");
        return {};
    }
    if (m_abort.load()) {
        m_lastError = QStringLiteral("aborted");
        return {};
    }
    return path;
}

bool FtpClient::sendCommand(const QByteArray &command, bool ignoreFailure)
{
    FtpEasy e;
    if (!e.curl)
        return false;
    FtpTransfer t;
    t.abort = &m_abort;
    setCommon(e, t, m_account, QByteArray(), m_connectTimeoutMs, m_timeoutMs);
    // A leading "*" lets libcurl go on when the server refuses the command.
    e.quote = curl_slist_append(e.quote, ((ignoreFailure ? "*" : "") + command).constData());
    curl_easy_setopt(e.curl, CURLOPT_QUOTE, e.quote);
    curl_easy_setopt(e.curl, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curlPerform(e.curl, m_abort);
    if (rc != CURLE_OK)
        m_lastError = errorText(e, rc);
    return rc == CURLE_OK;
}

bool FtpClient::makeDirectory(const QString &remoteDir)
{
    const QByteArray dir = wireName(remoteDir);
    // An existing directory is no error.
    return !dir.isEmpty() && sendCommand("MKD " + dir, true);
}

bool FtpClient::lookUp(const QString &remotePath, bool *exists, qint64 *size)
{
    if (exists)
        *exists = false;
    if (size)
        *size = -1;
    const QByteArray path = wireName(remotePath);
    if (path.isEmpty())
        return false;
    FtpEasy e;
    if (!e.curl)
        return false;
    FtpTransfer t;
    t.abort = &m_abort;
    t.progress = nullptr;
    setCommon(e, t, m_account, QByteArray(), m_connectTimeoutMs, m_timeoutMs);
    // LIST of the file itself; the URL names the login folder, so libcurl lists, and sends our command.
    const QByteArray command = "LIST " + path;
    curl_easy_setopt(e.curl, CURLOPT_CUSTOMREQUEST, command.constData());
    curl_easy_setopt(e.curl, CURLOPT_WRITEFUNCTION, listWrite);
    curl_easy_setopt(e.curl, CURLOPT_WRITEDATA, &t);
    const CURLcode rc = curlPerform(e.curl, m_abort);
    if (rc != CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(e.curl, CURLINFO_RESPONSE_CODE, &code);
        // 450/550: no such file. Anything else is a failed look-up.
        if (!m_abort.load() && (code == 450 || code == 550 || rc == CURLE_REMOTE_FILE_NOT_FOUND))
            return true;
        m_lastError = errorText(e, rc);
        return false;
    }
    const qint64 found = sizeFromListing(t.listing, path);
    if (exists)
        *exists = found >= 0;
    if (size)
        *size = found;
    return true;
}

qint64 FtpClient::sizeFromListing(const QByteArray &listing, const QByteArray &remoteName)
{
    const QByteArray path = dropLeadingSlash(remoteName);
    const QByteArray wanted = lastSegment(path);
    if (wanted.isEmpty())
        return -1;
    for (const QByteArray &line : listing.split('\n')) {
        ListEntry entry;
        if (!parseListLine(line, &entry) || !entry.isFile)
            continue;
        // Servers list a file by its bare name or by the path it was asked for.
        if (entry.name == path || lastSegment(entry.name) == wanted)
            return entry.size;
    }
    return -1;
}

qint64 FtpClient::remoteSize(const QString &remotePath)
{
    bool exists = false;
    qint64 size = -1;
    if (!lookUp(remotePath, &exists, &size) || !exists)
        return -1;
    return size;
}

bool FtpClient::upload(const QString &remotePath, const QString &localFile, qint64 offset, qint64 *bytesSent,
                       int blockSize)
{
    m_lastError.clear();
    if (bytesSent)
        *bytesSent = 0;
    const QByteArray path = gbk::encode(remotePath);
    m_lastCommand = (offset > 0 ? QStringLiteral("APPE ") : QStringLiteral("STOR ")) + remotePath;
    if (dropLeadingSlash(path).isEmpty() || !safeRemoteName(path) || path.endsWith('/')) {
        m_lastError = QStringLiteral("bad remote name");
        return false;
    }
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    if (offset < 0 || offset > size || !file.seek(offset)) {
        m_lastError = QStringLiteral("offset outside the local file");
        return false;
    }
    if (m_abort.load()) {
        m_lastError = QStringLiteral("aborted");
        return false;
    }
    FtpEasy e;
    if (!e.curl)
        return false;
    FtpTransfer t;
    t.abort = &m_abort;
    t.progress = &m_progress;
    t.file = &file;
    t.offset = offset;
    t.remaining = size - offset;
    t.blockSize = qMax(1, blockSize);
    setCommon(e, t, m_account, path, m_connectTimeoutMs, m_timeoutMs);
    curl_easy_setopt(e.curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e.curl, CURLOPT_APPEND, offset > 0 ? 1L : 0L);
    curl_easy_setopt(e.curl, CURLOPT_TRANSFERTEXT, 0L); // TYPE I
    curl_easy_setopt(e.curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size - offset));
    curl_easy_setopt(e.curl, CURLOPT_READFUNCTION, fileRead);
    curl_easy_setopt(e.curl, CURLOPT_READDATA, &t);
    curl_easy_setopt(e.curl, CURLOPT_SEEKFUNCTION, fileSeek);
    curl_easy_setopt(e.curl, CURLOPT_SEEKDATA, &t);
    const CURLcode rc = curlPerform(e.curl, m_abort);
    curl_off_t sent = 0;
    curl_easy_getinfo(e.curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    if (bytesSent)
        *bytesSent = qint64(sent);
    if (t.readError)
        m_lastError = QStringLiteral("FtpSendFilePart read error");
    else if (rc != CURLE_OK)
        m_lastError = errorText(e, rc);
    return rc == CURLE_OK && !t.readError && !t.stoppedByCaller;
}

bool FtpClient::remove(const QString &remotePath)
{
    const QByteArray path = wireName(remotePath);
    return !path.isEmpty() && sendCommand("DELE " + path, false);
}
