#pragma once
// The page behind a BrowserView: announces every document load, in the page itself and in its
// frames, before it starts (it is always allowed to go on). The page's alert() and confirm() ask
// the user through the prompter, like every other question of the program.
#include <QUrl>
#include <QWebEnginePage>

class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit BrowserPage(QObject *parent = nullptr);

    // Caption of the boxes that show a page's alert() and confirm().
    static QString dialogCaption() { return QStringLiteral("来自网页的消息"); }

signals:
    void documentNavigation(const QUrl &url, bool isMainFrame, QWebEnginePage::NavigationType type);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
};
