#pragma once
// The folder tree under the data directory: where orders, templates and resource libraries live.
// Paths use '/' and folders end with '/'.
#include <QDate>
#include <QString>
#include <QStringList>

class DataDir
{
public:
    DataDir() = default;
    // `root` is `workpath` of "param.ini"; a trailing separator is added when missing.
    explicit DataDir(const QString &root);

    bool isValid() const { return !m_root.isEmpty(); }
    QString root() const { return m_root; }

    static constexpr const char *kOrderFolder = "orderpath";
    static constexpr const char *kTempletFolder = "templet";
    static constexpr const char *kOrderIndexFile = "order.ini";
    // The downloaded resource libraries, one folder each.
    static QStringList libraryFolders();

    QString orderRoot() const;   // root + "orderpath/"
    QString templetRoot() const; // root + "templet/"
    // root + library + "/"; empty for a name that would leave the data directory.
    QString libraryRoot(const QString &library) const;

    // The paths of one day and of one order; empty when the date folder or the run number is not
    // a plain folder name (they come from the server and from page links).
    QString datePath(const QString &dateFolder) const;                              // orderRoot + date folder + "/"
    QString orderIndexPath(const QString &dateFolder) const;                        // datePath + "order.ini"
    QString orderFolder(const QString &dateFolder, const QString &runNumber) const; // datePath + run number + "/"

    // Creates the data directory (its parent must exist) and the folders under it, one level each.
    // True when all of them exist afterwards.
    bool createLayout() const;
    // "orderpath/" and the date folder, one level each; existing folders are fine.
    bool createDatePath(const QString &dateFolder) const;
    // "orderpath/", the date folder and the order folder.
    bool createOrderFolder(const QString &dateFolder, const QString &runNumber) const;

    // The date folder of an order: the first four characters of the run number as they stand, then
    // the decimal values of characters 5-6 and 7-8 ("20190107..." -> "2019-1-7"). Empty when the
    // run number is not a plain folder name or its first eight characters are not a date.
    static QString dateFolderFromRunNumber(const QString &runNumber);
    // "%d-%d-%d" of a date (year, month, day without leading zeros).
    static QString dateFolderFromDate(const QDate &date);
    // The date folder of the local date today.
    static QString todayFolder();

    // A name that stays one folder below its parent: not empty, no separator, no drive, not "."
    // or "..". Run numbers and date folders must be such names before they become paths.
    static bool isPlainName(const QString &name);

private:
    QString m_root;
};
