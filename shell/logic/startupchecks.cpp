#include "startupchecks.h"

#include "prompter.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

StartupChecks::StartupChecks() = default;
StartupChecks::~StartupChecks() = default;

bool StartupChecks::screenLargeEnough(const QSize &screen)
{
    return screen.width() >= 1280 && screen.height() >= 768;
}

QString StartupChecks::screenMessage()
{
    return QStringLiteral("本系统一定要在屏幕分辨率为1280*768以上运行");
}

QString StartupChecks::dateWarning(const QDate &today)
{
    if (today.year() > 2016 && today.year() < 3100)
        return QString();
    return QStringLiteral("您好,您系统时间不正确:%1-%2-%3\r\n可能影响本系统运行!")
        .arg(today.year())
        .arg(today.month())
        .arg(today.day());
}

QString StartupChecks::defaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/Kovel Frmae Client.lock");
}

StartupChecks::Result StartupChecks::run(const Environment &env, Prompter &prompter)
{
    if (!screenLargeEnough(env.screenSize)) {
        prompter.inform(QStringLiteral("提示"), screenMessage());
        return ScreenTooSmall;
    }
    const QString warning = dateWarning(env.today);
    if (!warning.isEmpty())
        prompter.inform(QStringLiteral("特别提示!"), warning);
    if (!lockInstance(env.lockPath))
        return AlreadyRunning; // silently: the running copy is not disturbed
    return Proceed;
}

bool StartupChecks::lockInstance(const QString &lockPath)
{
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose owner has died is stale; a long-running copy keeps its lock.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    // Only a lock that another copy holds ends the program; a lock that cannot be made at all
    // (no such folder, no permission) lets this copy run without one.
    return lock->error() != QLockFile::LockFailedError;
}
