#include "paths.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool hasDrive(const QString &name)
{
    return name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter();
}

// "..", and the forms Windows reads as "..": dots with trailing blanks or extra dots ("...", ".. ").
bool isParentSegment(QStringView segment)
{
    const QStringView s = segment.trimmed();
    if (s.size() < 2)
        return false;
    for (QChar c : s) {
        if (c != u'.')
            return false;
    }
    return true;
}
} // namespace

namespace paths {

QString normalize(const QString &outsideName)
{
    QString s = outsideName;
    s.replace(u'\\', u'/');
    return s;
}

QString withSlash(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    QString s = folder;
    while (s.size() > 1 && (s.endsWith(u'/') || s.endsWith(u'\\')))
        s.chop(1);
    if (s == u"/")
        return s;
    return s + u'/';
}

QString join(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    QStringView n(name);
    while (n.startsWith(u'/') || n.startsWith(u'\\'))
        n = n.mid(1);
    return withSlash(folder) + n.toString();
}

bool isSafeRelative(const QString &outsideName)
{
    const QString s = normalize(outsideName);
    if (s.trimmed().isEmpty() || s.startsWith(u'/') || hasDrive(s))
        return false;
    for (QStringView segment : QStringView(s).split(u'/')) {
        if (isParentSegment(segment))
            return false;
    }
    return true;
}

QString safeJoin(const QString &folder, const QString &outsideName)
{
    if (!isSafeRelative(outsideName))
        return QString();
    return join(folder, normalize(outsideName));
}

QString fileName(const QString &path)
{
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

bool makePath(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

bool makeDir(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QDir().mkdir(folder);
    return QFileInfo(folder).isDir();
}

} // namespace paths
