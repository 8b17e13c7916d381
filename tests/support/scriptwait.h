#pragma once
// Asking a page of the browser in tests: a script's answer, waited for, and a wait until a script
// answers true. Templates over the page type, so that a test uses them without linking more.
#include "eventwait.h"

#include <QElapsedTimer>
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

} // namespace scriptwait
