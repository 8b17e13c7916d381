#include "orderlogindlg.h"

#include "browserview.h"
#include "prompter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

QRect screenArea(const QWidget *w)
{
    const QScreen *s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QRect centred(const QRect &area, int width, int height)
{
    return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height);
}

} // namespace

COrderLoginDlg::COrderLoginDlg(const ServerAddress &server, const LoginParams &params, QWidget *parent,
                               const QString &browserName)
    : QDialog(parent), m_address(LoginAddress::address(server, params))
{
    setWindowTitle(QStringLiteral("下单登录"));
    setGeometry(centred(screenArea(parent), kWidth, kHeight));
    m_browser = new BrowserView(this);
    m_browser->setObjectName(browserName);
    placeBrowser();
    connect(m_browser, &BrowserView::navigationAboutToStart, this,
            [this](const QUrl &, const QString &address) { onNavigation(address); });
    connect(m_browser, &BrowserView::navigationCompleted, this,
            [this](const QUrl &url, bool) { onLoaded(url.toString()); });
    // Loading starts before the dialog is first shown: a browser that first loads while its
    // dialog is on show has the dialog's window made anew under X11, and the new window is no
    // longer modal, so the editor behind it would take clicks during the login.
    m_browser->Navigate(m_address);
}

COrderLoginDlg::~COrderLoginDlg() = default;

void COrderLoginDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeBrowser();
}

void COrderLoginDlg::placeBrowser()
{
    if (m_sendOrderLayout)
        m_browser->setGeometry(-2, -2, 820, kSendOrderHeight);
    else
        m_browser->setGeometry(-2, -2, width() + 20, height());
}

void COrderLoginDlg::onNavigation(const QString &address)
{
    if (m_result)
        return; // the first result decides; the page may navigate on
    std::optional<LoginResult> r = LoginResult::parse(address);
    if (!r)
        return;
    m_result = std::move(r);
    // Closed on the next turn of the event loop: the report comes from inside the browser's
    // callback, which a message box's loop must not run in.
    m_finishing = true;
    QTimer::singleShot(0, this, &COrderLoginDlg::finish);
}

void COrderLoginDlg::finish()
{
    if (!m_finishing || !m_result)
        return;
    m_finishing = false;
    if (m_result->succeeded()) {
        accept();
        return;
    }
    prompter().inform(this, QStringLiteral("提示!"), m_result->failureMessage());
    reject();
}

void COrderLoginDlg::onLoaded(const QString &address)
{
    if (m_sendOrderLayout || !address.contains(QLatin1String("sendorder.asp")))
        return;
    m_sendOrderLayout = true;
    setGeometry(centred(screenArea(this), kSendOrderWidth, kSendOrderHeight));
    placeBrowser();
}
