#pragma once
// The page navigation bar below the pages: first, previous, next and last page, and the page
// numbers of the pages on show.
#include <QWidget>

class CPageNavBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1006;
    explicit CPageNavBar(QWidget *parent = nullptr);
};
