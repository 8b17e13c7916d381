#pragma once
// Where PrintDesk keeps its files and finds its settings. The installation folder is the program
// directory (there is no registry on our platform): the editor hands it over, and until then it
// is the folder of the running program. It holds the catalogue "product.ini" and "param.ini",
// whose keys for photo prints (`applysize`, `storeid`, `storepassword`) are program settings,
// read once when the installation is given.
#include "programsettings.h"

#include <QString>

class PrintInstallation
{
public:
    static QString defaultStoreId() { return ProgramSettings::defaultStoreId(); }
    static QString defaultStorePassword() { return ProgramSettings::defaultStorePassword(); }

    PrintInstallation();
    explicit PrintInstallation(const QString &folder);

    // Ends with '/'.
    QString folder() const { return m_folder; }
    // "product.ini" of the folder, or of the user's cache folder when the folder cannot be written.
    QString cataloguePath() const;
    QString paramPath() const;

    // Offer to apply a changed size to the following photos.
    int applysize() const { return m_settings.applysize; }
    // The store account of the catalogue download.
    QString storeId() const { return m_settings.storeid; }
    QString storePassword() const { return m_settings.storepassword; }

private:
    QString m_folder;
    ProgramSettings m_settings;
};
