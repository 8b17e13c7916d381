#include "printinstallation.h"

#include "paths.h"
#include "printcatalogue.h"

#include <QCoreApplication>

PrintInstallation::PrintInstallation() : PrintInstallation(QCoreApplication::applicationDirPath()) {}

PrintInstallation::PrintInstallation(const QString &folder)
    : m_folder(folder.isEmpty() ? QString() : paths::withSlash(paths::normalize(folder))),
      m_settings(ProgramSettings::read(m_folder))
{
}

QString PrintInstallation::cataloguePath() const
{
    return m_folder + QLatin1String(PrintCatalogue::kFileName);
}

QString PrintInstallation::paramPath() const
{
    return m_folder + QStringLiteral("param.ini");
}
