#pragma once
// Waiting on the product page's browser in the main program's tests.
#include "browserview.h"
#include "uiwait.h"

#include <QWebEnginePage>
#include <functional>

namespace browserwait {

// Runs `start`, then waits until the browser has loaded a page whose path contains `pathPart`.
inline bool loadAndWait(BrowserView *view, const std::function<void()> &start, const QString &pathPart)
{
    bool done = false;
    const auto c = QObject::connect(view, &BrowserView::navigationCompleted, [&](const QUrl &url, bool ok) {
        if (ok && url.path().contains(pathPart))
            done = true;
    });
    start();
    const bool ok = uiwait::waitFor([&] { return done; });
    QObject::disconnect(c);
    return ok;
}

// A sync point with the page of `view`: the frame `frame` (a script expression, the page's own
// window unless named) sets a fragment of its own after the tasks it has queued up to now, and the
// view reports it. Once that report is here, the reports of every click and script the frame had
// before have come too, and what they started in this program has run. The fragment names no
// command. False when no report came.
inline bool settle(BrowserView *view, const QString &frame = QStringLiteral("window"))
{
    static int serial = 0;
    const QString mark = QStringLiteral("lvsettle%1").arg(++serial);
    bool seen = false;
    const auto c =
        QObject::connect(view, &BrowserView::navigationAboutToStart, [&](const QUrl &, const QString &address) {
            if (address.endsWith(u'#' + mark))
                seen = true;
        });
    // Twice through the frame's timers: after a click's own report, which waits for one.
    view->page()->runJavaScript(QStringLiteral("(function (w) { w.setTimeout(function () { w.setTimeout(function () {"
                                               " w.location.hash = '%1'; }, 0); }, 0); })(%2);")
                                    .arg(mark, frame));
    const bool ok = uiwait::waitFor([&] { return seen; });
    QObject::disconnect(c);
    QCoreApplication::sendPostedEvents();
    return ok;
}

// The text a script gives back.
inline QString jsString(QWebEnginePage *page, const QString &script)
{
    QString result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &v) {
        result = v.toString();
        done = true;
    });
    uiwait::waitFor([&] { return done; }, 10000);
    return result;
}

} // namespace browserwait
