#pragma once
// The library tab bar along the bottom of the editor: the tabs of the resource libraries and of
// the order management page, each showing its category page of the shop's server.
#include "serveraddress.h"

#include <QString>
#include <QWidget>

class CLibTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1005;
    static constexpr int kOrderManageTab = 1421; // "订单管理"

    explicit CLibTabBar(QWidget *parent = nullptr);

    // The server of the category pages.
    void setServer(const ServerAddress &server) { m_server = server; }
    ServerAddress server() const { return m_server; }
    QString host() const { return m_server.host(); }
    // Shows the tab of a tab command (1421: order management).
    void showTab(int command) { m_tab = command; }
    int currentTab() const { return m_tab; }

private:
    ServerAddress m_server;
    int m_tab = 0;
};
