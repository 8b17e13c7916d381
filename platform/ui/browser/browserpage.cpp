#include "browserpage.h"

#include "prompter.h"

#include <QWidget>

BrowserPage::BrowserPage(QObject *parent) : QWebEnginePage(parent) {}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    emit documentNavigation(url, isMainFrame, type);
    return true; // navigations are never cancelled: command links point into the same page
}

void BrowserPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    Q_UNUSED(securityOrigin);
    prompter().inform(dialogCaption(), msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    Q_UNUSED(securityOrigin);
    return prompter().ask(dialogCaption(), msg, Prompter::OkCancel, Prompter::Ok) == Prompter::Ok;
}
