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
