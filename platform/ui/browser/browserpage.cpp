#include "browserpage.h"

BrowserPage::BrowserPage(QObject *parent) : QWebEnginePage(parent) {}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    emit documentNavigation(url, isMainFrame);
    return true; // navigations are never cancelled: command links point into the same page
}
