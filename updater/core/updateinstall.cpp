#include "updateinstall.h"

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// What one applied entry changed, so that it can be undone.
struct Change
{
    enum Kind { CreatedFolder, CreatedFile, ReplacedFile } kind;
    QString target;
    QString backup; // ReplacedFile: the copy of the file as it was
    QFileDevice::Permissions permissions;
};

constexpr QFileDevice::Permissions kOwnerWrite = QFileDevice::WriteOwner | QFileDevice::WriteUser;

// Writes `source`'s bytes over `target` through a temporary file in the target's folder, then
// gives the result `permissions`.
bool writeOver(const QString &source, const QString &target, QFileDevice::Permissions permissions)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // A read-only target cannot be renamed over on every system.
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable())
        QFile::setPermissions(target, existing.permissions() | kOwnerWrite);
    if (!paths::copyWhole(source, target))
        return false;
    // The "user" flags describe the one running this, not the file: setting them would give an
    // administrator's write access to the owner as well.
    QFile::setPermissions(target,
                          permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
    return true;
}

bool undo(const Change &c)
{
    switch (c.kind) {
    case Change::CreatedFolder:
        return QDir().rmdir(c.target);
    case Change::CreatedFile:
        QFile::setPermissions(c.target, QFileInfo(c.target).permissions() | kOwnerWrite);
        return QFile::remove(c.target);
    case Change::ReplacedFile:
        return writeOver(c.backup, c.target, c.permissions);
    }
    return false;
}

} // namespace

UpdateInstall::UpdateInstall(const QString &unpackDir, const QString &programDir)
    : m_unpackDir(paths::withSlash(unpackDir)), m_programDir(paths::withSlash(programDir))
{
}

QString UpdateInstall::sourceOf(const CopyEntry &e) const
{
    return paths::join(m_unpackDir, e.sfile);
}

QString UpdateInstall::targetOf(const CopyEntry &e) const
{
    return paths::join(m_programDir, e.dfile);
}

UpdateInstall::Outcome UpdateInstall::apply(const QList<CopyEntry> &entries)
{
    Outcome outcome;
    QTemporaryDir backups(m_unpackDir + QStringLiteral("backup-XXXXXX"));
    QList<Change> changes;
    for (const CopyEntry &e : entries) {
        const QString source = sourceOf(e);
        QString target = targetOf(e);
        while (target.size() > 1 && target.endsWith(u'/'))
            target.chop(1);
        const QFileInfo t(target);
        bool ok = false;
        if (CopyList::isFolderEntry(e, source)) {
            if (t.isDir() && !t.isSymLink()) {
                ok = true; // an existing folder is fine
            } else if (!t.exists() && !t.isSymLink() && QDir().mkdir(target)) {
                changes.append({Change::CreatedFolder, target, QString(), {}});
                ok = true;
            }
        } else if (backups.isValid() && QFileInfo(source).isFile() && !t.isDir()) {
            if (t.exists()) {
                const QString backup = backups.filePath(QString::number(changes.size()));
                const QFileDevice::Permissions kept = t.permissions();
                if (QFile::copy(target, backup) && writeOver(source, target, kept)) {
                    changes.append({Change::ReplacedFile, target, backup, kept});
                    ok = true;
                } else {
                    QFile::setPermissions(target, kept); // the file itself is as it was
                }
            } else if (!t.isSymLink() && writeOver(source, target, QFileInfo(source).permissions())) {
                changes.append({Change::CreatedFile, target, QString(), {}});
                ok = true;
            }
        }
        if (!ok) {
            outcome.ok = false;
            outcome.failedTarget = target;
            break;
        }
        ++outcome.applied;
    }
    if (!outcome.ok) {
        for (qsizetype i = changes.size() - 1; i >= 0; --i)
            outcome.restored = undo(changes.at(i)) && outcome.restored;
    }
    return outcome;
}
