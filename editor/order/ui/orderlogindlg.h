#pragma once
// The login dialog of an order: the shop's login pages in an embedded browser. It starts loading
// the login address as it is made and watches every navigation: a "toorder" result closes it,
// with OK on success and with Cancel after the failure's message. Only a result from the shop's
// own pages counts (a navigation to the shop that starts in a shop page under a shop page at the
// top); one from an outside site or frame is a plain link. Closing it without a result counts as
// not sent. The editor (caption "下单登录", browser 6038) and the main program's package login
// use it.
//
// The browser lies at (-2, -2), 20 pixels wider than the dialog, so that no frame or scroll bar
// of the page shows at its edges. Once the shop's confirmation page ("sendorder.asp") has loaded
// the dialog takes 750 x 600 in the middle of the screen and the browser 820 x 600.
//
// A page that the customer sends on (the login form, the confirmation) may take the shop a while.
// Until the next page has loaded the dialog shows that it waits ("loginwait") over a browser that
// takes no input, so that an impatient second click cannot send the order again. Escape closes
// the dialog as it closes every other one.
#include "loginaddress.h"
#include "loginresult.h"

#include <QDialog>

#include <optional>

class BrowserView;
class QLabel;

class COrderLoginDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 380;
    static constexpr int kSendOrderWidth = 750;
    static constexpr int kSendOrderHeight = 600;

    // The browser's object name tells the editor's dialog (6038) from the package login's (1005).
    COrderLoginDlg(const ServerAddress &server, const LoginParams &params, QWidget *parent = nullptr,
                   const QString &browserName = QStringLiteral("6038"));
    ~COrderLoginDlg() override;

    QString address() const { return m_address; }
    // The result seen, success or failure; nullopt while none was seen.
    const std::optional<LoginResult> &result() const { return m_result; }
    BrowserView *browser() const { return m_browser; }
    // A page is on its way from the shop; the browser takes no input meanwhile.
    bool waiting() const { return m_waiting; }

    // Closing while the shop's answer is on its way asks first: the order may be sent already,
    // and the dialog would not learn how it went.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onNavigation(const QString &address, bool fromShop);
    void onLoaded(const QString &address);
    void finish();
    void placeBrowser();
    void setWaiting(bool waiting);

    QString m_address;
    ServerAddress m_server;
    BrowserView *m_browser = nullptr;
    std::optional<LoginResult> m_result;
    bool m_sendOrderLayout = false; // the confirmation page's size has been taken
    bool m_finishing = false;       // a result was seen; the dialog closes on the next turn
    bool m_waiting = false;
    bool m_firstLoaded = false; // the login page has loaded once
    QLabel *m_wait = nullptr;
};
