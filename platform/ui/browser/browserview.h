#pragma once
// The embedded browser. It announces "a navigation is about to start" once per navigation, with
// the address about to be loaded, whatever started it:
//  - a click on a link into the same document (the browser itself stays silent about those, and
//    about a second click on the same fragment link) is reported by a script in the page, once the
//    page's own handlers let it go on;
//  - a document load is reported by the page before it starts;
//  - a fragment set by the page's script is reported by the page's hashchange event.
// All three hold for the frames and iframes of a page as for the page itself.
// Navigations are never cancelled. Each report says where it comes from, so that a page can take
// commands only from the sites it trusts.
#include <QString>
#include <QUrl>
#include <QWebEngineView>

class BrowserPage;
class NavigationBridge;
class QWebChannel;

class BrowserView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit BrowserView(QWidget *parent = nullptr);
    ~BrowserView() override;

    // A plain navigate: no headers, no post data, no target frame.
    void Navigate(const QString &url);
    void Navigate(const QUrl &url);

    // The address as text with its fragment fully decoded, so that command links keep their '|'
    // and their Chinese text ("http://host/p.asp#openframe|P01|相册|").
    static QString addressText(const QUrl &url);

    // The page shown instead of one that failed to load (no connection, or the HTTP status when
    // `httpStatus` is above 0): what is wrong and what to do, in Chinese, with a link that tries
    // the address again.
    static QString errorPageHtml(const QUrl &url, int httpStatus);

    // Call before the QApplication is created: the browser's sandbox refuses to run as root.
    static void prepareProcess();

signals:
    // `address` is addressText(url). `frame` is where the navigation starts: the origin of the
    // frame whose link or script started it (as the browser vouches for it); for a load of the top
    // frame the document it leaves; for a load of another frame "about:unknown" (which frame
    // started it is not known). `top` is the top frame's. Both are empty for a load the program
    // started itself (Navigate).
    void navigationAboutToStart(const QUrl &url, const QString &address, const QUrl &frame, const QUrl &top);
    // A document finished loading (successfully or not).
    void navigationCompleted(const QUrl &url, bool ok);

private:
    void announce(const QUrl &url, const QUrl &frame, const QUrl &top);
    static QString pageScriptSource(const QString &token);

    BrowserPage *m_page = nullptr;
    QWebChannel *m_channel = nullptr;
    NavigationBridge *m_bridge = nullptr;
    bool m_errorPageLoading = false;
};
