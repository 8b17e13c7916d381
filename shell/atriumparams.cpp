/*
 * Loads the program's settings from two ini files into one value object and writes back the two
 * that the user may change. read() gives every key a fallback, so an absent file still produces a
 * usable object. serverBase() turns a host and port into the address prefix that browserBase()
 * builds on.
 */
#include "atriumparams.h"

#include "paths.h"
#include "profile.h"

namespace {
const QString kMain = QStringLiteral("main");
}

QString AtriumParams::defaultTitle()
{
    return QStringLiteral("精彩生活--尽在KovelLumivane!");
}

QString AtriumParams::defaultVerTitle()
{
    return QStringLiteral("Kovel--Lumivane数码影印系统5.5.5.15");
}

QString AtriumParams::paramPath(const QString &programDir)
{
    return paths::join(programDir, QStringLiteral("param.ini"));
}

QString AtriumParams::versionPath(const QString &programDir)
{
    return paths::join(programDir, QStringLiteral("ver_ctrl.ini"));
}

AtriumParams AtriumParams::read(const QString &programDir)
{
    AtriumParams p;
    const QString ver = versionPath(programDir);
    p.updateDate = Profile::readString(ver, QStringLiteral("version_control"), QStringLiteral("update"),
                                       QString::fromLatin1(kDefaultUpdateDate), kStringBuffer);

    const QString ini = paramPath(programDir);
    p.title = Profile::readString(ini, kMain, QStringLiteral("title"), defaultTitle(), kStringBuffer);
    p.vertitle = Profile::readString(ini, kMain, QStringLiteral("vertitle"), defaultVerTitle(), kStringBuffer);
    p.web = Profile::readString(ini, kMain, QStringLiteral("web"), QString(), kStringBuffer);
    p.webport = static_cast<quint16>(Profile::readInt(ini, kMain, QStringLiteral("webport"), 80));
    p.httpport = Profile::readInt(ini, kMain, QStringLiteral("httpport"), 80);
    // A port outside 1 to 65535, such as 0 or 70000, falls back to 80, and serverBase() then
    // leaves it out of the address.
    if (p.httpport <= 0 || p.httpport > 65535)
        p.httpport = 80;
    const QString work = Profile::readString(ini, kMain, QStringLiteral("workpath"), QString(), kStringBuffer);
    p.workpath = paths::withSlash(paths::normalize(work));
    p.reservedday = Profile::readInt(ini, kMain, QStringLiteral("reservedday"), kDefaultReservedDay);
    return p;
}

bool AtriumParams::writeSettings(const QString &programDir) const
{
    const QString ini = paramPath(programDir);
    ProfileBatch batch;
    bool ok = Profile::writeInt(ini, kMain, QStringLiteral("reservedday"), reservedday);
    // The call stands left of "&& ok" so that workpath is written even when reservedday failed;
    // the other way round, short-circuiting would skip it. commit() comes first below for the same
    // reason.
    ok = Profile::writeString(ini, kMain, QStringLiteral("workpath"), workpath) && ok;
    return batch.commit() && ok;
}

QString AtriumParams::serverBase(const QString &host, int port)
{
    QString base = QStringLiteral("http://") + host;
    if (port != 80)
        base += u':' + QString::number(port);
    return base;
}
