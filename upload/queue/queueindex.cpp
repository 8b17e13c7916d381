#include "queueindex.h"

#include "orderindex.h"
#include "profile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString key(const char *name)
{
    return QLatin1String(name);
}

} // namespace

QStringList QueueIndex::scanFolders(const QDate &today)
{
    QStringList folders;
    for (int back = 1; back <= kDaysBack; ++back)
        folders.append(DataDir::dateFolderFromDate(today.addDays(-back)));
    folders.append(DataDir::dateFolderFromDate(today));
    return folders;
}

QList<int> QueueIndex::sections(const DataDir &dir, const QString &dateFolder)
{
    const QString path = dir.orderIndexPath(dateFolder);
    if (path.isEmpty())
        return {};
    const int idMax = OrderIndex(path).idMax();
    QList<int> ids;
    for (const QString &name : Profile::sectionNames(path)) {
        bool ok = false;
        const int id = name.toInt(&ok);
        // Only the name the entry is written under: "1", never "01" or "+1".
        if (ok && id >= 1 && id < idMax && QString::number(id) == name)
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

QueueIndex::Lists QueueIndex::load(const DataDir &dir, const QDate &today)
{
    Lists lists;
    const ProfileReadScope scope;
    for (const QString &folder : scanFolders(today)) {
        const OrderIndex index(dir, folder);
        for (const int id : sections(dir, folder)) {
            const OrderIndex::EntryState e{id, index.number(id, key(OrderIndex::kStatus)),
                                           index.number(id, key(OrderIndex::kBValue)),
                                           index.number(id, key(OrderIndex::kOrderClass))};
            const bool waiting = OrderIndex::isPackageWaiting(e);
            if (!waiting && !OrderIndex::isPackageUploaded(e))
                continue;
            std::optional<QueueItem> item = read(dir, folder, id);
            if (!item)
                continue;
            (waiting ? lists.pending : lists.finished).append(*item);
        }
    }
    return lists;
}

std::optional<QueueItem> QueueIndex::read(const DataDir &dir, const QString &dateFolder, int section)
{
    const OrderIndex index(dir, dateFolder);
    if (!index.isValid() || section <= 0)
        return std::nullopt;
    const auto text = [&](const char *name) { return index.text(section, key(name), kTextBuffer); };
    QueueItem item;
    item.section = section;
    item.dateFolder = dateFolder;
    item.runNumber = text(OrderIndex::kRunNumber);
    item.userCode = text(OrderIndex::kUserCode);
    item.orderTime = text(OrderIndex::kOrderTime);
    item.fileName = text(OrderIndex::kFileName);
    item.srcFile = text(OrderIndex::kSrcFile);
    item.amount = leadingNumber(text(OrderIndex::kOrderCount));
    if (!DataDir::isPlainName(item.runNumber) || !DataDir::isPlainName(item.fileName))
        return std::nullopt;
    return item;
}

bool QueueIndex::markUploaded(const DataDir &dir, const QueueItem &item)
{
    return OrderIndex(dir, item.dateFolder).setKey(item.section, key(OrderIndex::kStatus), 2);
}

bool QueueIndex::abandon(const DataDir &dir, const QList<QueueItem> &items)
{
    // Each touched index is written once, whole.
    ProfileBatch batch;
    for (const QueueItem &item : items) {
        const OrderIndex index(dir, item.dateFolder);
        index.setKey(item.section, key(OrderIndex::kBValue), 0);
        index.setKey(item.section, key(OrderIndex::kStatus), 0);
    }
    return batch.commit();
}

QueueIndex::Info QueueIndex::info(const DataDir &dir, const QueueItem &item)
{
    const OrderIndex index(dir, item.dateFolder);
    Info info;
    info.srcFile = index.text(item.section, key(OrderIndex::kSrcFile), kTextBuffer);
    info.runNumber = index.text(item.section, key(OrderIndex::kRunNumber), kTextBuffer);
    info.amount = leadingNumber(index.text(item.section, key(OrderIndex::kOrderCount), kTextBuffer));
    info.memo = index.text(item.section, key(OrderIndex::kMemo), kMemoBuffer + 1);
    return info;
}

double QueueIndex::leadingNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^[ \\t\\r\\n\\v\\f]*([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}
