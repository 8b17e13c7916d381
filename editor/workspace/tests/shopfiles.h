#pragma once
// Helpers of the download tests: files served by devshop, its request log and fault switches,
// and waiting on the event loop.
#include "devshop.h"
#include "gbk.h"
#include "httpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThread>
#include <QUrlQuery>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace shopfiles {

inline QByteArray randomBytes(int size, quint32 seed = 7)
{
    QRandomGenerator gen(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(gen.bounded(256));
    return out;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Puts a file under devshop's served tree; `urlPath` is the path of its address ("/a/b.zip"),
// its segments stored on disk in GBK as the shop keeps them.
inline bool serve(const DevShop &shop, const QString &urlPath, const QByteArray &data)
{
    QByteArray path = QFile::encodeName(shop.root()) + "/www";
    const QStringList parts = urlPath.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        path += '/' + gbk::encode(parts[i]);
        if (i + 1 < parts.size())
            ::mkdir(path.constData(), 0755);
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    ::close(fd);
    return ok;
}

inline QByteArray control(const DevShop &shop, const QString &pathAndQuery)
{
    HttpClient http("devshop-test");
    const HttpResult r = http.get(shop.host(), shop.httpPort(), pathAndQuery.toUtf8(), {}, {}, {});
    return r.body;
}

// A fault that clears itself after `times` requests (0: until cleared).
inline void setFault(const DevShop &shop, const QString &name, const QString &value, int times = 0)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("name"), name);
    q.addQueryItem(QStringLiteral("value"), value);
    q.addQueryItem(QStringLiteral("times"), QString::number(times));
    control(shop, QStringLiteral("/__devshop/fault?") + q.toString(QUrl::FullyEncoded));
}

inline void clearLog(const DevShop &shop)
{
    control(shop, QStringLiteral("/__devshop/clearlog"));
}

// Requests the shop received, oldest first (its own control requests are not logged).
inline QList<QJsonObject> requests(const DevShop &shop)
{
    QList<QJsonObject> out;
    for (const QByteArray &line : control(shop, QStringLiteral("/__devshop/log")).split('\n')) {
        if (!line.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

inline QString header(const QJsonObject &request, const QString &name)
{
    for (const auto &pair : request.value(QStringLiteral("headers")).toArray()) {
        const auto kv = pair.toArray();
        if (kv.size() == 2 && kv[0].toString().compare(name, Qt::CaseInsensitive) == 0)
            return kv[1].toString();
    }
    return QString();
}

inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Runs the event loop for a while (to see that nothing more happens).
inline void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

} // namespace shopfiles
