/*
 * Creates the window without a parent and stores the order data handed to it; init() later puts it
 * into the editor.
 */
#include "cprintdeskmain.h"

CPrintDeskMain::CPrintDeskMain() : QWidget(nullptr)
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(125, 125, 125));
    setPalette(pal);
}

bool CPrintDeskMain::init(QWidget *parent, const QRect &rect)
{
    // Setting a parent hides a widget in Qt, so show() has to follow, and the rectangle is then
    // relative to that parent.
    setParent(parent);
    setGeometry(rect);
    show();
    return initchildwnd();
}

void CPrintDeskMain::SetWeb(const QString &host)
{
    m_host = host;
}

void CPrintDeskMain::SetUpLoadDlgWnd(CUpLoadDlg *dialog, PhotoList *list)
{
    // Both pointers are only stored; this class does not delete them.
    m_upload = dialog;
    m_list = list;
}

void CPrintDeskMain::StartInitParam(const QString &orderDate, const QString &runNumber, const QString &pcode,
                                    int makeNumber)
{
    m_orderDate = orderDate;
    m_runNumber = runNumber;
    m_pcode = pcode;
    m_makeNumber = makeNumber;
}

void CPrintDeskMain::ReleaseData() {}
