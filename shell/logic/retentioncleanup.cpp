#include "retentioncleanup.h"

#include "datadir.h"
#include "orderindex.h"
#include "paths.h"
#include "profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

std::optional<RetentionCleanup::FolderDate> RetentionCleanup::folderDate(const QString &name)
{
    // Only names the program writes for a day (and the same with leading zeros): a name such as
    // "2019-1-1 copy" or "abcd-1-1" is someone else's folder.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const FolderDate d{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return std::nullopt;
    return d;
}

RetentionCleanup::FolderDate RetentionCleanup::cutoff(int days, const QDateTime &now)
{
    const QDate date = now.addSecs(-qint64(days) * 86400).toLocalTime().date();
    return {date.year(), date.month(), date.day()};
}

RetentionCleanup::RetentionCleanup(const QString &dataDir) : m_dataDir(dataDir) {}

bool RetentionCleanup::holdsOpenOrders(const QString &datePath)
{
    const QString index = datePath + QLatin1String(DataDir::kOrderIndexFile);
    if (!QFileInfo(index).isFile())
        return false;
    // The sections that are there, not 1 .. idmax: a damaged idmax must not make this endless.
    const ProfileReadScope scope;
    for (const QString &section : Profile::sectionNames(index)) {
        bool numeric = false;
        const int id = section.toInt(&numeric);
        if (!numeric || id <= 0)
            continue;
        const OrderIndex::EntryState e{id, Profile::readInt(index, section, QLatin1String(OrderIndex::kStatus)),
                                       Profile::readInt(index, section, QLatin1String(OrderIndex::kBValue)),
                                       Profile::readInt(index, section, QLatin1String(OrderIndex::kOrderClass))};
        if (OrderIndex::isDesigning(e) || OrderIndex::isPackageWaiting(e))
            return true;
    }
    return false;
}

RetentionCleanup::Report RetentionCleanup::run(int days, const QDateTime &now) const
{
    Report report;
    if (days <= 0 || m_dataDir.isEmpty())
        return report;
    const DataDir dir(m_dataDir);
    const QString orderRoot = dir.orderRoot();
    const QFileInfo root(orderRoot);
    if (!root.isDir() || !paths::liesInside(orderRoot, dir.root()))
        return report;
    const FolderDate limit = cutoff(days, now);
    const QFileInfoList entries =
        QDir(orderRoot).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        const std::optional<FolderDate> date = folderDate(name);
        const bool old = date && *date < limit;
        const QString path = paths::withSlash(fi.absoluteFilePath());
        if (!old || fi.isSymLink() || fi.isJunction() || holdsOpenOrders(path)) {
            report.kept.append(name);
            continue;
        }
        Profile::forget(path + QLatin1String(DataDir::kOrderIndexFile));
        if (removeTree(fi.absoluteFilePath()))
            report.deleted.append(name);
        else
            report.kept.append(name);
    }
    return report;
}

bool RetentionCleanup::removeTree(const QString &folder)
{
    const QFileInfo self(folder);
    if (self.isSymLink() || self.isJunction())
        return QFile::remove(folder);
    // A read-only folder keeps its entries; making it writable lets them go.
    QFile::setPermissions(folder, self.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        const QString path = fi.absoluteFilePath();
        if (fi.isSymLink() || fi.isJunction()) {
            QFile::remove(path); // the link itself; what it points to is not ours
        } else if (fi.isDir()) {
            removeTree(path);
        } else {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(path);
        }
    }
    return QDir().rmdir(folder);
}
