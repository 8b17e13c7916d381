#pragma once
// The page behind a BrowserView: announces every document load before it starts (it is always
// allowed to go on).
#include <QUrl>
#include <QWebEnginePage>

class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit BrowserPage(QObject *parent = nullptr);

signals:
    void documentNavigation(const QUrl &url, bool isMainFrame);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};
