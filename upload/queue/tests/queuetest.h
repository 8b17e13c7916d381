#pragma once
// What the upload queue's tests share: package orders registered in a data directory as the
// main program registers them, package files, shop orders made as the package login makes
// them, and what devshop logged of the queue's work.
#include "datadir.h"
#include "devshop.h"
#include "eventwait.h"
#include "orderindex.h"
#include "orderregistration.h"
#include "profile.h"
#include "testfiles.h"
#include "uploadqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QThread>

namespace queuetest {

// Runs the event loop until `done` holds or the time is up.
using uiwait::waitFor;

// Short pauses of the queue's own, so that a cycle takes milliseconds besides the network.
inline QueueDelays fastDelays()
{
    QueueDelays d;
    d.firstTickMs = 20;
    d.successTickMs = 20;
    d.failureTickMs = 20;
    d.skipTickMs = 10;
    d.refusedTickMs = 10;
    d.confirmWaitMs = 10;
    d.warningMs = 10;
    d.transfer.startMs = 10;
    d.transfer.retryMs = 10;
    return d;
}

// A package file of `size` deterministic bytes.
inline QString makePackage(const QString &folder, const QString &name, qsizetype size, quint32 seed = 7)
{
    const QString path = QDir(folder).filePath(name);
    return writeFile(path, randomBytes(size, seed)) ? path : QString();
}

// A package order as the package login registers it: entry and date folder.
inline OrderRegistration::Registered registerPackage(const DataDir &dir, const QString &runNumber,
                                                     const QString &srcFile, const QString &userCode = "tester",
                                                     const QString &amount = "12.50")
{
    return OrderRegistration(dir).registerPackageOrder({runNumber, QStringLiteral("P01:10寸单页相册:1|"), amount,
                                                        QStringLiteral("2024-03-15%2010:11:12"), userCode, srcFile});
}

// Writes an entry by hand: for the states the main program never writes.
inline void writeEntry(const DataDir &dir, const QString &dateFolder, int id,
                       const QList<std::pair<const char *, QString>> &keys)
{
    dir.createDatePath(dateFolder);
    const OrderIndex index(dir, dateFolder);
    for (const auto &[key, value] : keys)
        index.setKey(id, QLatin1String(key), value);
}

inline QString entryKey(const DataDir &dir, const QString &dateFolder, int id, const char *key)
{
    const QString path = dir.orderIndexPath(dateFolder);
    Profile::forget(path);
    return Profile::readString(path, QString::number(id), QLatin1String(key), QStringLiteral("<none>"));
}

// A package order on the shop's side, made as the package login makes one (charged when its
// package is confirmed): its run number and amount.
struct ShopOrder
{
    QString runNumber;
    QString amount;
    QString orderTime;
};
inline ShopOrder shopPackageOrder(const DevShop &shop, const QString &user = QStringLiteral("tester"))
{
    const DevShop::Reply r = shop.get("/zadadirud/webif/sendorder.asp?user=" + user.toLatin1() +
                                      "&password=123456&ptlist=P01%3A1%3A20%7C&editmode=8&runno=00&memo=x");
    static const QRegularExpression link(
        QStringLiteral("#toorder\\|([0-9]+)\\|[0-9]+\\|([0-9.]+)\\|[^|]*\\|[^|]*\\|([^|]*)\\|0\\|"));
    const QRegularExpressionMatch m = link.match(QString::fromLatin1(r.body));
    if (!m.hasMatch())
        return {};
    return {m.captured(1), m.captured(2), m.captured(3)};
}

// The logged requests to `path`, oldest first.
inline QList<QJsonObject> requestsTo(const DevShop &shop, const QString &path)
{
    QList<QJsonObject> out;
    for (const QJsonObject &e : shop.requestLog())
        if (e.value(QStringLiteral("proto")).toString() == QLatin1String("http") &&
            e.value(QStringLiteral("path")).toString().startsWith(path))
            out.append(e);
    return out;
}

// The "orderid" of every confirmation request, in order.
inline QStringList confirmations(const DevShop &shop)
{
    QStringList out;
    for (const QJsonObject &e : requestsTo(shop, QStringLiteral("/zadadirud/webif/selffiletoorder.asp")))
        out.append(e.value(QStringLiteral("body_text")).toString().section(u'=', 1));
    return out;
}

// The FTP commands and events logged, as "CMD arg" and "event path size".
inline QStringList ftpLog(const DevShop &shop)
{
    QStringList out;
    for (const QJsonObject &e : shop.requestLog()) {
        if (e.value(QStringLiteral("proto")).toString() != QLatin1String("ftp"))
            continue;
        if (e.contains(QStringLiteral("cmd")))
            out.append(e.value(QStringLiteral("cmd")).toString() + u' ' +
                       e.value(QStringLiteral("arg_text")).toString());
        else
            out.append(e.value(QStringLiteral("event")).toString() + u' ' +
                       e.value(QStringLiteral("path_text")).toString() + u' ' +
                       QString::number(e.value(QStringLiteral("size")).toInteger()));
    }
    return out;
}

} // namespace queuetest
