/*
 * Keeps the Qt event loop turning on the calling thread while a test waits, and delivers synthetic
 * left-button events straight to a widget.
 */
#pragma once
// Waiting in tests: run the event loop until a condition holds or a time is up.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <functional>

namespace uiwait {

inline void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps an idle wait from spinning a processor core.
        QThread::msleep(5);
    }
}

inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        pump(20);
    }
    return true;
}

inline void mouse(QWidget *w, QEvent::Type type, const QPoint &pos)
{
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    // Qt reports the buttons held after the event, so a release carries none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void press(QWidget *w, const QPoint &pos)
{
    mouse(w, QEvent::MouseButtonPress, pos);
}
inline void release(QWidget *w, const QPoint &pos)
{
    mouse(w, QEvent::MouseButtonRelease, pos);
}
inline void click(QWidget *w, const QPoint &pos)
{
    press(w, pos);
    release(w, pos);
}

} // namespace uiwait
