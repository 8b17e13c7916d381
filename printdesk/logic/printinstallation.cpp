#include "printinstallation.h"

#include "paths.h"
#include "printcatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

PrintInstallation::PrintInstallation() : PrintInstallation(QCoreApplication::applicationDirPath()) {}

PrintInstallation::PrintInstallation(const QString &folder)
    : m_folder(folder.isEmpty() ? QString() : paths::withSlash(paths::normalize(folder))),
      m_settings(ProgramSettings::read(m_folder))
{
}

QString PrintInstallation::cataloguePath() const
{
    // An installed program folder the customer cannot write (a package's) keeps no download: the
    // catalogue goes to the customer's own cache folder instead.
    if (m_folder.isEmpty() || paths::canWriteIn(m_folder))
        return m_folder + QLatin1String(PrintCatalogue::kFileName);
    const QString user =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/lumivane/");
    QDir().mkpath(user);
    return user + QLatin1String(PrintCatalogue::kFileName);
}

QString PrintInstallation::paramPath() const
{
    return m_folder + QStringLiteral("param.ini");
}
