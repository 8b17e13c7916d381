#include "ftpclient.h"

#include "curlperform.h"

#include "gbk.h"
#include "httpclient.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

struct FtpTransfer : CurlProgress
{
    const std::function<bool(qint64)> *progress = nullptr;

    QByteArray listing;
    bool listingTooLong = false;
    QList<QByteArray> replies; // the server's last reply lines, in order

    QFile *file = nullptr;
    qint64 offset = 0;
    qint64 remaining = 0;
    int blockSize = FtpClient::kBlockSize;
    bool readError = false;
    bool started = false;
    const std::function<void(qint64, const char *, qint64)> *readHook = nullptr;
};

// A folder of an order holds a handful of files; a listing beyond this is no shop's.
constexpr qsizetype kListingLimit = 8 << 20;
constexpr qsizetype kKeptReplyLines = 16;

// libcurl hands every reply line of the control connection to the header callback. Only the last
// few are kept: a server may send reply lines without end.
size_t replyLine(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<FtpTransfer *>(user);
    t->watch.touch();
    if (t->replies.size() >= kKeptReplyLines)
        t->replies.removeFirst();
    t->replies.append(QByteArray(data, qsizetype(size * count)));
    return size * count;
}

// The code and text of the last complete reply ("213 1234" gives 213 and "1234"); 0 when none.
int lastReply(const QList<QByteArray> &lines, QByteArray *text)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QByteArray line = lines.at(i).trimmed();
        // The final line of a reply is "ddd text"; "ddd-" lines open a multi-line one.
        if (line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
            std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] == ' ')) {
            if (text)
                *text = line.mid(4).trimmed();
            return line.left(3).toInt();
        }
    }
    return 0;
}

size_t listWrite(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<FtpTransfer *>(user);
    t->watch.touch();
    if (t->abort->load())
        return 0;
    if (t->listing.size() + qsizetype(size * count) > kListingLimit) {
        t->listingTooLong = true;
        return 0;
    }
    t->listing.append(data, qsizetype(size * count));
    return size * count;
}

size_t fileRead(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<FtpTransfer *>(user);
    t->watch.touch();
    t->started = true; // libcurl reads only once the server took the command
    if (t->abort->load())
        return CURL_READFUNC_ABORT;
    const qint64 want = qMin<qint64>(qMin<qint64>(qint64(size * count), t->blockSize), t->remaining);
    if (want <= 0)
        return 0;
    const qint64 at = t->file->pos();
    const qint64 got = t->file->read(buffer, want);
    if (got <= 0) {
        // The file shrank under us: stop rather than send a short file as if it were whole.
        t->readError = true;
        return CURL_READFUNC_ABORT;
    }
    if (t->readHook && *t->readHook)
        (*t->readHook)(at, buffer, got);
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
    const qint64 done = qMax<qint64>(dlnow, ulnow);
    return t->step(dlnow, ulnow, done, [&] { return !t->progress || !*t->progress || (*t->progress)(done); });
}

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

QByteArray withoutTrailingSeparators(QByteArray name)
{
    while (name.endsWith('/') || name.endsWith('\\'))
        name.chop(1);
    return name;
}

// The last segment of a remote name, whichever separator the server uses.
QByteArray lastSegment(const QByteArray &name)
{
    const QByteArray n = withoutTrailingSeparators(name);
    const qsizetype cut = qMax(n.lastIndexOf('/'), n.lastIndexOf('\\'));
    return cut < 0 ? n : n.mid(cut + 1);
}

// The folder part of a remote name ("" for a name in the login folder).
QByteArray parentOf(const QByteArray &name)
{
    const QByteArray n = withoutTrailingSeparators(name);
    const qsizetype cut = qMax(n.lastIndexOf('/'), n.lastIndexOf('\\'));
    return cut < 0 ? QByteArray() : n.left(cut);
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
        bool numeric = true;
        entry->size = entry->isFile ? m.captured(1).toLongLong(&numeric) : -1;
        entry->name = m.captured(2).toLatin1();
        return numeric; // a size past the 64-bit range is no size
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
        // A size is plain digits: a sign ("-5", "+5") is no size, nor is a number past 64 bits.
        const QByteArray &sizeText = tokens.at(k - 1);
        bool numeric = !sizeText.isEmpty() &&
                       std::all_of(sizeText.begin(), sizeText.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 size = numeric ? sizeText.toLongLong(&numeric) : -1;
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

FtpClient::~FtpClient()
{
    disconnect();
}

void FtpClient::disconnect()
{
    // Closing the share closes (QUIT) the connection it keeps.
    if (m_share)
        curl_share_cleanup(static_cast<CURLSH *>(m_share));
    m_share = nullptr;
}

void FtpClient::noteFolder(CurlEasy &e, bool changed)
{
    char *entry = nullptr;
    if (curl_easy_getinfo(e.curl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        m_loginFolder = QByteArray(entry);
    m_awayFromLoginFolder = changed;
}

void FtpClient::backToLoginFolder(CurlEasy &e)
{
    // Commands go out right after the login, before libcurl's own folder changes: on a connection
    // a listing left in another folder they would name the wrong file. A folder unknown: a new
    // connection (which starts in the login folder).
    if (!m_awayFromLoginFolder)
        return;
    if (m_loginFolder.isEmpty() || !safeRemoteName(m_loginFolder)) {
        curl_easy_setopt(e.curl, CURLOPT_SHARE, static_cast<CURLSH *>(nullptr));
        disconnect();
        curl_easy_setopt(e.curl, CURLOPT_SHARE, static_cast<CURLSH *>(share()));
    } else {
        e.addLine("CWD " + m_loginFolder);
    }
    m_awayFromLoginFolder = false;
}

void *FtpClient::share()
{
    if (!m_share) {
        CURLSH *s = curl_share_init();
        // Every operation runs its easy handle in a multi handle of its own (curlPerform), whose
        // connection cache ends with it; a shared cache keeps the logged-in control connection
        // from one operation to the next. One thread uses a client at a time, so no lock.
        if (s && curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
            curl_share_cleanup(s);
            s = nullptr;
        }
        m_share = s;
    }
    return m_share;
}

// Sets what every operation shares: the account, passive mode, time-outs, progress and abort.
static void setCommon(CurlEasy &e, FtpTransfer &t, const FtpAccount &account, const QByteArray &pathPart, int connectMs,
                      int idleMs, void *share)
{
    CURL *c = e.curl;
    if (share)
        curl_easy_setopt(c, CURLOPT_SHARE, static_cast<CURLSH *>(share));
    // An IPv6 literal goes in brackets, so that its colons do not read as the port's.
    const QByteArray host = account.host.toUtf8();
    QByteArray url =
        "ftp://" + (host.contains(':') ? '[' + host + ']' : host) + ':' + QByteArray::number(account.port) + '/';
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
    t.watch.idleMs = qMax(0, idleMs);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, replyLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ftpXfer);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
}

static QString errorText(const CurlEasy &e, const FtpTransfer &t, CURLcode rc)
{
    if (t.watch.stalled)
        return QStringLiteral("no data for %1 ms").arg(t.watch.idleMs);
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
    CurlEasy e;
    if (!e.curl)
        return false;
    FtpTransfer t;
    t.abort = &m_abort;
    setCommon(e, t, m_account, QByteArray(), m_connectTimeoutMs, m_idleTimeoutMs, share());
    backToLoginFolder(e);
    // A leading "*" lets libcurl go on when the server refuses the command.
    e.addLine((ignoreFailure ? "*" : "") + command);
    curl_easy_setopt(e.curl, CURLOPT_QUOTE, e.lines);
    curl_easy_setopt(e.curl, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curlPerform(e.curl, m_abort, &t.watch);
    noteFolder(e, false);
    if (rc != CURLE_OK)
        m_lastError = errorText(e, t, rc);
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
    bool answered = false;
    qint64 found = -1;
    if (!sizeQuery(path, &answered, &found))
        return false;
    if (!answered)
        return listParent(path, exists, size);
    if (exists)
        *exists = true;
    if (size)
        *size = found;
    return true;
}

bool FtpClient::sizeQuery(const QByteArray &path, bool *answered, qint64 *size)
{
    *answered = false;
    CurlEasy e;
    if (!e.curl)
        return false;
    FtpTransfer t;
    t.abort = &m_abort;
    setCommon(e, t, m_account, QByteArray(), m_connectTimeoutMs, m_idleTimeoutMs, share());
    // Sizes are byte counts only in image mode (many servers refuse SIZE in ASCII mode). "*" lets
    // libcurl go on when the server refuses SIZE; its reply is then the last one of the session.
    backToLoginFolder(e);
    e.addLine("TYPE I");
    e.addLine("*SIZE " + path);
    curl_easy_setopt(e.curl, CURLOPT_QUOTE, e.lines);
    curl_easy_setopt(e.curl, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curlPerform(e.curl, m_abort, &t.watch);
    noteFolder(e, false);
    if (rc == CURLE_QUOTE_ERROR && !m_abort.load())
        return true; // TYPE I refused: the listing decides
    if (rc != CURLE_OK) {
        m_lastError = errorText(e, t, rc);
        return false;
    }
    QByteArray text;
    if (lastReply(t.replies, &text) != 213)
        return true;
    bool numeric = false;
    const qint64 value = text.toLongLong(&numeric);
    if (numeric && value >= 0) {
        *answered = true;
        *size = value;
    }
    return true;
}

bool FtpClient::listFolder(const QByteArray &folder, QByteArray *listing, bool *missing)
{
    *missing = false;
    CurlEasy e;
    if (!e.curl)
        return false;
    FtpTransfer t;
    t.abort = &m_abort;
    // The folder goes into one CWD and LIST has no argument, so no part of the name is a pattern.
    setCommon(e, t, m_account, folder.isEmpty() ? QByteArray() : folder + '/', m_connectTimeoutMs, m_idleTimeoutMs,
              share());
    curl_easy_setopt(e.curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(e.curl, CURLOPT_WRITEFUNCTION, listWrite);
    curl_easy_setopt(e.curl, CURLOPT_WRITEDATA, &t);
    const CURLcode rc = curlPerform(e.curl, m_abort, &t.watch);
    noteFolder(e, !folder.isEmpty());
    if (rc != CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(e.curl, CURLINFO_RESPONSE_CODE, &code);
        // 450/550 (the folder is not there): no such file. Anything else is a failed look-up.
        if (!m_abort.load() && !t.watch.stalled && !t.listingTooLong &&
            (code == 450 || code == 550 || rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_REMOTE_ACCESS_DENIED)) {
            *missing = true;
            return true;
        }
        m_lastError =
            t.listingTooLong ? QStringLiteral("listing longer than %1 bytes").arg(kListingLimit) : errorText(e, t, rc);
        return false;
    }
    *listing = std::move(t.listing);
    return true;
}

bool FtpClient::listParent(const QByteArray &path, bool *exists, qint64 *size)
{
    QByteArray listing;
    bool missing = false;
    if (!listFolder(parentOf(path), &listing, &missing))
        return false;
    qint64 found = missing ? -1 : sizeFromListing(listing, lastSegment(path));
    // A server that keeps "\" as a character of names (as Unix servers do) holds "D\R\f.zip" as one
    // name in the folder of its last "/": that folder's listing is asked for the whole name.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray wholeName = path.mid(slash + 1);
    if (found < 0 && wholeName.contains('\\')) {
        if (!listFolder(slash < 0 ? QByteArray() : path.left(slash), &listing, &missing))
            return false;
        found = missing ? -1 : sizeOfEntry(listing, wholeName);
    }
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
        // A folder's listing names its files bare; a listing of one file may name it by its path.
        if (entry.name == wanted || entry.name == path)
            return entry.size;
    }
    return -1;
}

qint64 FtpClient::sizeOfEntry(const QByteArray &listing, const QByteArray &name)
{
    for (const QByteArray &line : listing.split('\n')) {
        ListEntry entry;
        if (parseListLine(line, &entry) && entry.isFile && entry.name == name)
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
    m_lastErrorCode = 0;
    m_lastUploadStarted = false;
    m_lastUploadReadError = false;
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
    CurlEasy e;
    if (!e.curl)
        return false;
    FtpTransfer t;
    t.abort = &m_abort;
    t.progress = &m_progress;
    t.file = &file;
    t.offset = offset;
    t.remaining = size - offset;
    t.blockSize = qMax(1, blockSize);
    t.readHook = &m_readHook;
    setCommon(e, t, m_account, path, m_connectTimeoutMs, m_idleTimeoutMs, share());
    curl_easy_setopt(e.curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e.curl, CURLOPT_APPEND, offset > 0 ? 1L : 0L);
    curl_easy_setopt(e.curl, CURLOPT_TRANSFERTEXT, 0L); // TYPE I
    // With a known size libcurl closes the data connection right after the last byte and then
    // waits for the server's transfer-complete reply (226 or 250); any other reply, or none, fails
    // the call. That reply, not the bytes written, is what counts as sent.
    curl_easy_setopt(e.curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size - offset));
    // libcurl's send buffer holds at least one block (it takes 16 KiB to 2 MiB).
    curl_easy_setopt(e.curl, CURLOPT_UPLOAD_BUFFERSIZE, long(qBound(16 * 1024, t.blockSize, 2 * 1024 * 1024)));
    curl_easy_setopt(e.curl, CURLOPT_READFUNCTION, fileRead);
    curl_easy_setopt(e.curl, CURLOPT_READDATA, &t);
    curl_easy_setopt(e.curl, CURLOPT_SEEKFUNCTION, fileSeek);
    curl_easy_setopt(e.curl, CURLOPT_SEEKDATA, &t);
    const CURLcode rc = curlPerform(e.curl, m_abort, &t.watch);
    noteFolder(e, false); // libcurl goes back to the login folder before it names the file
    curl_off_t sent = 0;
    curl_easy_getinfo(e.curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    if (bytesSent)
        *bytesSent = qint64(sent);
    m_lastUploadStarted = t.started;
    m_lastUploadReadError = t.readError;
    m_lastErrorCode = int(rc);
    if (t.readError)
        m_lastError = QStringLiteral("FtpSendFilePart read error");
    else if (rc != CURLE_OK)
        m_lastError = errorText(e, t, rc);
    else if (qint64(sent) != size - offset)
        m_lastError = QStringLiteral("%1 of %2 bytes sent").arg(qint64(sent)).arg(size - offset);
    return rc == CURLE_OK && !t.readError && !t.stoppedByCaller && qint64(sent) == size - offset;
}

bool FtpClient::remove(const QString &remotePath)
{
    const QByteArray path = wireName(remotePath);
    return !path.isEmpty() && sendCommand("DELE " + path, false);
}
