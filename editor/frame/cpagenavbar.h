#pragma once
// The page navigation bar below the pages. Its buttons and labels arrive with page navigation;
// for now the window holds its place.
#include <QWidget>

class CPageNavBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1006;
    explicit CPageNavBar(QWidget *parent = nullptr);
};
