#include "patchjob.h"

#include "copylist.h"
#include "updateinstall.h"
#include "updatepackage.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

PatchJob::PatchJob(const QString &programDir, const QString &makerWeb) : m_programDir(programDir), m_makerWeb(makerWeb)
{
    if (!m_programDir.endsWith(u'/'))
        m_programDir += u'/';
}

QString PatchJob::packagePath() const
{
    return m_programDir + QStringLiteral("updata/updata.patchkit");
}

QString PatchJob::unpackFolder() const
{
    return m_programDir + QStringLiteral("updata/");
}

QString PatchJob::copyListPath() const
{
    return unpackFolder() + QLatin1String(CopyList::kFileName);
}

QString PatchJob::mainProgram() const
{
#ifdef Q_OS_WIN
    return m_programDir + QStringLiteral("Atrium.exe");
#else
    return m_programDir + QStringLiteral("Atrium");
#endif
}

QString PatchJob::mainProgramLockPath()
{
    // The same file as the main program's start-up check takes.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/Kovel Frmae Client.lock");
}

bool PatchJob::waitForLock(const QString &lockPath, int waitMs)
{
    QLockFile lock(lockPath);
    // Only a lock whose owner has died is stale: a running main program keeps its lock.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(waitMs))
        return false;
    lock.unlock();
    return true;
}

void PatchJob::waitUntilFree(const QString &lockPath, const Waiting &waiting, int pollMs)
{
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);
    int looks = 0;
    while (!lock.tryLock(0)) {
        // A lock that cannot be taken for another reason than a holder (no folder, no rights)
        // has no holder to wait for.
        if (lock.error() != QLockFile::LockFailedError)
            break;
        ++looks;
        if (waiting)
            waiting(looks);
        QThread::msleep(pollMs);
    }
    lock.unlock();
    if (looks > 0 && waiting)
        waiting(0);
}

QString PatchJob::openFailedMessage() const
{
    return QStringLiteral("%1\r\n打开数据包失败!请通过").arg(packagePath()) + m_makerWeb +
           QStringLiteral("联系服务商解决!");
}

QString PatchJob::noMembersMessage() const
{
    return QStringLiteral("%1\r\n获取包内索引失败!请通过").arg(packagePath()) + m_makerWeb +
           QStringLiteral("联系服务商解决!");
}

QString PatchJob::extractFailedMessage(const QString &target) const
{
    return QStringLiteral("%1\r\n%2\r\n数据解包失败!请通过").arg(target, packagePath()) + m_makerWeb +
           QStringLiteral("联系服务商解决!");
}

QString PatchJob::installFailedMessage(const QString &target, bool restored) const
{
    const QString what = restored ? QStringLiteral("数据更新失败,已恢复更新前的文件!请通过")
                                  : QStringLiteral("数据更新失败,部分文件未能恢复!请通过");
    return QStringLiteral("%1\r\n").arg(target) + what + m_makerWeb + QStringLiteral("联系服务商解决!");
}

PatchJob::Outcome PatchJob::run(const Show &show, const Waiting &waiting, int pollMs) const
{
    Outcome out;
    // The main program ends before the update goes on, but its process may still be on its way
    // out: its files are replaced, and it is started again, only once it has gone.
    waitUntilFree(mainProgramLockPath(), waiting, pollMs);

    // The outcome of unpacking does not stop the copy: an earlier unpacked list may still apply.
    const UpdatePackage::Outcome unpacked = UpdatePackage::unpack(packagePath(), unpackFolder());
    switch (unpacked.result) {
    case UpdatePackage::Result::Done:
        out.unpacked = true;
        break;
    case UpdatePackage::Result::OpenFailed:
        show(unpackCaption(), openFailedMessage());
        break;
    case UpdatePackage::Result::NoMembers:
        show(unpackCaption(), noMembersMessage());
        break;
    case UpdatePackage::Result::ExtractFailed:
        show(unpackCaption(), extractFailedMessage(unpacked.target));
        break;
    }

    const CopyList::Result list = CopyList::read(copyListPath(), unpackFolder(), m_programDir);
    if (list.status != CopyList::Status::Ok) {
        if (list.status == CopyList::Status::Refused)
            qWarning().noquote() << "copy list refused:" << list.refusal;
        show(QStringLiteral("提示"), noListMessage());
        return out;
    }
    out.listFound = true;

    const UpdateInstall::Outcome installed = UpdateInstall(unpackFolder(), m_programDir).apply(list.entries);
    out.installed = installed.ok;
    out.restored = installed.restored;
    if (!installed.ok)
        show(QStringLiteral("特别提示!"), installFailedMessage(installed.failedTarget, installed.restored));

    out.started = QProcess::startDetached(mainProgram(), {});
    return out;
}
