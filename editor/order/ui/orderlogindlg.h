#pragma once
// The login dialog of an order: the shop's login pages in an embedded browser. It opens the login
// address and watches every navigation: a "toorder" result closes it, with OK on success and with
// Cancel after the failure's message. Closing it without a result counts as not sent. The editor
// (caption "下单登录", browser 6038) and the main program's package login use it.
#include "loginaddress.h"
#include "loginresult.h"

#include <QDialog>

#include <optional>

class BrowserView;

class COrderLoginDlg : public QDialog
{
    Q_OBJECT
public:
    COrderLoginDlg(const ServerAddress &server, const LoginParams &params, QWidget *parent = nullptr);
    ~COrderLoginDlg() override;

    QString address() const { return m_address; }
    // The result seen, success or failure; nullopt while none was seen.
    std::optional<LoginResult> result() const { return m_result; }
    BrowserView *browser() const { return m_browser; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onNavigation(const QString &address);
    void onLoaded(const QString &address);
    void placeBrowser();

    QString m_address;
    BrowserView *m_browser = nullptr;
    std::optional<LoginResult> m_result;
    bool m_started = false;
};
