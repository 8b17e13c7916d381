#pragma once
// The outside site of the tests that only the shop's own pages may command a shop browser: a
// second devshop on another loopback port serves a page of links that clicks the one its parent
// names (through postMessage), and a page of the shop frames it. NavigationWatch records what a
// browser reports of the navigations about to start, and waits for its loads. Header only, for
// window tests (the logic support library links no widgets).
#include "browserview.h"
#include "devshop.h"
#include "eventwait.h"
#include "gbk.h"
#include "shopfiles.h"

#include <QSignalSpy>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace outsidesite {

// Where the outside site serves its page.
inline QString pagePath()
{
    return QStringLiteral("/evil.htm");
}

// Serves the outside site's page: `links` (HTML), and a script that clicks the element whose id
// the parent page posts.
inline bool serveClicker(const DevShop &outside, const QString &links)
{
    return shopfiles::serve(outside, pagePath(),
                            gbk::encode(QStringLiteral("<html><head><meta charset='gbk'></head><body>%1<script>"
                                                       "window.addEventListener('message', function (e) {"
                                                       "  document.getElementById(e.data).click(); });</script>"
                                                       "</body></html>")
                                            .arg(links)));
}

// Serves at the shop's `path` a page with the shop's own link `mineHref` (id "mine") and the outside
// site's page in a frame (id "ad").
inline bool serveFramingPage(const DevShop &shop, const QString &path, const QString &mineHref, const DevShop &outside)
{
    return shopfiles::serve(shop, path,
                            gbk::encode(QStringLiteral("<html><head><meta charset='gbk'></head><body>"
                                                       "<a id='mine' href='%1'>mine</a>"
                                                       "<iframe id='ad' src='%2'></iframe></body></html>")
                                            .arg(mineHref, outside.url(pagePath()))));
}

// The script by which the framing page has the framed outside page click its element `id`.
inline QString clickInFrame(const QString &id)
{
    return QStringLiteral("document.getElementById('ad').contentWindow.postMessage('%1', '*');").arg(id);
}

// The script that clicks the element `id` of the page at the top.
inline QString clickAtTop(const QString &id)
{
    return QStringLiteral("document.getElementById('%1').click();").arg(id);
}

class NavigationWatch
{
public:
    explicit NavigationWatch(BrowserView *browser) : m_browser(browser)
    {
        m_connection = QObject::connect(browser, &BrowserView::navigationAboutToStart,
                                        [this](const QUrl &, const QString &address) { reported.append(address); });
    }
    ~NavigationWatch() { QObject::disconnect(m_connection); }
    NavigationWatch(const NavigationWatch &) = delete;
    NavigationWatch &operator=(const NavigationWatch &) = delete;

    // Runs `start`, then waits for a load of `path` to complete.
    bool loadedAfter(const std::function<void()> &start, const QString &path, int timeoutMs = 20000)
    {
        QSignalSpy completed(m_browser, &BrowserView::navigationCompleted);
        start();
        return uiwait::waitFor(
            [&] {
                for (const QList<QVariant> &c : completed)
                    if (c[0].toUrl().path() == path)
                        return true;
                return false;
            },
            timeoutMs);
    }

    // Runs `script` in the page at the top, then waits for a navigation report that `matches`.
    bool reportedAfter(const QString &script, const std::function<bool(const QString &)> &matches,
                       int timeoutMs = 20000)
    {
        reported.clear();
        m_browser->page()->runJavaScript(script);
        return uiwait::waitFor([&] { return !reported.isEmpty() && matches(reported.last()); }, timeoutMs);
    }
    bool reportedAfter(const QString &script, const QString &tail, int timeoutMs = 20000)
    {
        return reportedAfter(
            script, [tail](const QString &address) { return address.endsWith(tail); }, timeoutMs);
    }

    QStringList reported; // the addresses reported since the last reportedAfter()

private:
    BrowserView *m_browser;
    QMetaObject::Connection m_connection;
};

} // namespace outsidesite
