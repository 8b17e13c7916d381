#pragma once
// The retention cleanup: deletes the date folders of the order store that are older than the
// retention days. It never deletes
//   - a folder whose name is not a date (year-month-day in digits, month 1-12, day 1-31),
//   - a date folder whose order index still has an order being designed or a package waiting
//     for its upload (those orders are still offered to the customer),
//   - anything outside the data directory: a date folder that is a link, or an order store that
//     leads elsewhere, is left alone; a link inside an order folder is removed as a link, never
//     followed.
// It runs on its own thread and touches only folders older than the cutoff, which nothing else
// writes.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class RetentionCleanup
{
public:
    struct FolderDate
    {
        int year = 0;
        int month = 0;
        int day = 0;
        auto operator<=>(const FolderDate &) const = default;
    };
    // The date of a date folder's name ("2018-12-3"); nothing for any other name.
    static std::optional<FolderDate> folderDate(const QString &name);
    // The local date of the moment `days` × 86400 seconds before `now`.
    static FolderDate cutoff(int days, const QDateTime &now);

    explicit RetentionCleanup(const QString &dataDir);

    struct Report
    {
        QStringList deleted; // names of the date folders removed
        QStringList kept;    // names of the folders left alone (not a date, recent, or in use)
    };
    // Nothing happens for 0 days or fewer: a negative value read from "param.ini" must not
    // reach the current orders.
    Report run(int days, const QDateTime &now = QDateTime::currentDateTime()) const;

    // True when the date folder's index still names an order in design or a package to upload.
    static bool holdsOpenOrders(const QString &datePath);
    // Deletes a folder and everything below it; read-only files and folders go too, links go as
    // links. Failures are passed over (a file in use stays for the next cleanup). True when the
    // folder is gone.
    static bool removeTree(const QString &folder);

private:
    QString m_dataDir;
};
