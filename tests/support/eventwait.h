#pragma once
// Waiting in tests: run the event loop until a condition holds or a time is up. Qt Core only, so
// that the tests of logic modules use it as the window tests do (uiwait.h adds input helpers).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace uiwait {

// Runs the event loop until `done` holds (true) or `timeoutMs` has passed (false). The loop
// sleeps until an event comes; a timer of its own wakes it every few milliseconds to look at a
// condition that no event of this thread announces (a worker's flag, a file).
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    QTimer look;
    look.start(5);
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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
    // What the last timers posted before the loop ended arrives too.
    QCoreApplication::sendPostedEvents();
}

} // namespace uiwait
