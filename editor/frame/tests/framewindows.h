#pragma once
// The editor frame's upload dialog for its tests: a window without owner, so it is found among
// the top-level windows rather than among the frame's children.
#include "cuploaddlg.h"

#include <QApplication>

inline CUpLoadDlg *uploadDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dlg = qobject_cast<CUpLoadDlg *>(w))
            return dlg;
    return nullptr;
}
