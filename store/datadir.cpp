#include "datadir.h"

#include "paths.h"

DataDir::DataDir(const QString &root) : m_root(paths::withSlash(paths::normalize(root))) {}

QStringList DataDir::libraryFolders()
{
    return {QStringLiteral("artframe"), QStringLiteral("backcolor"), QStringLiteral("backphoto"),
            QStringLiteral("frame"),    QStringLiteral("maskframe"), QStringLiteral("sigil")};
}

QString DataDir::orderRoot() const
{
    return isValid() ? m_root + QLatin1String(kOrderFolder) + u'/' : QString();
}

QString DataDir::templetRoot() const
{
    return isValid() ? m_root + QLatin1String(kTempletFolder) + u'/' : QString();
}

QString DataDir::libraryRoot(const QString &library) const
{
    if (!isValid() || !isPlainName(library))
        return QString();
    return m_root + library + u'/';
}

QString DataDir::datePath(const QString &dateFolder) const
{
    if (!isValid() || !isPlainName(dateFolder))
        return QString();
    return orderRoot() + dateFolder + u'/';
}

QString DataDir::orderIndexPath(const QString &dateFolder) const
{
    const QString dir = datePath(dateFolder);
    return dir.isEmpty() ? QString() : dir + QLatin1String(kOrderIndexFile);
}

QString DataDir::orderFolder(const QString &dateFolder, const QString &runNumber) const
{
    const QString dir = datePath(dateFolder);
    if (dir.isEmpty() || !isPlainName(runNumber))
        return QString();
    return dir + runNumber + u'/';
}

bool DataDir::createLayout() const
{
    if (!isValid())
        return false;
    bool ok = paths::makeDir(m_root);
    // makeDir() stands before `&& ok` so that it still runs after an earlier failure; the other
    // way round, one failed folder would keep the rest from being tried.
    ok = paths::makeDir(orderRoot()) && ok;
    ok = paths::makeDir(templetRoot()) && ok;
    for (const QString &library : libraryFolders())
        ok = paths::makeDir(libraryRoot(library)) && ok;
    // The customer's solid colours are kept here; without it no colour could be added.
    ok = paths::makeDir(libraryRoot(QStringLiteral("backcolor")) + QStringLiteral("solidcolor/")) && ok;
    return ok;
}

bool DataDir::createDatePath(const QString &dateFolder) const
{
    const QString dir = datePath(dateFolder);
    if (dir.isEmpty())
        return false;
    // Every level that is missing, the data directory's own included: nothing else may have
    // made them on this install.
    return paths::makePath(dir);
}

bool DataDir::createOrderFolder(const QString &dateFolder, const QString &runNumber) const
{
    const QString dir = orderFolder(dateFolder, runNumber);
    if (dir.isEmpty())
        return false;
    return paths::makePath(dir);
}

QString DataDir::dateFolderFromRunNumber(const QString &runNumber)
{
    if (!isPlainName(runNumber) || runNumber.size() < 8)
        return QString();
    const QStringView run(runNumber);
    // Digits are checked first because toInt() would also accept a sign, such as "+1" for a month.
    for (QChar c : run.left(8)) {
        if (c < u'0' || c > u'9')
            return QString();
    }
    // The first eight characters are the order's date; a run number of no real date would make
    // folders like "2019-99-99" that no reader of the day's orders looks in.
    const int year = run.left(4).toInt();
    const int month = run.mid(4, 2).toInt();
    const int day = run.mid(6, 2).toInt();
    if (!QDate(year, month, day).isValid())
        return QString();
    // The year is copied as text, while number() drops leading zeros, so "01" becomes "1". From
    // the year 1000 on this matches dateFolderFromDate(), so both lead to the same folder.
    return run.left(4).toString() + u'-' + QString::number(month) + u'-' + QString::number(day);
}

QString DataDir::dateFolderFromDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString DataDir::todayFolder()
{
    return dateFolderFromDate(QDate::currentDate());
}

bool DataDir::isPlainName(const QString &name)
{
    // The trimmed copy serves just the "." comparison, so " . " is refused as well. The ':' test
    // keeps out drive names such as "C:".
    const QString t = name.trimmed();
    return paths::isSafeRelative(name) && !name.contains(u'/') && !name.contains(u'\\') && t != u"." &&
           !name.contains(u':');
}
