#include "cproductpagedlg.h"

#include "browserview.h"
#include "pickers.h"
#include "productpagelinks.h"
#include "prompter.h"

#include <QFileInfo>

CProductPageDlg::CProductPageDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CProductPageDlg"));
    if (parent)
        setWindowFlags(Qt::Widget); // a child filling the main window, not a window of its own
    m_browser = new BrowserView(this);
    // Commands come only from the shop's own pages; elsewhere a command link is a plain link.
    connect(m_browser, &BrowserView::navigationAboutToStart, this,
            [this](const QUrl &url, const QString &address, const QUrl &frame, const QUrl &top) {
                if (PageCommand::takenFrom(url, frame, top, m_server.host(), m_server.port()))
                    onBeforeNavigate(address);
            });
}

CProductPageDlg::~CProductPageDlg() = default;

void CProductPageDlg::setArea(int width, int height)
{
    // The 30 pixels of the title strip are subtracted again in loadMainPage, so both places must
    // change together: a height of 768 gives a page at y 30 that is 738 high.
    m_top = 30;
    m_width = width;
    m_height = height;
}

void CProductPageDlg::setAboutTexts(const QString &title, const QString &version)
{
    m_aboutTitle = title;
    m_aboutVersion = version;
}

QString CProductPageDlg::mainPageUrl() const
{
    return ProductPageLinks::mainProductPage(m_server);
}

void CProductPageDlg::loadMainPage()
{
    // The browser sticks out by its border and its vertical scroll bar, which stay out of view.
    setGeometry(0, m_top, m_width, m_height - 30);
    // With a width of 1280 the browser spans x -2 to 1298, and the dialog's right edge cuts off
    // the last 18 pixels.
    m_browser->setGeometry(-2, -2, m_width + 20, m_height - 30);
    Navigate(mainPageUrl());
}

void CProductPageDlg::Navigate(const QString &url)
{
    m_browser->Navigate(url);
}

void CProductPageDlg::onBeforeNavigate(const QString &address)
{
    const QString command = PageCommand::commandOf(address);
    // No word in the table is the beginning of another, so at most one command runs per address;
    // an ordinary page address gives an empty list.
    for (PageCommand::Kind kind : PageCommand::match(command))
        run(kind, command);
}

void CProductPageDlg::run(PageCommand::Kind kind, const QString &command)
{
    switch (kind) {
    case PageCommand::OpenFrame:
        emit openProductRequested(PageCommand::parseOpenFrame(command));
        break;
    case PageCommand::LocalOrder:
        emit localOrderRequested();
        break;
    case PageCommand::About:
        showAboutBox();
        break;
    case PageCommand::DelHData:
        emit housekeepingRequested();
        break;
    case PageCommand::SelfUpFile:
        emit selfUpFileRequested(PageCommand::selfUpFileProductList(command));
        break;
    case PageCommand::UploadSelfFile:
        chooseSelfFile();
        break;
    case PageCommand::SystemSet:
        emit settingsRequested();
        break;
    }
}

void CProductPageDlg::chooseSelfFile()
{
    const QStringList files = pickers().openFiles(ProductPageLinks::fileDialogCaption(), QString(),
                                                  ProductPageLinks::fileDialogFilter(), false);
    if (files.isEmpty())
        return;
    const QString path = files.first();
    const QFileInfo info(path);
    if (!info.isFile())
        return; // the chooser only gives existing files; one that vanished meanwhile is no package
    m_packagePath = path;
    if (ProductPageLinks::packageTooLarge(info.size())) {
        prompter().inform(QStringLiteral("提示!"), ProductPageLinks::tooLargeMessage());
        return;
    }
    // The page needs the package's name to show; the folders it lies in are the customer's own
    // business (the path itself stays here, for the upload).
    Navigate(ProductPageLinks::packageChoicePage(m_server, info.fileName()));
}

void CProductPageDlg::showAboutBox()
{
    const QString version = m_aboutVersion.isEmpty() ? QStringLiteral("Kovel--Lumivane数码影印系统") : m_aboutVersion;
    prompter().inform(QStringLiteral("关于Lumivane"),
                      version + QStringLiteral("\n版权所有 (C) Kovel Lumivane，保留所有权利。"));
}
