#include "browserview.h"

#include "browserpage.h"
#include "navigationbridge.h"
#include "processinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {
// Runs in the application world of every frame from document creation on, so the shop's own
// scripts cannot see or disturb it.
//
// Clicks on links into the same document are seen at capture time, but reported only once the
// page's own handlers had their say: a click the page cancels (return false, preventDefault, a
// confirm() answered no) navigates nowhere and runs no command. The outcome is known either at the
// hashchange the click causes or, for a link to the fragment already shown (which causes none),
// when the click's task is over. Each report is made once.
//
// Only the top frame has the web channel; a frame hands its reports to the top frame, marked
// with this view's token so that no other message is taken for one.
const char kNavigationScript[] = R"JS(
(function () {
    if (window.__lvNavigationHooked)
        return;
    window.__lvNavigationHooked = true;
    var token = '%1';
    var isTop = window === window.top;
    var bridge = null;
    var pending = [];
    function deliver(href, origin) {
        var report = [href, origin, location.origin];
        if (bridge)
            bridge.navigate(report[0], report[1], report[2]);
        else
            pending.push(report);
    }
    function send(href) {
        if (isTop)
            deliver(href, location.origin);
        else
            window.top.postMessage({ lvNavigation: token, href: href }, '*');
    }
    if (isTop) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.lvNavigation;
            var queued = pending;
            pending = [];
            for (var i = 0; i < queued.length; ++i)
                bridge.navigate(queued[i][0], queued[i][1], queued[i][2]);
        });
        window.addEventListener('message', function (ev) {
            var d = ev.data;
            if (!d || typeof d !== 'object' || d.lvNavigation !== token || typeof d.href !== 'string')
                return;
            ev.stopImmediatePropagation();
            // The sender's origin as the browser gives it, not as the frame might claim it.
            deliver(d.href, ev.origin);
        }, true);
    }
    function withoutFragment(u) {
        var i = u.indexOf('#');
        return i < 0 ? u : u.substring(0, i);
    }
    // Whether a link opens in this frame (no target, or a target naming this frame).
    function opensHere(link) {
        var target = link.getAttribute('target');
        if (target === null) {
            var base = document.querySelector('base[target]');
            target = base ? base.getAttribute('target') : '';
        }
        var t = target.toLowerCase();
        return t === '' || t === '_self' || (t === '_top' && isTop) || (t === '_parent' && window.parent === window) ||
            target === window.name;
    }
    var waiting = [];   // clicks on fragment links whose outcome is not known yet
    var reported = null; // a click reported before its hashchange came
    function settle(click) {
        var i = waiting.indexOf(click);
        if (i < 0)
            return; // its hashchange came first
        waiting.splice(i, 1);
        if (click.ev.defaultPrevented)
            return;
        reported = click.href;
        send(click.href);
    }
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
        // Loads of another document are reported by the browser itself; so is a fragment link
        // opened in another frame (by that frame's hashchange).
        if (href.indexOf('#') < 0 || withoutFragment(href) !== withoutFragment(location.href) || !opensHere(link))
            return;
        var click = { ev: ev, href: href };
        waiting.push(click);
        setTimeout(function () { settle(click); }, 0);
    }, true);
    window.addEventListener('hashchange', function (ev) {
        var href = ev.newURL || location.href;
        for (var i = 0; i < waiting.length; ++i) {
            if (waiting[i].href === href) {
                waiting.splice(i, 1);
                reported = null;
                send(href);
                return;
            }
        }
        var wasReported = reported !== null && reported === href;
        reported = null;
        if (!wasReported)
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
    // Frames mark their reports with a token only this view's script knows.
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16) +
                          QString::number(QRandomGenerator::system()->generate64(), 16);
    script.setSourceCode(pageScriptSource(token));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    m_page->scripts().insert(script);

    setPage(m_page);

    // Command links may sit in any frame: the loads of frames are announced like the page's own.
    // Where a load comes from: the program's own loads from nowhere; another load of the top frame
    // from the document it leaves. Which frame started a frame's load is not known (an outside
    // frame may load a page of any site into itself): its origin is reported as unknown.
    connect(m_page, &BrowserPage::documentNavigation, this,
            [this](const QUrl &url, bool isMainFrame, QWebEnginePage::NavigationType type) {
                if (isMainFrame && m_errorPageLoading && url.scheme() == u"data")
                    return; // our own error page
                const QUrl current = m_page->url();
                if (isMainFrame && type == QWebEnginePage::NavigationTypeTyped)
                    announce(url, QUrl(), QUrl());
                else if (isMainFrame)
                    announce(url, current, current);
                else
                    announce(url, QUrl(QStringLiteral("about:unknown")), current);
            });
    connect(m_bridge, &NavigationBridge::navigationRequested, this,
            [this](const QString &href, const QString &frameOrigin, const QString &topOrigin) {
                announce(QUrl(href, QUrl::TolerantMode), QUrl(frameOrigin), QUrl(topOrigin));
            });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Our own error page is no page of the site: its load is not reported.
        if (ok && m_errorPageLoading) {
            m_errorPageLoading = false;
            return;
        }
        emit navigationCompleted(url(), ok);
    });

    // A page that fails to load gets a page of ours in Chinese instead of the browser's English one.
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        const QString scheme = info.url().scheme();
        if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || (scheme != u"http" && scheme != u"https"))
            return;
        const QString html = errorPageHtml(
            info.url(), info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? info.errorCode() : 0);
        // Not from inside the browser's own notification.
        QMetaObject::invokeMethod(
            this,
            [this, html] {
                m_errorPageLoading = true;
                m_page->setHtml(html);
            },
            Qt::QueuedConnection);
    });
}

QString BrowserView::errorPageHtml(const QUrl &url, int httpStatus)
{
    const QString what = httpStatus > 0
                             ? QStringLiteral("商店的服务器暂时不能提供这个网页(错误代码%1)。").arg(httpStatus)
                             : QStringLiteral("无法连接到商店的服务器。");
    QUrl again = url;
    again.setFragment(QString()); // a command of the failed address is not run again
    const QString address = again.toString(QUrl::FullyEncoded).toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'><title>网页打不开</title></head>"
                          "<body style=\"font-family:'WenQuanYi Micro Hei',sans-serif;margin:40px;color:#333\">"
                          "<h2 id='lvError'>网页暂时打不开</h2>"
                          "<p id='lvWhat'>%1</p>"
                          "<p id='lvTodo'>请检查本机的网络是否连通,稍等片刻后点击下面的“重新打开”再试;"
                          "如果一直打不开,请与服务商联系。</p>"
                          "<p><a id='lvAgain' href=\"%2\">重新打开</a></p></body></html>")
        .arg(what.toHtmlEscaped(), address);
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

void BrowserView::announce(const QUrl &url, const QUrl &frame, const QUrl &top)
{
    emit navigationAboutToStart(url, addressText(url), frame, top);
}

QString BrowserView::pageScriptSource(const QString &token)
{
    QString source;
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (channelJs.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelJs.readAll());
    source += QString::fromUtf8(kNavigationScript).arg(token);
    return source;
}
