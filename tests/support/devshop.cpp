#include "devshop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QUrl>
#include <filesystem>

namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kRequestTimeoutMs = 30000;

#ifndef LV_DEVSHOP_DEFAULT_PYTHON
// The build may define this and the script path itself; these values apply only when it does not.
#define LV_DEVSHOP_DEFAULT_PYTHON "/usr/bin/python3"
#endif
#ifndef LV_DEVSHOP_DEFAULT_SCRIPT
#define LV_DEVSHOP_DEFAULT_SCRIPT ""
#endif

QString devshopPython()
{
    return qEnvironmentVariable("LV_DEVSHOP_PYTHON", QStringLiteral(LV_DEVSHOP_DEFAULT_PYTHON));
}

// The environment wins; then the source tree named by LV_SOURCE_DIR; then the build's own.
QString devshopScript()
{
    QString script = qEnvironmentVariable("LV_DEVSHOP_SCRIPT");
    if (!script.isEmpty())
        return script;
    const QString source = qEnvironmentVariable("LV_SOURCE_DIR");
    if (!source.isEmpty())
        return QDir(source).filePath(QStringLiteral("devshop/shop.py"));
    return QStringLiteral(LV_DEVSHOP_DEFAULT_SCRIPT);
}

} // namespace

DevShop::DevShop() = default;

DevShop::~DevShop()
{
    // The server has to be gone before its folder is removed, or it could still be writing there.
    stop();
    // The served content has GBK-named files that QDir cannot name in a UTF-8 locale; remove the
    // folder by its bytes so that no test leaves it behind.
    if (m_tmp)
        removeTree(m_tmp->path());
}

void DevShop::removeTree(const QString &folder)
{
    // With an error code, remove_all reports file system errors instead of throwing them, which
    // matters because the destructor calls this. The error is dropped.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
}

bool DevShop::start(const QString &root)
{
    if (running())
        return true;
    const QString python = devshopPython();
    const QString script = devshopScript();
    if (script.isEmpty() || !QFileInfo::exists(script)) {
        qWarning("devshop: shop.py not found (set LV_DEVSHOP_SCRIPT or LV_SOURCE_DIR)");
        return false;
    }
    if (root.isEmpty()) {
        m_tmp = std::make_unique<QTemporaryDir>();
        if (!m_tmp->isValid())
            return false;
        m_root = m_tmp->filePath(QStringLiteral("shop"));
    } else {
        m_root = root;
    }
    // Generated content is kept between runs so that each start only copies it.
    QString cache = qEnvironmentVariable("LV_DEVSHOP_CACHE");
    if (cache.isEmpty())
        cache = QDir::temp().filePath(QStringLiteral("lv-devshop-cache"));
    QDir().mkpath(cache);

    m_proc = std::make_unique<QProcess>();
    m_proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc->start(python, QStringList{script, QStringLiteral("--root"), m_root, QStringLiteral("--host"), host(),
                                      QStringLiteral("--http-port"), QStringLiteral("0"), QStringLiteral("--ftp-port"),
                                      QStringLiteral("0"), QStringLiteral("--content-cache"), cache,
                                      QStringLiteral("--exit-on-stdin-eof")} +
                              m_extraArguments);
    if (!m_proc->waitForStarted(5000)) {
        qWarning("devshop: cannot start %s", qPrintable(python));
        m_proc.reset();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!m_proc->canReadLine()) {
        const qint64 left = kStartTimeoutMs - clock.elapsed();
        if (left <= 0 || m_proc->state() == QProcess::NotRunning) {
            qWarning("devshop: no start line");
            stop();
            return false;
        }
        m_proc->waitForReadyRead(int(left));
    }
    const QJsonObject info = QJsonDocument::fromJson(m_proc->readLine()).object();
    m_httpPort = info.value(QStringLiteral("http_port")).toInt();
    m_ftpPort = info.value(QStringLiteral("ftp_port")).toInt();
    m_ftpUser = info.value(QStringLiteral("ftp_user")).toString();
    m_ftpPassword = info.value(QStringLiteral("ftp_password")).toString();
    m_uploadRoot = info.value(QStringLiteral("upload_root")).toString();
    if (m_httpPort <= 0 || m_ftpPort <= 0) {
        qWarning("devshop: bad start line");
        stop();
        return false;
    }
    return true;
}

// Asks the process to end, allows it 5 seconds, then kills it. It may be called repeatedly or
// after a failed start; the root folder and login are left as they were.
void DevShop::stop()
{
    if (m_proc) {
        if (m_proc->state() != QProcess::NotRunning) {
            m_proc->terminate();
            if (!m_proc->waitForFinished(5000)) {
                m_proc->kill();
                m_proc->waitForFinished(2000);
            }
        }
        m_proc.reset();
    }
    m_httpPort = 0;
    m_ftpPort = 0;
}

bool DevShop::running() const
{
    return m_proc && m_proc->state() == QProcess::Running && m_httpPort > 0;
}

QString DevShop::ftpRoot() const
{
    return m_uploadRoot.isEmpty() ? QDir(m_root).filePath(QStringLiteral("upload")) : m_uploadRoot;
}

QString DevShop::ftpUser() const
{
    return m_ftpUser;
}

QString DevShop::ftpPassword() const
{
    return m_ftpPassword;
}

QString DevShop::url(const QString &path) const
{
    return QStringLiteral("http://%1:%2%3").arg(host()).arg(m_httpPort).arg(path);
}

bool DevShop::setFault(const QString &name, const QString &value)
{
    return setFault(name, value, QString(), 0);
}

bool DevShop::setFault(const QString &name, const QString &value, const QString &pathPrefix, int times)
{
    // Names and values are percent-encoded so that they cannot break the query: a value of a&b
    // travels as a%26b. An empty path prefix or a count of 0 is left out of the query altogether.
    QByteArray target =
        "/__devshop/fault?name=" + QUrl::toPercentEncoding(name) + "&value=" + QUrl::toPercentEncoding(value);
    if (!pathPrefix.isEmpty())
        target += "&path=" + QUrl::toPercentEncoding(pathPrefix);
    if (times > 0)
        target += "&times=" + QByteArray::number(times);
    return control(target);
}

bool DevShop::clearFaults()
{
    return control("/__devshop/clearfaults");
}

bool DevShop::reset()
{
    return control("/__devshop/reset");
}

bool DevShop::clearLog()
{
    return control("/__devshop/clearlog");
}

bool DevShop::control(const QByteArray &target) const
{
    return running() && request("GET", target).status == 200;
}

QByteArray DevShop::Reply::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

// Tells a header with an empty value from a missing one; header() returns an empty array for both.
bool DevShop::Reply::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A status of 0 means there was no usable reply: no server, no connection, or no complete header
// block before the end.
DevShop::Reply DevShop::request(const QByteArray &method, const QByteArray &target, const QByteArray &body,
                                const QList<QPair<QByteArray, QByteArray>> &headers) const
{
    Reply reply;
    if (m_httpPort <= 0)
        return reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_httpPort));
    if (!socket.waitForConnected(5000))
        return reply;
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_httpPort) +
                     "\r\nConnection: close\r\n";
    bool hasLength = false;
    for (const auto &h : headers) {
        out += h.first + ": " + h.second + "\r\n";
        hasLength = hasLength || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // An empty POST still announces a length of 0. A Content-Length from the caller is sent
    // unchanged, even if it does not match the body.
    if (!hasLength && (!body.isEmpty() || method == "POST"))
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n" + body;
    socket.write(out);
    QElapsedTimer clock;
    clock.start();
    // The clock keeps running into the read loop, so sending and receiving share one limit of 30
    // seconds. If it runs out, whatever has arrived is still parsed.
    while (socket.bytesToWrite() > 0 && clock.elapsed() < kRequestTimeoutMs)
        socket.waitForBytesWritten(1000);

    // The server closes after the reply (we asked for it), so read to the end.
    QByteArray in;
    while (clock.elapsed() < kRequestTimeoutMs) {
        in += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        socket.waitForReadyRead(1000);
    }
    in += socket.readAll();

    const qsizetype split = in.indexOf("\r\n\r\n");
    if (split < 0)
        return reply;
    const QList<QByteArray> lines = in.left(split).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    // From "HTTP/1.1 404 Not Found" this takes 404; value() gives an empty array for a missing
    // part, which becomes 0.
    reply.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            reply.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    reply.body = in.mid(split + 4);
    return reply;
}

// The body is sent as it is, so the caller must have form-encoded it already.
DevShop::Reply DevShop::postForm(const QByteArray &target, const QByteArray &body) const
{
    return request("POST", target, body, {{"Content-Type", "application/x-www-form-urlencoded"}});
}

// Expects one JSON object per line. A failed request gives an empty list, just as an empty log
// does, and a line that does not parse becomes an empty object.
QList<QJsonObject> DevShop::requestLog(qint64 since) const
{
    QList<QJsonObject> entries;
    const Reply reply = get("/__devshop/log?since=" + QByteArray::number(since));
    if (reply.status != 200)
        return entries;
    for (const QByteArray &line : reply.body.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

QJsonObject DevShop::lastRequest(const QString &pathPrefix) const
{
    QJsonObject last;
    for (const QJsonObject &e : requestLog())
        if (e.value(QStringLiteral("path")).toString().startsWith(pathPrefix))
            last = e;
    return last;
}

QString DevShop::queryField(const QJsonObject &entry, const QString &name)
{
    for (const QJsonValue &pair : entry.value(QStringLiteral("query_fields")).toArray())
        if (pair.toArray().at(0).toString() == name)
            return pair.toArray().at(1).toString();
    return QStringLiteral("<missing>");
}
