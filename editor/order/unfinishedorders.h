#pragma once
// Orders still being designed (index status 1, orderclass 0) of the last 90 days. The search reads
// the order index files of the date folders only, never an order folder, so its work is bounded by
// the number of index entries.
#include <QDateTime>
#include <QList>
#include <QString>

class DataDir;

struct FoundOrder
{
    QString runNumber;  // at most 20 bytes
    QString dateFolder; // the folder whose index holds the entry
    QString plist;      // product list text, at most 200 bytes
    int entry = 0;      // entry number in that index
    QString memo;       // order memo, at most 200 bytes
    bool operator==(const FoundOrder &) const = default;
};

class UnfinishedOrders
{
public:
    static constexpr int kDays = 90;

    // For k = 1 to `days`: the local date of now - k days, then today's date; in each index file
    // the entries 1 to idmax - 1 with status 1 and orderclass 0, in entry order. So the rows run
    // from yesterday back to `days` days ago, then today.
    static QList<FoundOrder> search(const DataDir &dir, const QDateTime &now, int days = kDays);
    // Abandons the order: `status` "0" in its entry. Nothing else is touched. False when the entry
    // is no longer in its index (nothing is written then) or the index could not be written.
    static bool discard(const DataDir &dir, const FoundOrder &order);
};
