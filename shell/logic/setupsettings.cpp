#include "setupsettings.h"

#include "gbk.h"
#include "paths.h"
#include "profile.h"
#include "programsettings.h"
#include "settingsplace.h"

#include <QDir>
#include <QRegularExpression>

QString SetupSettings::rangeMessage()
{
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(kMinDays).arg(kMaxDays);
}

QString SetupSettings::lengthMessage()
{
    return QStringLiteral("请输入不超过 %1 个字符。").arg(kMaxPathBytes);
}

QString SetupSettings::candidateFolder(const QString &chosen)
{
    const QString folder = paths::normalize(chosen);
    // Our stand-in for "a path with a drive letter": an absolute folder of this machine. Network
    // shares ("//server/share") are refused like they were before.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || folder.startsWith(QStringLiteral("//")))
        return QString();
    QString candidate = folder + QStringLiteral("/lumivane/");
    static const QRegularExpression doubled(QStringLiteral("/{2,}"));
    candidate.replace(doubled, QStringLiteral("/"));
    return candidate;
}

bool SetupSettings::readsBackWhole(const QString &dir)
{
    const QByteArray bytes = gbk::encode(dir);
    return bytes.size() < kReadBackBytes && gbk::decode(bytes) == dir;
}

QStringList SetupSettings::dataFolders()
{
    return {QStringLiteral("orderpath"), QStringLiteral("templet"),   QStringLiteral("artframe"),
            QStringLiteral("backcolor"), QStringLiteral("backphoto"), QStringLiteral("frame"),
            QStringLiteral("maskframe"), QStringLiteral("sigil")};
}

bool SetupSettings::apply(const QString &programDir, const QString &dataDir, int days)
{
    ProgramSettings p;
    p.workpath = paths::withSlash(dataDir);
    p.reservedday = days;
    const bool written = SettingsPlace::write(programDir, p) != SettingsPlace::Written::Nowhere;
    for (const QString &f : dataFolders())
        paths::makeDir(p.workpath + f);
    return written;
}
