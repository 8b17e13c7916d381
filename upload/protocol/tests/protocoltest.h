#pragma once
// What the upload protocol's tests share: the shop's posts and FTP account of the running devshop,
// files named by raw bytes (the server keeps GBK names as bytes), and the request log by path.
#include "devshoptest.h"
#include "formpost.h"
#include "ftpclient.h"
#include "gbk.h"
#include "testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <filesystem>

namespace protocoltest {

// A file under the server's upload folder, by its remote name ("\" between folders, as devshop
// stores them); the path as bytes, since GBK names are no valid local 8-bit text.
inline QByteArray uploadedPath(const DevShop &shop, const QString &remoteName)
{
    QByteArray rel = gbk::encode(remoteName);
    rel.replace('\\', '/');
    return QFile::encodeName(shop.ftpRoot()) + '/' + rel;
}

inline bool exists(const QByteArray &rawPath)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(rawPath.toStdString()), ec);
}

inline bool writeRaw(const QByteArray &rawPath, const QByteArray &data)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(rawPath.toStdString()).parent_path(), ec);
    FILE *f = std::fopen(rawPath.constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data.constData(), 1, size_t(data.size()), f) == size_t(data.size());
    return std::fclose(f) == 0 && ok;
}

inline void removeRaw(const QByteArray &rawPath)
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(rawPath.toStdString()), ec);
}

// The logged requests whose path begins with `prefix` (case as sent), oldest first.
inline QList<QJsonObject> requests(const DevShop &shop, const QString &prefix, qint64 since = 0)
{
    QList<QJsonObject> out;
    for (const QJsonObject &e : shop.requestLog(since))
        if (e.value(QStringLiteral("proto")).toString() == QLatin1String("http") &&
            e.value(QStringLiteral("path")).toString().startsWith(prefix))
            out.append(e);
    return out;
}

// The FTP commands logged since `since` ("STOR", "APPE", ...), with their arguments as text.
inline QList<QPair<QString, QString>> ftpCommands(const DevShop &shop, qint64 since = 0)
{
    QList<QPair<QString, QString>> out;
    for (const QJsonObject &e : shop.requestLog(since))
        if (e.value(QStringLiteral("proto")).toString() == QLatin1String("ftp") && e.contains(QStringLiteral("cmd")))
            out.append({e.value(QStringLiteral("cmd")).toString(), e.value(QStringLiteral("arg_text")).toString()});
    return out;
}

inline qint64 lastSeq(const DevShop &shop)
{
    const QList<QJsonObject> log = shop.requestLog();
    return log.isEmpty() ? 0 : qint64(log.last().value(QStringLiteral("seq")).toDouble());
}

inline FtpAccount ftpAccount(const DevShop &shop)
{
    return {shop.host(), shop.ftpPort(), shop.ftpUser(), shop.ftpPassword()};
}

} // namespace protocoltest
