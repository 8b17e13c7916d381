#pragma once
// Waiting in tests: run the event loop until a condition holds or a time is up. Qt Core only, so
// that the tests of logic modules use it as the window tests do (uiwait.h adds input helpers).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>

namespace uiwait {

inline void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        pump(20);
    }
    return true;
}

// Runs the event loop until a timer of `ms` started now has fired. Timers of one thread fire in
// the order they fall due, so every timer due before that (a coarse one no later than 5 % after
// its time) has fired by then, and what it sent within the thread has arrived: the sync point of
// a check that a delay passed without its event. Give `ms` a margin over the delay.
inline void passTimersDueWithin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace uiwait
