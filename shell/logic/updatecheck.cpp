#include "updatecheck.h"

#include "formpost.h"
#include "numbers.h"
#include "paths.h"

#include "prompter.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>

UpdateCheck::DataDate UpdateCheck::parseDate(const QString &date)
{
    DataDate d;
    d.year = numbers::leadingInt(QStringView(date).left(4));
    // Without a "-" the day is read from the whole text and the month from nothing.
    const qsizetype lastDash = date.lastIndexOf(u'-');
    const QStringView dayText = QStringView(date).mid(lastDash + 1);
    d.day = numbers::leadingInt(dayText);
    const qsizetype monthLength = date.size() - dayText.size() - 6;
    if (monthLength > 0 && date.size() > 5)
        d.month = numbers::leadingInt(QStringView(date).mid(5, monthLength));
    return d;
}

bool UpdateCheck::isPlainDate(const QString &date)
{
    // Digits and "-" only, as the shop writes its dates: the text becomes the updater's argument.
    if (date.isEmpty() || date.size() > 20 || date.startsWith(u'-'))
        return false;
    for (QChar c : date)
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'-')
            return false;
    return true;
}

bool UpdateCheck::isNewer(const QString &installed, const QString &server)
{
    return parseDate(installed) < parseDate(server);
}

std::optional<QString> UpdateCheck::serverDate(const QString &reply)
{
    if (reply.isEmpty() || !reply.contains(QLatin1String("update=")))
        return std::nullopt;
    if (reply.size() <= 8)
        return QString();
    return reply.mid(7, reply.size() - 8).trimmed();
}

UpdateCheck::Result UpdateCheck::check(const FormPost &post, const QString &installedDate)
{
    Result r;
    const std::optional<QString> date = serverDate(post.post(QLatin1String(kPath), QLatin1String(kBody)));
    if (!date)
        return r;
    r.replied = true;
    r.serverDate = *date;
    // A date that is not plain text of a date is no update: it would go on as an argument.
    r.newer = isPlainDate(*date) && isNewer(installedDate, *date);
    return r;
}

bool UpdateCheck::isPackageInstall(const QString &programDir)
{
    if (programDir.isEmpty())
        return false; // no folder named: nothing tells an install apart
    return QFileInfo::exists(programDir + QStringLiteral("lumivane.package")) || !paths::canWriteIn(programDir);
}

bool UpdateCheck::askToUpdate(const QString &programDir)
{
    if (isPackageInstall(programDir)) {
        prompter().inform(QStringLiteral("提示"), packageNotice());
        return false;
    }
    return prompter().askYesNo(QStringLiteral("提示"), question());
}

QString UpdateCheck::updaterPath(const QString &programDir)
{
    // "updata.exe" everywhere: a program named "updata" could not lie beside the update folder
    // "updata/" that the updater fills.
    return programDir + QStringLiteral("updata.exe");
}

bool UpdateCheck::startUpdater(const QString &programDir, const QString &serverDate)
{
    if (!isPlainDate(serverDate)) {
        qWarning().noquote() << "the server's date is no plain date; the updater is not started";
        return false;
    }
    const bool started = QProcess::startDetached(updaterPath(programDir), {serverDate});
    if (!started)
        qWarning().noquote() << "the updater" << updaterPath(programDir) << "could not be started";
    return started;
}
