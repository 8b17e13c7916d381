#include "caddproductdlg.h"

#include "browserview.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>

CAddProductDlg::CAddProductDlg(const ServerAddress &server, QWidget *parent) : QDialog(parent), m_server(server)
{
    setWindowTitle(QStringLiteral("选择要定制的产品套版"));
    const QScreen *s = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->geometry() : QRect(0, 0, kWidth, kHeight);
    setGeometry(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2, kWidth, kHeight);

    m_browser = new BrowserView(this);
    m_browser->setObjectName(QStringLiteral("6031"));
    m_browser->setGeometry(-2, -2, 1020, 740);
    // Escape closes the dialog as every other one, also while the page has the keyboard.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    // Product links count only on the shop's own pages, as the product page takes its commands.
    connect(m_browser, &BrowserView::navigationAboutToStart, this,
            [this](const QUrl &url, const QString &address, const QUrl &frame, const QUrl &top) {
                if (PageCommand::takenFrom(url, frame, top, m_server.host(), m_server.port()))
                    followLink(address);
            });
    if (server.isValid())
        m_browser->Navigate(server.url(QString::fromLatin1(kPagePath)));
}

CAddProductDlg::~CAddProductDlg() = default;

void CAddProductDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_taken = false; // shown again: the next product link counts
}

void CAddProductDlg::followLink(const QString &address)
{
    if (m_taken)
        return;
    const QString command = PageCommand::commandOf(address);
    if (!command.startsWith(QLatin1String("openframe")))
        return;
    m_taken = true;
    m_link = PageCommand::parseOpenFrame(command, false);
    accept();
}
