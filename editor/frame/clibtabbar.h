#pragma once
// The library tab bar along the bottom of the editor: seven tabs (photo panel, the resource
// libraries and the order management page) in a row at the top, and below them one page per
// tab, of which at most one is shown.
#include "serveraddress.h"
#include "windowids.h"

#include <QList>
#include <QString>
#include <QWidget>

class CPicButton;

class CLibTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1005;
    static constexpr int kFirstTab = TAB_PHOTOS;
    static constexpr int kLastTab = TAB_ORDER_MANAGE;
    static constexpr int kTabWidth = 100;
    static constexpr int kTabHeight = 25;
    static constexpr int kTabStep = 115;

    explicit CLibTabBar(QWidget *parent = nullptr);

    // The server of the category pages.
    void setServer(const ServerAddress &server) { m_server = server; }
    ServerAddress server() const { return m_server; }
    QString host() const { return m_server.host(); }
    // Shows the page of a tab command (1415-1421) and hides the others; the tab shown already
    // stays as it is. Other numbers are ignored.
    void showTab(int command);
    // The tab shown (0 before the first).
    int currentTab() const { return m_tab; }

    CPicButton *tabButton(int command) const;
    // The page of a tab (nullptr for other numbers).
    QWidget *page(int command) const;

signals:
    void tabShown(int command);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void layoutTabs();

    ServerAddress m_server;
    int m_tab = 0;
    QList<CPicButton *> m_buttons;
    QList<QWidget *> m_pages;
};
