#include "browserview.h"

#include "browserpage.h"
#include "navigationbridge.h"
#include "processinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {
// Runs in the application world from document creation on, so the shop's own scripts cannot see
// or disturb it. Links into the same document are reported at capture time (before any page
// handler); the hashchange that such a click causes is not reported a second time.
const char kNavigationScript[] = R"JS(
(function () {
    if (window.__lvNavigationHooked)
        return;
    window.__lvNavigationHooked = true;
    var bridge = null;
    var pending = [];
    var clicked = null;
    function send(href) {
        if (bridge)
            bridge.navigate(href);
        else
            pending.push(href);
    }
    function withoutFragment(u) {
        var i = u.indexOf('#');
        return i < 0 ? u : u.substring(0, i);
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.lvNavigation;
        var queued = pending;
        pending = [];
        for (var i = 0; i < queued.length; ++i)
            bridge.navigate(queued[i]);
    });
    window.addEventListener('click', function (ev) {
        if (ev.button !== 0)
            return;
        var path = ev.composedPath ? ev.composedPath() : [ev.target];
        var link = null;
        for (var i = 0; i < path.length; ++i) {
            var n = path[i];
            if (n && (n.localName === 'a' || n.localName === 'area') && n.hasAttribute('href')) {
                link = n;
                break;
            }
        }
        if (!link || typeof link.href !== 'string')
            return;
        var href = link.href;
        // Loads of another document are reported by the browser itself.
        if (href.indexOf('#') < 0 || withoutFragment(href) !== withoutFragment(location.href))
            return;
        clicked = href;
        send(href);
    }, true);
    window.addEventListener('hashchange', function (ev) {
        var href = ev.newURL || location.href;
        var wasClicked = clicked !== null && clicked === href;
        clicked = null;
        if (!wasClicked)
            send(href);
    });
})();
)JS";
} // namespace

BrowserView::BrowserView(QWidget *parent) : QWebEngineView(parent)
{
    m_page = new BrowserPage(this);
    m_channel = new QWebChannel(m_page);
    m_bridge = new NavigationBridge(m_channel);
    m_channel->registerObject(QStringLiteral("lvNavigation"), m_bridge);
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("lvNavigation"));
    script.setSourceCode(pageScriptSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);

    setPage(m_page);

    // Command links live in the main page; loads inside frames (often about:blank) are not announced.
    connect(m_page, &BrowserPage::documentNavigation, this, [this](const QUrl &url, bool isMainFrame) {
        if (isMainFrame)
            announce(url);
    });
    connect(m_bridge, &NavigationBridge::navigationRequested, this,
            [this](const QString &href) { announce(QUrl(href, QUrl::TolerantMode)); });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) { emit navigationCompleted(url(), ok); });
}

BrowserView::~BrowserView() = default;

void BrowserView::Navigate(const QString &url)
{
    Navigate(QUrl(url, QUrl::TolerantMode));
}

void BrowserView::Navigate(const QUrl &url)
{
    load(url);
}

QString BrowserView::addressText(const QUrl &url)
{
    // Only the fragment carries commands; the rest keeps the usual form.
    if (!url.hasFragment())
        return url.toString();
    return url.toString(QUrl::RemoveFragment) + u'#' + url.fragment(QUrl::FullyDecoded);
}

void BrowserView::prepareProcess()
{
    if (processinfo::runsAsAdministrator() && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void BrowserView::announce(const QUrl &url)
{
    emit navigationAboutToStart(url, addressText(url));
}

QString BrowserView::pageScriptSource()
{
    QString source;
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (channelJs.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelJs.readAll());
    source += QString::fromUtf8(kNavigationScript);
    return source;
}
