#pragma once
// Asking a page of the browser in tests: a script's answer, waited for, and a wait until a script
// answers true. Templates over the page type, so that a test uses them without linking more.
#include "eventwait.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <memory>

namespace scriptwait {

// The script's answer, or an invalid QVariant when none came within `timeoutMs`.
template <class Page> QVariant answer(Page *page, const QString &script, int timeoutMs = 5000)
{
    // Shared with the callback, which may come after a time-out.
    struct Reply
    {
        QVariant value;
        bool done = false;
    };
    const auto reply = std::make_shared<Reply>();
    page->runJavaScript(script, [reply](const QVariant &v) {
        reply->value = v;
        reply->done = true;
    });
    uiwait::waitFor([&] { return reply->done; }, timeoutMs);
    return reply->value;
}

// Asks again after every answer until the script answers true; false after `timeoutMs`.
template <class Page> bool until(Page *page, const QString &script, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs)
        if (answer(page, script).toBool())
            return true;
    return false;
}

// The script that tells whether the page has loaded and holds the element `id`.
inline QString holds(const QString &id)
{
    return QStringLiteral("document.readyState == 'complete' && !!document.getElementById('%1')").arg(id);
}

// The centre of the element `id` of the loaded page in `to`'s coordinates (the browser widget
// `view` shows the page), waited for up to `timeoutMs`; a null point when it never came.
template <class View, class Widget>
QPoint elementCentre(View *view, const Widget *to, const QString &id, int timeoutMs = 20000)
{
    QPoint centre;
    const QString script =
        QStringLiteral("(function () { var e = document.getElementById('%1');"
                       " if (document.readyState != 'complete' || !e) return [];"
                       " var r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
            .arg(id);
    uiwait::waitFor(
        [&] {
            const QVariantList r = answer(view->page(), script).toList();
            if (r.size() == 4)
                centre = view->mapTo(
                    to, QPoint(int(r[0].toDouble() + r[2].toDouble() / 2), int(r[1].toDouble() + r[3].toDouble() / 2)));
            return !centre.isNull();
        },
        timeoutMs);
    return centre;
}

} // namespace scriptwait
