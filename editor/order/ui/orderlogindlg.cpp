#include "orderlogindlg.h"

#include "browserview.h"
#include "pagecommand.h"
#include "prompter.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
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
    : QDialog(parent), m_address(LoginAddress::address(server, params)), m_server(server)
{
    setWindowTitle(QStringLiteral("下单登录"));
    setGeometry(centred(screenArea(parent), kWidth, kHeight));
    m_browser = new BrowserView(this);
    m_browser->setObjectName(browserName);
    m_wait = new QLabel(QStringLiteral("正在提交,请稍候......"), this);
    m_wait->setObjectName(QStringLiteral("loginwait"));
    m_wait->setAlignment(Qt::AlignCenter);
    m_wait->setStyleSheet(QStringLiteral("QLabel { background: rgba(255, 255, 255, 215); color: #203040;"
                                         " font-size: 18px; font-weight: bold; }"));
    m_wait->hide();
    placeBrowser();
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    connect(m_browser, &BrowserView::navigationAboutToStart, this,
            [this](const QUrl &url, const QString &address, const QUrl &frame, const QUrl &top) {
                onNavigation(address, PageCommand::takenFrom(url, frame, top, m_server.host(), m_server.port()));
            });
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
    m_wait->setGeometry(rect());
}

void COrderLoginDlg::setWaiting(bool waiting)
{
    m_waiting = waiting;
    // The overlay takes the clicks (they go to the dialog, not to the page below it); the
    // disabled browser takes no keys.
    m_browser->setEnabled(!waiting);
    m_wait->setVisible(waiting);
    if (waiting)
        m_wait->raise();
}

void COrderLoginDlg::reject()
{
    if (m_waiting && !m_result &&
        !prompter().askYesNo(QStringLiteral("提示!"),
                             QStringLiteral("订单正在提交,请等待网站的答复;现在关闭将无法得知下单结果,确定要关闭吗?"),
                             Prompter::No))
        return;
    QDialog::reject();
}

void COrderLoginDlg::onNavigation(const QString &address, bool fromShop)
{
    if (m_result)
        return; // the first result decides; the page may navigate on
    // Only the shop's own pages report the order's result: an outside site, at the top or in a
    // frame, cannot close the dialog with a made-up one.
    std::optional<LoginResult> r = fromShop ? LoginResult::parse(address) : std::nullopt;
    if (!r) {
        // Another document of the shop (the login form sent, the confirmation asked for): the
        // dialog waits for it. Links within the page on show, and those of an outside site or
        // frame, do not wait.
        const QUrl target(address);
        if (fromShop && m_firstLoaded &&
            target.adjusted(QUrl::RemoveFragment) != m_browser->url().adjusted(QUrl::RemoveFragment))
            setWaiting(true);
        return;
    }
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
    prompter().inform(QStringLiteral("提示!"), m_result->failureMessage());
    reject();
}

void COrderLoginDlg::onLoaded(const QString &address)
{
    m_firstLoaded = true;
    setWaiting(false);
    if (m_sendOrderLayout || !address.contains(QLatin1String("sendorder.asp")))
        return;
    m_sendOrderLayout = true;
    setGeometry(centred(screenArea(this), kSendOrderWidth, kSendOrderHeight));
    placeBrowser();
}
