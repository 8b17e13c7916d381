#include "programsettings.h"

#include "paths.h"
#include "profile.h"

namespace {
const QString kMain = QStringLiteral("main");
}

QString ProgramSettings::defaultTitle()
{
    return QStringLiteral("精彩生活--尽在KovelLumivane!");
}

QString ProgramSettings::defaultVerTitle()
{
    return QStringLiteral("Kovel--Lumivane数码影印系统5.5.5.15");
}

QString ProgramSettings::defaultMakerWeb()
{
    return QStringLiteral("www.lumivane.com");
}

QString ProgramSettings::paramPath(const QString &programDir)
{
    return paths::join(programDir, QStringLiteral("param.ini"));
}

QString ProgramSettings::versionPath(const QString &programDir)
{
    return paths::join(programDir, QStringLiteral("ver_ctrl.ini"));
}

ProgramSettings ProgramSettings::read(const QString &programDir)
{
    ProgramSettings p;
    p.programDir = programDir.isEmpty() ? QString() : paths::withSlash(programDir);
    ProfileReadScope scope;
    const QString ver = versionPath(programDir);
    p.updateDate = Profile::readString(ver, QStringLiteral("version_control"), QStringLiteral("update"),
                                       QString::fromLatin1(kDefaultUpdateDate), kStringBuffer);

    const QString ini = paramPath(programDir);
    p.title = Profile::readString(ini, kMain, QStringLiteral("title"), defaultTitle(), kStringBuffer);
    p.vertitle = Profile::readString(ini, kMain, QStringLiteral("vertitle"), defaultVerTitle(), kStringBuffer);
    p.web = Profile::readString(ini, kMain, QStringLiteral("web"), QString(), kStringBuffer);
    p.webport = static_cast<quint16>(Profile::readInt(ini, kMain, QStringLiteral("webport"), 80));
    p.httpport = Profile::readInt(ini, kMain, QStringLiteral("httpport"), 80);
    if (p.httpport <= 0 || p.httpport > 65535)
        p.httpport = 80;
    const QString work = Profile::readString(ini, kMain, QStringLiteral("workpath"), QString(), kStringBuffer);
    p.workpath = work.isEmpty() ? QString() : paths::withSlash(paths::normalize(work));
    p.reservedday = Profile::readInt(ini, kMain, QStringLiteral("reservedday"), kDefaultReservedDay);
    const QString maker = Profile::readString(ini, kMain, QStringLiteral("makerweb"), QString(), kStringBuffer);
    p.makerweb = maker.isEmpty() ? defaultMakerWeb() : maker;
    constexpr int kAccountBuffer = 81;
    p.applysize = Profile::readInt(ini, kMain, QStringLiteral("applysize"), 0);
    p.storeid = Profile::readString(ini, kMain, QStringLiteral("storeid"), defaultStoreId(), kAccountBuffer);
    p.storepassword =
        Profile::readString(ini, kMain, QStringLiteral("storepassword"), defaultStorePassword(), kAccountBuffer);
    return p;
}

bool ProgramSettings::writeSettings(const QString &programDir) const
{
    const QString ini = paramPath(programDir);
    ProfileBatch batch;
    bool ok = Profile::writeInt(ini, kMain, QStringLiteral("reservedday"), reservedday);
    // The write stands before "&& ok" so that it is still tried when the first one failed; the
    // commit below comes first for the same reason. The result is true only if both writes and the
    // commit succeeded.
    ok = Profile::writeString(ini, kMain, QStringLiteral("workpath"), workpath) && ok;
    return batch.commit() && ok;
}
