#include "shopfiles.h"

#include "eventwait.h"
#include "gbk.h"
#include "httpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace shopfiles {

bool serve(const DevShop &shop, const QString &urlPath, const QByteArray &data)
{
    // Empty parts are dropped, so "/a/b.zip" gives "a" and "b.zip" without a nameless first
    // folder.
    const QStringList parts = urlPath.split(u'/', Qt::SkipEmptyParts);
#ifdef Q_OS_UNIX
    // The shop's tree holds GBK byte names, which only the raw calls can create here.
    QByteArray path = QFile::encodeName(shop.root()) + "/www";
    for (int i = 0; i < parts.size(); ++i) {
        path += '/' + gbk::encode(parts[i]);
        // Every part but the last is a folder. The result of mkdir is not checked because the
        // folder often exists already; a real failure shows when the file is opened.
        if (i + 1 < parts.size())
            ::mkdir(path.constData(), 0755);
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure, and the descriptor is closed in either case.
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    ::close(fd);
    return ok;
#else
    return writeFile(shop.root() + QStringLiteral("/www/") + parts.join(u'/'), data);
#endif
}

QByteArray control(const DevShop &shop, const QString &pathAndQuery)
{
    HttpClient http("devshop-test");
    const HttpResult r = http.get(shop.host(), shop.httpPort(), pathAndQuery.toUtf8(), {}, {}, {});
    return r.body;
}

void setFault(const DevShop &shop, const QString &name, const QString &value, int times)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("name"), name);
    q.addQueryItem(QStringLiteral("value"), value);
    q.addQueryItem(QStringLiteral("times"), QString::number(times));
    // For example "name=cut_after&value=100&times=1".
    control(shop, QStringLiteral("/__devshop/fault?") + q.toString(QUrl::FullyEncoded));
}

void clearLog(const DevShop &shop)
{
    control(shop, QStringLiteral("/__devshop/clearlog"));
}

QList<QJsonObject> requests(const DevShop &shop)
{
    QList<QJsonObject> out;
    for (const QByteArray &line : control(shop, QStringLiteral("/__devshop/log")).split('\n')) {
        // The log has one JSON object per line; the empty piece after a final newline would
        // otherwise become an empty request.
        if (!line.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

QString header(const QJsonObject &request, const QString &name)
{
    // Headers are stored as [name, value] pairs, and the first match wins.
    for (const auto &pair : request.value(QStringLiteral("headers")).toArray()) {
        const auto kv = pair.toArray();
        if (kv.size() == 2 && kv[0].toString().compare(name, Qt::CaseInsensitive) == 0)
            return kv[1].toString();
    }
    return QString();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return uiwait::waitFor(done, timeoutMs);
}

} // namespace shopfiles
