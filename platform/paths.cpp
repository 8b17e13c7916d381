#include "paths.h"

#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// Also true for "c:data", which has a drive but no slash.
bool hasDrive(const QString &name)
{
    return name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter();
}

// "..", and the forms Windows reads as "..": dots with trailing blanks or extra dots ("...", ".. ").
bool isParentSegment(QStringView segment)
{
    const QStringView s = segment.trimmed();
    // A lone "." names the folder itself and isn't a parent.
    if (s.size() < 2)
        return false;
    for (QChar c : s) {
        if (c != u'.')
            return false;
    }
    return true;
}
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The entry of `folder` whose name equals `name` without regard to case, or an empty string.
QString matchNoCase(const QString &folder, const QString &name)
{
    for (const QString &entry : entriesOf(folder)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

// True when no character of the text has another case, so only the exact name can match.
bool isCaseless(const QString &text)
{
    return text.toCaseFolded() == text && text.toUpper() == text;
}
} // namespace

namespace paths {

// A folder's entries: the exact names, and the first by name of each case-folded one.
struct NoCaseScope::Cache
{
    struct Folder
    {
        // Looked up first, so an existing spelling wins: with "A.txt" and "a.txt" on disk, "a.txt"
        // finds itself and "A.TXT" gets the first by name.
        QSet<QString> exact;
        QHash<QString, QString> folded;
    };
    QHash<QString, Folder> folders;

    // Each listing is read once and not refreshed, so files made or removed during the scope go
    // unnoticed. The reference holds only until the next insertion.
    const Folder &folder(const QString &path)
    {
        auto it = folders.find(path);
        if (it == folders.end()) {
            Folder f;
            for (const QString &entry : entriesOf(path)) {
                f.exact.insert(entry);
                const QString key = entry.toCaseFolded();
                if (!f.folded.contains(key))
                    f.folded.insert(key, entry); // entries come sorted: the first by name
            }
            it = folders.insert(path, f);
        }
        return it.value();
    }
};

namespace {
thread_local NoCaseScope::Cache *t_noCase = nullptr;

// resolveNoCase() from the entries the scope has read.
QString resolveCached(NoCaseScope::Cache &cache, const QString &folder, const QString &relative)
{
    const QStringList segments = normalize(relative).split(u'/', Qt::SkipEmptyParts);
    QString path = folder;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const NoCaseScope::Cache::Folder &entries = cache.folder(path);
        QString name = segments.at(i);
        if (!entries.exact.contains(name)) {
            const auto match = entries.folded.constFind(name.toCaseFolded());
            // Nothing matches, so the rest stays as given: with only "data" on disk,
            // "Data/New/x.txt" gives "data/New/x.txt" under the folder.
            if (match == entries.folded.constEnd())
                return join(path, segments.mid(i).join(u'/'));
            name = match.value();
        }
        path = join(path, name);
    }
    return path;
}
} // namespace

// Scopes nest: each starts with an empty cache and gives the outer one back when it ends, so they
// must end in reverse order on their own thread.
NoCaseScope::NoCaseScope() : m_cache(new Cache), m_outer(t_noCase)
{
    t_noCase = m_cache;
}

NoCaseScope::~NoCaseScope()
{
    t_noCase = m_outer;
    delete m_cache;
}

QString normalize(const QString &outsideName)
{
    QString s = outsideName;
    s.replace(u'\\', u'/');
    return s;
}

bool canWriteIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(withSlash(folder) + QStringLiteral(".write-probe-XXXXXX"));
    return probe.open();
}

// Empty stays empty, since adding a slash would turn it into the root.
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

// Slashes leading the name are dropped, so "d" and "/x" give "d/x"; with an empty folder the name
// is returned untouched.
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

// An empty result means the name was refused, so callers must test for it.
QString safeJoin(const QString &folder, const QString &outsideName)
{
    if (!isSafeRelative(outsideName))
        return QString();
    return join(folder, normalize(outsideName));
}

QString resolveNoCase(const QString &folder, const QString &relative)
{
    const QString exact = join(folder, relative);
    if (folder.isEmpty() || relative.isEmpty())
        return exact;
    if (t_noCase)
        return resolveCached(*t_noCase, folder, relative);
    // Saves listing folders when the exact path exists or the name, such as "123", has no other
    // case.
    if (QFileInfo::exists(exact) || isCaseless(relative))
        return exact;
    const QStringList segments = normalize(relative).split(u'/', Qt::SkipEmptyParts);
    QString path = folder;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QString next = join(path, segments.at(i));
        if (!QFileInfo::exists(next)) {
            const QString match = matchNoCase(path, segments.at(i));
            if (match.isEmpty())
                return join(path, segments.mid(i).join(u'/'));
            next = join(path, match);
        }
        path = next;
    }
    return path;
}

// Works for paths not yet made: it climbs to the nearest existing parent, follows its links and
// puts the missing names back. With /a/link leading to /b, "/a/link/new/x" gives "/b/new/x".
QString resolved(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList tail;
    for (;;) {
        const QFileInfo info(p);
        if (info.exists()) {
            QString out = info.canonicalFilePath();
            for (const QString &segment : tail)
                out = join(out, segment);
            return out;
        }
        if (info.isSymLink())
            return QString(); // a link to nothing: where it leads is not known
        const QString parent = info.absolutePath();
        if (parent == p)
            return QString();
        tail.prepend(info.fileName());
        p = parent;
    }
}

bool liesInside(const QString &path, const QString &root)
{
    const QString p = resolved(path);
    const QString r = resolved(root);
    if (p.isEmpty() || r.isEmpty())
        return false;
    // The added slash keeps "/data2" from counting as inside "/data".
    return p == r || p.startsWith(withSlash(r));
}

QString fileName(const QString &path)
{
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// Judged by whether the folder is there afterwards, so one that already existed counts as success.
bool makePath(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

// Makes the last level only; the parent must exist.
bool makeDir(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QDir().mkdir(folder);
    return QFileInfo(folder).isDir();
}

bool namesOtherThanAFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // stat() follows links, so a link to a folder counts too; a missing path gives false.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
#else
    const QFileInfo fi(path);
    return fi.exists() && !fi.isFile();
#endif
}

} // namespace paths

bool paths::copyWhole(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return atomicwrite::write(target, [&](QIODevice &out) {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n <= 0)
                return n == 0;
            if (out.write(buffer, n) != n)
                return false;
        }
    });
}
