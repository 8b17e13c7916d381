#include "cedittoolbar.h"

CEditToolBar::CEditToolBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(pal);
}
