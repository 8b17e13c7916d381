#pragma once
// The main program's login for a self-designed package: the order login dialog with the
// package's parameters (ptlist from its product list, editmode 8, run number "00", memo
// "设计包上传"), its browser named 1005.
#include "orderlogindlg.h"

class CPackageLoginDlg : public COrderLoginDlg
{
    Q_OBJECT
public:
    CPackageLoginDlg(const ServerAddress &server, const QString &productList, QWidget *parent = nullptr);
};
