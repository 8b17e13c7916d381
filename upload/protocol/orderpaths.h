#pragma once
// The names of one order on the shop's server, with the backslashes the server expects:
// the remote path "D\R\name" of its file, the directory list "D;D\R\" that the queue creates, and
// the order directory "D\R\" of the download copy. D is the order's date folder, R its run number.
#include <QString>

struct OrderPaths
{
    QString dateFolder;
    QString runNumber;
    QString fileName;

    // The date folder of a run number: "2006-12-31" from "20061231...", "2006-1-5" from
    // "20060105..."; empty when its first eight characters are no date.
    static QString dateFolderOf(const QString &runNumber);
    // The paths of the order of `runNumber` in the date folder of its own date.
    static OrderPaths ofRunNumber(const QString &runNumber, const QString &fileName);

    // True when the three parts are plain names (not empty, no separator, not "." or ".."), so no
    // remote name built from them leaves the order's folder on the server.
    bool isValid() const;
    QString remotePath() const;     // D\R\name
    QString directoryList() const;  // D;D\R\ .
    QString orderDirectory() const; // D\R\ .
};
