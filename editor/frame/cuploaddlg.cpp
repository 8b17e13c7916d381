/*
 * Creates a frameless tool window without a parent and moves it on request.
 */
#include "cuploaddlg.h"

CUpLoadDlg::CUpLoadDlg() : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("6014"));
}

CUpLoadDlg::~CUpLoadDlg() = default;

void CUpLoadDlg::setSmallView(const QRect &rect)
{
    setGeometry(rect);
}
