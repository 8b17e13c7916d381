#pragma once
// One package order of the upload queue, as its order index entry names it.
#include "orderpaths.h"

#include <QString>

struct QueueItem
{
    int section = 0;    // the entry in its order index
    QString dateFolder; // the folder under "orderpath/" whose index holds the entry
    QString runNumber;
    QString userCode;
    QString orderTime;
    QString fileName; // last element of the remote path
    QString srcFile;  // the package on this computer
    double amount = 0;
    QString localMd5; // computed on the first verification, then kept

    // The order's names on the shop's server.
    OrderPaths paths() const { return {dateFolder, runNumber, fileName}; }
    // "D\R\name": where the package goes on the shop's FTP server.
    QString remotePath() const { return paths().remotePath(); }
    // "D;D\R\": the server folders made before the first attempt.
    QString directoryList() const { return paths().directoryList(); }
    // "D\R\": the order's folder on the server (the download copy goes there).
    QString orderDirectory() const { return paths().orderDirectory(); }

    // The same order index entry.
    bool sameEntry(const QueueItem &other) const { return section == other.section && dateFolder == other.dateFolder; }
};
