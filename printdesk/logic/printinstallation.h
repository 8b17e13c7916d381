#pragma once
// Where PrintDesk keeps its files and finds its settings. The installation folder is the program
// directory (there is no registry on our platform): the editor hands it over, and until then it
// is the folder of the running program. It holds the catalogue "product.ini" and "param.ini",
// whose section "main" gives `applysize` (offer to apply a changed size to the following photos),
// and the shop installation's store account for the catalogue download, `storeid` and
// `storepassword`.
#include <QString>

class PrintInstallation
{
public:
    static QString defaultStoreId() { return QStringLiteral("1"); }
    static QString defaultStorePassword() { return QStringLiteral("kovel"); }

    PrintInstallation();
    explicit PrintInstallation(const QString &folder);

    // Ends with '/'.
    QString folder() const { return m_folder; }
    QString cataloguePath() const;
    QString paramPath() const;

    int applysize() const;
    QString storeId() const;
    QString storePassword() const;

private:
    QString m_folder;
};
