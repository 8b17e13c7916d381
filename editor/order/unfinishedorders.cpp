#include "unfinishedorders.h"

#include "datadir.h"
#include "orderindex.h"
#include "profile.h"

#include <QDate>

#include <algorithm>

namespace {

// Buffers of the text values: the run number keeps at most 20 bytes, plist and memo 200.
constexpr int kRunNumberBuffer = 20 + 1;
constexpr int kTextBuffer = 200 + 1;

// The entries 1 to idmax - 1 that the index holds a section for, in increasing order. An entry
// without a section reads as all zero and is never selected, so only the sections present are
// visited: a damaged idmax (say 2000000000) costs nothing.
QList<int> presentEntries(const OrderIndex &index)
{
    QList<int> ids;
    const int max = index.idMax();
    if (max <= 1)
        return ids;
    for (const QString &name : Profile::sectionNames(index.path())) {
        bool ok = false;
        const int id = name.toInt(&ok);
        // Only the canonical spelling names the section a reader of entry `id` finds ("01" is not "1").
        if (ok && id >= 1 && id < max && name == OrderIndex::sectionOf(id))
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void collect(const DataDir &dir, const QString &dateFolder, QList<FoundOrder> &out)
{
    const OrderIndex index(dir, dateFolder);
    if (!index.isValid())
        return;
    for (const int id : presentEntries(index)) {
        OrderIndex::EntryState e;
        e.id = id;
        e.status = index.number(id, QLatin1String(OrderIndex::kStatus));
        e.orderclass = index.number(id, QLatin1String(OrderIndex::kOrderClass));
        if (!OrderIndex::isDesigning(e))
            continue;
        FoundOrder f;
        f.runNumber = index.text(id, QLatin1String(OrderIndex::kRunNumber), kRunNumberBuffer);
        f.dateFolder = dateFolder;
        f.plist = index.text(id, QLatin1String(OrderIndex::kPList), kTextBuffer);
        f.entry = id;
        f.memo = index.text(id, QLatin1String(OrderIndex::kMemo), kTextBuffer);
        out.append(f);
    }
}

} // namespace

QList<FoundOrder> UnfinishedOrders::search(const DataDir &dir, const QDateTime &now, int days)
{
    QList<FoundOrder> found;
    if (!dir.isValid())
        return found;
    // Every key of a file is read in one go: each index is looked at on disk once.
    const ProfileReadScope scope;
    for (int k = 1; k <= days; ++k) {
        const QDate date = now.addSecs(-qint64(k) * 86400).toLocalTime().date();
        collect(dir, DataDir::dateFolderFromDate(date), found);
    }
    collect(dir, DataDir::dateFolderFromDate(now.toLocalTime().date()), found);
    return found;
}

bool UnfinishedOrders::discard(const DataDir &dir, const FoundOrder &order)
{
    const OrderIndex index(dir, order.dateFolder);
    if (!index.isValid() || order.entry <= 0)
        return false;
    // An entry that is gone (the day was cleaned up meanwhile) is not written back into being.
    if (!Profile::hasSection(index.path(), OrderIndex::sectionOf(order.entry)))
        return false;
    return index.setKey(order.entry, QLatin1String(OrderIndex::kStatus), QStringLiteral("0"));
}
