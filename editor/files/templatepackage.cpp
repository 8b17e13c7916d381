#include "templatepackage.h"

#include "gbk.h"
#include "paths.h"
#include "profile.h"
#include "prompter.h"
#include "zipreader.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

bool fitsPathBuffer(const QString &path)
{
    return gbk::byteLength(path) < TemplatePackage::kPathBuffer;
}

QString contactTail(const QString &makerWeb)
{
    return makerWeb + QStringLiteral("联系服务商解决!");
}

QString fold(const QString &relative)
{
    return relative.toCaseFolded();
}

// A package made by Windows' "compressed folder" holds one top folder with everything in it: the
// name of that folder when every member lies inside it (as on Windows, whatever the case), else
// an empty string. A package with a file at its root is never stripped.
QString topFolder(const QStringList &names)
{
    QString top;
    bool anyFile = false;
    for (const QString &name : names) {
        const qsizetype slash = name.indexOf(u'/');
        if (slash < 0)
            return QString(); // a file at the root
        const QString first = name.left(slash);
        if (top.isEmpty())
            top = first;
        else if (first.compare(top, Qt::CaseInsensitive) != 0)
            return QString();
        anyFile = anyFile || !name.endsWith(u'/');
    }
    return anyFile ? top : QString();
}

// Staging folders of the template folder `target` are named so, beside it; their backups of the
// old template end with ".old".
QString stagingName(const QString &target)
{
    return QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".unpack-");
}

// The folder the package is unpacked into before it takes the template's place: new, beside the
// template folder (so that the swap is a rename), hidden, and removed unless released.
class StagingFolder
{
public:
    explicit StagingFolder(const QString &target)
    {
        const QString prefix = QFileInfo(target).absolutePath() + u'/' + stagingName(target);
        for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
            const QString path = prefix + QString::number(QRandomGenerator::global()->generate(), 36);
            if (!QFileInfo::exists(path) && QDir().mkdir(path))
                m_path = path;
        }
    }
    ~StagingFolder()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    QString path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    QString m_path;
};

// What an unpack that was cut short (the program ended between the two renames of the swap) left
// beside the template folder: the old template comes back when the folder is missing; the rest
// goes.
void tidyInterrupted(const QString &target)
{
    const QString prefix = stagingName(target);
    const QDir parent(QFileInfo(target).absolutePath());
    const QStringList entries = parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!entry.startsWith(prefix))
            continue;
        const QString path = parent.filePath(entry);
        if (entry.endsWith(QLatin1String(".old")) && !QFileInfo::exists(target) && QDir().rename(path, target))
            continue;
        QDir(path).removeRecursively();
    }
}

// Names inside the staging folder, matched without regard to case as Windows does: members that
// differ only in case are one file (the later replaces the earlier and gives its name) and share
// their folders.
class CaseFoldedTree
{
public:
    // The path relative to the staging folder under which `relative` is written: its folders as
    // they were first named, the file as named now. `isFolder` for a folder's own name.
    QString place(const QString &relative, bool isFolder)
    {
        const QStringList segments = relative.split(u'/', Qt::SkipEmptyParts);
        QString placed;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (segments.at(i) == u".")
                continue;
            const QString candidate = placed.isEmpty() ? segments.at(i) : placed + u'/' + segments.at(i);
            const bool last = i == segments.size() - 1;
            const QString key = fold(candidate);
            const auto it = m_names.constFind(key);
            if (it != m_names.constEnd() && (!last || isFolder)) {
                placed = it.value();
                continue;
            }
            placed = candidate;
            if (last && it != m_names.constEnd() && it.value() != candidate)
                m_renamed.append(it.value()); // the same file under another case: the old name goes
            m_names.insert(key, candidate);
        }
        return placed;
    }
    bool contains(const QString &relative) const { return m_names.contains(fold(relative)); }
    // Files written under a name that a later member replaced with another case.
    QStringList takeRenamed() { return std::exchange(m_renamed, {}); }

private:
    QHash<QString, QString> m_names; // folded relative path -> the path as written
    QStringList m_renamed;
};

// True when a file stands where one of the folders of `relative` would be (the package replaced a
// folder of the old template with a file).
bool blockedByFile(const QString &root, const QString &relative)
{
    for (qsizetype slash = relative.indexOf(u'/'); slash >= 0; slash = relative.indexOf(u'/', slash + 1)) {
        const QFileInfo info(paths::join(root, relative.left(slash)));
        if (!info.exists())
            return false;
        if (!info.isDir())
            return true;
    }
    return false;
}

// Puts a file of the old template into the staging folder: a hard link where the file system has
// them (no bytes copied), else a copy.
bool carryOver(const QString &from, const QString &to)
{
    if (!paths::makePath(QFileInfo(to).absolutePath()))
        return false;
    std::error_code error;
    std::filesystem::create_hard_link(std::filesystem::path(from.toStdU16String()),
                                      std::filesystem::path(to.toStdU16String()), error);
    return !error || QFile::copy(from, to);
}

} // namespace

TemplatePackage::TemplatePackage(const QString &dataDir, const ServerAddress &server, const QString &templateId,
                                 const QString &templatePath, const QString &subPath)
    : m_dataDir(paths::withSlash(dataDir)), m_server(server), m_templateId(templateId), m_templatePath(templatePath),
      m_subPath(subPath)
{
}

bool TemplatePackage::isValid() const
{
    return paths::isSafeRelative(m_templateId) && !m_templateId.contains(u'/') && !m_templateId.contains(u'\\') &&
           m_templateId.trimmed() != QLatin1String(".");
}

QString TemplatePackage::packageName() const
{
    return m_templateId + QStringLiteral(".zip");
}

QString TemplatePackage::packageUrl() const
{
    if (!isValid())
        return QString();
    QString path = QStringLiteral("/zadadirud/templet/") + m_templatePath + u'/';
    if (!m_subPath.isEmpty())
        path += m_subPath + u'/';
    return m_server.url(path + packageName());
}

QString TemplatePackage::templateRoot() const
{
    return m_dataDir + QStringLiteral("templet/");
}

QString TemplatePackage::localPackageFile() const
{
    if (!isValid())
        return QString();
    return templateRoot() + packageName();
}

QString TemplatePackage::templateFolder() const
{
    if (!isValid())
        return QString();
    return templateRoot() + m_templateId + u'/';
}

bool TemplatePackage::unpack(const QString &packageFile, const QString &folder, const QString &makerWeb,
                             const ZipLimits &limits)
{
    const auto fail = [&](const QString &text) {
        prompter().inform(failureCaption(), text);
        return false;
    };
    // No folder must not mean the working folder.
    if (folder.trimmed().isEmpty())
        return fail(openFailedText(packageFile, makerWeb));
    const QString dir = paths::withSlash(folder);

    ZipReader zip;
    if (!fitsPathBuffer(packageFile) || !zip.open(packageFile, limits)) {
        const bool refused = zip.error() == ZipReader::Error::TooManyMembers ||
                             zip.error() == ZipReader::Error::TooLarge || zip.error() == ZipReader::Error::Overlapping;
        return fail(refused ? indexFailedText(packageFile, makerWeb) : openFailedText(packageFile, makerWeb));
    }
    const int count = zip.count();
    if (count <= 0)
        return fail(indexFailedText(packageFile, makerWeb));

    // Every name is checked before anything is written. A name that leaves the folder, or a path
    // that the buffer would cut short (and so name another file), is refused.
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = paths::normalize(zip.name(i));
        if (!paths::isSafeRelative(name))
            return fail(extractFailedText(dir + name, packageFile, makerWeb));
        names.append(name);
    }
    const QString top = topFolder(names);
    for (QString &name : names) {
        if (!top.isEmpty())
            name = name.mid(top.size() + 1);
        if (!fitsPathBuffer(dir + name))
            return fail(extractFailedText(dir + name, packageFile, makerWeb));
    }

    // The template folder itself may be a link (templates kept on another disk): the swap
    // happens where it leads.
    QString target = dir.chopped(1);
    if (QFileInfo(target).isSymLink() && QFileInfo::exists(target))
        target = QFileInfo(target).canonicalFilePath();
    const QString targetFailed = extractFailedText(dir, packageFile, makerWeb);
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return fail(targetFailed); // missing parent folders are not created
    tidyInterrupted(target);
    StagingFolder staging(target);
    if (staging.path().isEmpty())
        return fail(targetFailed);

    CaseFoldedTree tree;
    for (int i = 0; i < count; ++i) {
        const QString &name = names.at(i);
        if (name.isEmpty())
            continue; // the top folder's own entry
        const bool isFolder = zip.isDirectory(i);
        const QString placed = tree.place(name, isFolder);
        for (const QString &renamed : tree.takeRenamed())
            QFile::remove(paths::join(staging.path(), renamed));
        const QString path = paths::join(staging.path(), placed);
        const bool ok = isFolder ? paths::makePath(path) : zip.extract(i, path, staging.path());
        if (!ok)
            return fail(extractFailedText(dir + name, packageFile, makerWeb));
    }
    zip.close();

    // Files of the old template that the package does not replace stay: saved products may name
    // them. Links are not followed and not kept.
    if (QFileInfo(target).isDir()) {
        QDirIterator old(target, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        const QDir oldDir(target);
        while (old.hasNext()) {
            const QString from = old.next();
            if (old.fileInfo().isSymLink())
                continue;
            const QString relative = oldDir.relativeFilePath(from);
            if (tree.contains(relative))
                continue;
            const QString placed = tree.place(relative, false);
            if (blockedByFile(staging.path(), placed))
                continue; // the package replaced a folder of the old template with a file
            if (!carryOver(from, paths::join(staging.path(), placed)))
                return fail(extractFailedText(dir + relative, packageFile, makerWeb));
        }
    }

    // The swap: two renames; the old template is removed only when the new one is in place.
    const bool hadOld = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    const QString backup = staging.path() + QStringLiteral(".old");
    if (hadOld && !QDir().rename(target, backup))
        return fail(targetFailed);
    if (!QDir().rename(staging.path(), target)) {
        if (hadOld)
            QDir().rename(backup, target);
        return fail(targetFailed);
    }
    staging.release();
    if (hadOld) {
        if (QFileInfo(backup).isDir() && !QFileInfo(backup).isSymLink())
            QDir(backup).removeRecursively();
        else
            QFile::remove(backup);
    }
    return true;
}

bool TemplatePackage::unpack(const QString &folder, const QString &makerWeb) const
{
    return unpack(localPackageFile(), folder.isEmpty() ? templateFolder() : folder, makerWeb);
}

QString TemplatePackage::failureCaption()
{
    return QStringLiteral("数据解包失败-特别提示!");
}

QString TemplatePackage::openFailedText(const QString &packageFile, const QString &makerWeb)
{
    return QStringLiteral("%1\r\n打开数据包失败!请通过").arg(packageFile) + contactTail(makerWeb);
}

QString TemplatePackage::indexFailedText(const QString &packageFile, const QString &makerWeb)
{
    return QStringLiteral("%1\r\n获取包内索引失败!请通过").arg(packageFile) + contactTail(makerWeb);
}

QString TemplatePackage::extractFailedText(const QString &target, const QString &packageFile, const QString &makerWeb)
{
    return QStringLiteral("%1\r\n%2\r\n数据解包失败!请通过").arg(target, packageFile) + contactTail(makerWeb);
}
