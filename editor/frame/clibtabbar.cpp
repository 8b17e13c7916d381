#include "clibtabbar.h"

CLibTabBar::CLibTabBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}
