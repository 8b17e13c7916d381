#pragma once
// The library tab bar along the bottom. Its tabs and pages arrive with the resource libraries;
// for now it keeps the host and the tab it was asked to show.
#include <QString>
#include <QWidget>

class CLibTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1005;
    static constexpr int kOrderManageTab = 1421; // "订单管理"

    explicit CLibTabBar(QWidget *parent = nullptr);
    // The host of the category pages.
    void setHost(const QString &host, int port);
    QString host() const { return m_host; }
    void showTab(int command) { m_tab = command; }
    int currentTab() const { return m_tab; }

private:
    QString m_host;
    int m_port = 80;
    int m_tab = 0;
};
