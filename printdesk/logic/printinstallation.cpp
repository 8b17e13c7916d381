#include "printinstallation.h"

#include "paths.h"
#include "printcatalogue.h"
#include "profile.h"

#include <QCoreApplication>

namespace {
const QString kMain = QStringLiteral("main");
constexpr int kBuffer = 81; // values of at most 80 characters, as the folder itself
} // namespace

PrintInstallation::PrintInstallation() : PrintInstallation(QCoreApplication::applicationDirPath()) {}

PrintInstallation::PrintInstallation(const QString &folder)
    : m_folder(folder.isEmpty() ? QString() : paths::withSlash(paths::normalize(folder)))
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

int PrintInstallation::applysize() const
{
    return Profile::readInt(paramPath(), kMain, QStringLiteral("applysize"), 0);
}

QString PrintInstallation::storeId() const
{
    return Profile::readString(paramPath(), kMain, QStringLiteral("storeid"), defaultStoreId(), kBuffer);
}

QString PrintInstallation::storePassword() const
{
    return Profile::readString(paramPath(), kMain, QStringLiteral("storepassword"), defaultStorePassword(), kBuffer);
}
