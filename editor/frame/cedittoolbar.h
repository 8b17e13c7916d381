#pragma once
// The vertical edit tool bar left of the pages. Its buttons arrive with the tool bars; for now
// the window holds its place.
#include <QWidget>

class CEditToolBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1002;
    explicit CEditToolBar(QWidget *parent = nullptr);
};
