/*
 * Shows a row of tab buttons above a stack of pages, with one page visible at a time. The
 * constructor makes a button and a hidden page for each command number, and both lists are indexed
 * by command minus kFirstTab. A button's command signal leads to showTab, which moves the latch,
 * switches the page and then emits tabShown.
 */
#include "clibtabbar.h"

#include "editorart.h"
#include "picbutton.h"

#include <QPainter>

namespace {

// Indexed by command minus kFirstTab, so the order must follow the command numbers and there must
// be an entry for every tab.
const char16_t *const kCaptions[] = {u"照片库!", u"边框库",     u"自定义模板", u"蒙板库",
                                     u"图章库",  u"背景图片库", u"订单管理"};

} // namespace

CLibTabBar::CLibTabBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    const QSize tab(kTabWidth, kTabHeight);
    for (int command = kFirstTab; command <= kLastTab; ++command) {
        auto *b = new CPicButton(command, this);
        b->setToggle(true);
        b->setCaption(QString::fromUtf16(kCaptions[command - kFirstTab]));
        b->setPictures(EditorArt::picture(EditorArt::kTab, tab), EditorArt::picture(EditorArt::kTabHover, tab),
                       EditorArt::picture(EditorArt::kTabLatched, tab),
                       EditorArt::picture(EditorArt::kTabLatched, tab));
        b->setFrameShown(false);
        connect(b, &CPicButton::command, this, &CLibTabBar::showTab);
        m_buttons.append(b);

        auto *page = new QWidget(this);
        page->setObjectName(QStringLiteral("page%1").arg(command));
        page->hide();
        m_pages.append(page);
    }
    layoutTabs();
}

CPicButton *CLibTabBar::tabButton(int command) const
{
    return command >= kFirstTab && command <= kLastTab ? m_buttons[command - kFirstTab] : nullptr;
}

QWidget *CLibTabBar::page(int command) const
{
    return command >= kFirstTab && command <= kLastTab ? m_pages[command - kFirstTab] : nullptr;
}

void CLibTabBar::showTab(int command)
{
    // Choosing the current tab again changes nothing and emits no signal.
    if (command < kFirstTab || command > kLastTab || command == m_tab)
        return;
    // Null when m_tab is outside the tab range, so there is no earlier button to release.
    if (CPicButton *before = tabButton(m_tab))
        before->setLatched(false);
    m_tab = command;
    tabButton(command)->setLatched(true);
    for (int c = kFirstTab; c <= kLastTab; ++c)
        page(c)->setVisible(c == command);
    emit tabShown(command);
}

void CLibTabBar::layoutTabs()
{
    // Centres the row: a width of 1024 gives x0 = 109. Below 805 x0 turns negative and the row is
    // cut off at both sides.
    const int x0 = (width() - 805) / 2;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(x0 + kTabStep * i, 0, kTabWidth, kTabHeight);
    // The height is held at zero when the bar is shorter than its tabs.
    for (QWidget *p : m_pages)
        p->setGeometry(0, kTabHeight, width(), std::max(height() - kTabHeight, 0));
}

void CLibTabBar::resizeEvent(QResizeEvent *)
{
    layoutTabs();
}

void CLibTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The last pixel row of the tab strip, just above the pages; the buttons, being children,
    // paint over it.
    p.fillRect(0, kTabHeight - 1, width(), 1, QColor(170, 179, 179));
}
