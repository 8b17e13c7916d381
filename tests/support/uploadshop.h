#pragma once
// What the upload dialog's tests read back from devshop: the files it stored for a remote name
// and the upload requests it logged, in order.
#include "devshop.h"

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace uploadshop {

// Where devshop keeps the file of a remote name ("2019-1-7\R\photo\0.jpg"; ASCII names only).
inline QString served(const DevShop &shop, const QString &remote)
{
    QString rel = remote;
    rel.replace(u'\\', u'/');
    return QDir(shop.ftpRoot()).filePath(rel);
}

// The editor upload's requests since `since`, each as the last part of its path
// ("GetServerInfo.asp", "CreateDir.asp", "dbupload.asp", "getfilesize.asp").
inline QStringList uploadRequests(const DevShop &shop, qint64 since = 0, QList<QJsonObject> *entries = nullptr)
{
    QStringList out;
    for (const QJsonObject &e : shop.requestLog(since)) {
        const QString path = e.value(QStringLiteral("path")).toString();
        if (!path.startsWith(QStringLiteral("/zadadirud/clientupload/")))
            continue;
        out << path.mid(path.lastIndexOf(u'/') + 1);
        if (entries)
            entries->append(e);
    }
    return out;
}

// The upload queue's requests that reached the shop since `since` (account, folders, sizes,
// checksums, confirmation), by their paths.
inline QStringList queueRequests(const DevShop &shop, qint64 since = 0)
{
    QStringList paths;
    for (const QJsonObject &e : shop.requestLog(since)) {
        const QString path = e.value(QStringLiteral("path")).toString();
        if (path.startsWith(QStringLiteral("/zadadirud/clientupload/")) ||
            path.startsWith(QStringLiteral("/zadadirud/webif/")))
            paths.append(path);
    }
    return paths;
}

inline qint64 lastSeq(const DevShop &shop)
{
    const QList<QJsonObject> log = shop.requestLog();
    return log.isEmpty() ? 0 : qint64(log.last().value(QStringLiteral("seq")).toDouble());
}

} // namespace uploadshop
