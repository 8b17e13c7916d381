#pragma once
// The page navigation bar below the pages: first, previous, next and last page, the page number
// labels of the pages on show, and the buttons that add a vertical or a horizontal guide line.
// Clicks reach the frame as messages 0xfba-0xfbf.
#include "pagenavigation.h"

#include <QWidget>

class CPicButton;

class CPageNavBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1006;
    static constexpr unsigned kFirstPage = 0xfba;
    static constexpr unsigned kPreviousPage = 0xfbb;
    static constexpr unsigned kNextPage = 0xfbc;
    static constexpr unsigned kLastPage = 0xfbd;
    static constexpr unsigned kAddVerticalLine = 0xfbe;
    static constexpr unsigned kAddHorizontalLine = 0xfbf;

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
