#pragma once
// Waiting in window tests: the event-loop waits of eventwait.h, and input helpers.
#include "eventwait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace uiwait {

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

// Paints every shown window now, so that a grab of the screen shows them as they are.
inline void paintShownWindows()
{
    QCoreApplication::sendPostedEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
}

} // namespace uiwait
