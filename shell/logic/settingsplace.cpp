#include "settingsplace.h"

#include "profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SettingsPlace::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/lumivane/");
}

ProgramSettings SettingsPlace::read(const QString &programDir)
{
    ProgramSettings p = ProgramSettings::read(programDir);
    const QString user = userFile();
    if (!QFileInfo::exists(user))
        return p;
    const QString main = QStringLiteral("main");
    const QString workpath = Profile::readString(user, main, QStringLiteral("workpath"), QString());
    if (!workpath.isEmpty())
        p.workpath = ProgramSettings::read(userFolder()).workpath; // the same form as the program's
    p.reservedday = Profile::readInt(user, main, QStringLiteral("reservedday"), p.reservedday);
    return p;
}

SettingsPlace::Written SettingsPlace::write(const QString &programDir, const ProgramSettings &settings)
{
    if (!QFileInfo::exists(userFile()) && settings.writeSettings(programDir))
        return Written::ProgramFolder;
    if (QDir().mkpath(userFolder()) && settings.writeSettings(userFolder()))
        return Written::UserFolder;
    return Written::Nowhere;
}

QString SettingsPlace::notSavedMessage(const QString &programDir)
{
    return QStringLiteral("设置无法保存:程序目录 %1 和用户配置目录 %2 都不能写入,\r\n请检查这两个目录的权限!")
        .arg(QDir::toNativeSeparators(programDir), QDir::toNativeSeparators(userFolder()));
}
