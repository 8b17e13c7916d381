#pragma once
// What the upload queue reads from and writes to the order index files: the package orders of
// the last days, one order by its entry, and the two outcomes it records (uploaded, abandoned).
#include "datadir.h"
#include "queueitem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QueueIndex
{
public:
    // Text keys are read into buffers of this many bytes.
    static constexpr int kTextBuffer = 260;
    static constexpr int kMemoBuffer = 1000;
    static constexpr int kDaysBack = 7;

    // The date folders read at start: the seven days before `today`, newest first, then today.
    static QStringList scanFolders(const QDate &today);

    struct Lists
    {
        QList<QueueItem> pending;  // bvalue 1, orderclass 1, status 1
        QList<QueueItem> finished; // the same with status 2
    };
    // The package orders of the scanned folders, in scan order and, within one index, by entry.
    static Lists load(const DataDir &dir, const QDate &today);

    // The entries of one index that can exist: 1 to idmax - 1. Only sections the file holds are
    // visited (a missing one reads as 0 and is never selected), so a damaged `idmax` costs
    // nothing.
    static QList<int> sections(const DataDir &dir, const QString &dateFolder);

    // One order's keys. Nothing when the folder, the run number or the file name is not a plain
    // name: such an entry cannot name a place on the server.
    static std::optional<QueueItem> read(const DataDir &dir, const QString &dateFolder, int section);

    // "status" 2: uploaded and confirmed.
    static bool markUploaded(const DataDir &dir, const QueueItem &item);
    // "bvalue" 0 and "status" 0 for each order: abandoned, never loaded again.
    static bool abandon(const DataDir &dir, const QList<QueueItem> &items);

    // What the order information dialog shows, read fresh from the index.
    struct Info
    {
        QString srcFile;
        QString runNumber;
        double amount = 0;
        QString memo;
    };
    static Info info(const DataDir &dir, const QueueItem &item);

    // The amount as C's atof reads it: the leading decimal number, 0 without one.
    static double leadingNumber(const QString &text);
};
