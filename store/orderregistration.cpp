/*
 * Turns the data of a package login into an entry of the day's order index. The run number gives
 * the date folder, the order folder is created, and then an entry is allocated and filled through
 * OrderIndex inside one ProfileBatch. The entry number reaches the caller only after the batch has
 * been committed.
 */
#include "orderregistration.h"

#include "orderindex.h"
#include "paths.h"
#include "profile.h"

OrderRegistration::Registered OrderRegistration::registerPackageOrder(const PackageOrder &order) const
{
    Registered reg;
    reg.dateFolder = DataDir::dateFolderFromRunNumber(order.runNumber);
    // Without a date in the run number or a data directory there is no index to write to, so
    // nothing is created.
    if (reg.dateFolder.isEmpty() || !m_dir.isValid())
        return reg;
    m_dir.createOrderFolder(reg.dateFolder, order.runNumber);
    const OrderIndex index(m_dir, reg.dateFolder);

    // One persist for the whole entry: the queue thread never sees half of it.
    ProfileBatch batch;
    const int entry = index.allocateEntry();
    if (entry == 0)
        return reg;
    QString orderTime = order.orderTime;
    // Only the escaped blank is undone: "2019-1-7%2010:30" is stored as "2019-1-7 10:30".
    orderTime.replace(QStringLiteral("%20"), QStringLiteral(" "));
    index.setKey(entry, QLatin1String(OrderIndex::kRunNumber), order.runNumber);
    // Status 1 with bvalue 1 and orderclass 1 is what OrderIndex::isPackageWaiting() selects.
    index.setKey(entry, QLatin1String(OrderIndex::kStatus), 1);
    index.setKey(entry, QLatin1String(OrderIndex::kBValue), 1);
    index.setKey(entry, QLatin1String(OrderIndex::kOrderClass), 1);
    index.setKey(entry, QLatin1String(OrderIndex::kMemo), order.productList);
    index.setKey(entry, QLatin1String(OrderIndex::kPList), order.productList);
    index.setKey(entry, QLatin1String(OrderIndex::kOrderCount), order.orderCount);
    index.setKey(entry, QLatin1String(OrderIndex::kOrderTime), orderTime);
    index.setKey(entry, QLatin1String(OrderIndex::kUserCode), order.userCode);
    index.setKey(entry, QLatin1String(OrderIndex::kSrcFile), order.srcFile);
    index.setKey(entry, QLatin1String(OrderIndex::kFileName), paths::fileName(order.srcFile));
    if (!batch.commit())
        return reg;
    // Set last: on every earlier return entry is still 0 and isValid() is false, even though
    // dateFolder may already be filled.
    reg.entry = entry;
    return reg;
}
