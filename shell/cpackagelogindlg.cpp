#include "cpackagelogindlg.h"

CPackageLoginDlg::CPackageLoginDlg(const ServerAddress &server, const QString &productList, QWidget *parent)
    : COrderLoginDlg(server, LoginAddress::package(productList), parent, QStringLiteral("1005"))
{
}
