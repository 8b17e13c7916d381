#pragma once
// Helpers of the download tests: files served by devshop, its request log and fault switches,
// and waiting on the event loop.
#include "devshop.h"
#include "testfiles.h"

#include <QJsonObject>
#include <QList>
#include <functional>

namespace shopfiles {

using ::randomBytes;
using ::writeFile;
inline QByteArray readAll(const QString &path)
{
    return readFile(path);
}

// Puts a file under devshop's served tree; `urlPath` is the path of its address ("/a/b.zip"),
// its segments stored on disk in GBK as the shop keeps them.
bool serve(const DevShop &shop, const QString &urlPath, const QByteArray &data);
QByteArray control(const DevShop &shop, const QString &pathAndQuery);
// A fault that clears itself after `times` requests (0: until cleared).
void setFault(const DevShop &shop, const QString &name, const QString &value, int times = 0);
void clearLog(const DevShop &shop);
// Requests the shop received, oldest first (its own control requests are not logged).
QList<QJsonObject> requests(const DevShop &shop);
QString header(const QJsonObject &request, const QString &name);
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

} // namespace shopfiles
