#pragma once
// The vertical edit tool bar left of the pages: its buttons send the editor frame the editing
// commands 1214-1225.
#include <QWidget>

class CEditToolBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1002;
    explicit CEditToolBar(QWidget *parent = nullptr);
};
