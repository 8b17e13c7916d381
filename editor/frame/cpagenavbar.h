#pragma once
// The page navigation bar below the pages: first, previous, next and last page, the page number
// labels of the pages on show, and the buttons that add a vertical or a horizontal guide line.
// Clicks reach the frame as messages MSG_FIRST_PAGE to MSG_ADD_HRULER.
#include "pagenavigation.h"
#include "windowids.h"

#include <QWidget>

class CPicButton;

class CPageNavBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1006;

    explicit CPageNavBar(QWidget *parent = nullptr);

    // The labels at the start of editing (facing pages or single pages).
    void startLabels(bool facing);
    void setLabels(const PageNavigation::Labels &labels);
    PageNavigation::Labels labels() const;

    CPicButton *leftLabel() const { return m_left; }
    CPicButton *middleLabel() const { return m_middle; }
    CPicButton *rightLabel() const { return m_right; }

signals:
    void message(unsigned msg);

private:
    CPicButton *m_left = nullptr;
    CPicButton *m_middle = nullptr;
    CPicButton *m_right = nullptr;
};
