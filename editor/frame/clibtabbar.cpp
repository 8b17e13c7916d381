#include "clibtabbar.h"

CLibTabBar::CLibTabBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void CLibTabBar::setHost(const QString &host, int port)
{
    m_host = host;
    m_port = port;
}
