#include "dialogparent.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {

// The order in which widgets were named, kept on the widgets and the application object rather
// than in a variable of this library: every shared library that links it has its own copy.
constexpr char kOrder[] = "customerWindowOrder";
constexpr char kLastOrder[] = "lastCustomerWindowOrder";

bool onShow(const QWidget *w)
{
    return w && w->isVisible() && !w->window()->isMinimized();
}

} // namespace

namespace dialogparent {

QWidget *current()
{
    if (QWidget *modal = QApplication::activeModalWidget(); onShow(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); onShow(active))
        return active->window();
    QWidget *latest = nullptr;
    qulonglong latestOrder = 0;
    for (QWidget *w : QApplication::allWidgets()) {
        const QVariant order = w->property(kOrder);
        if (order.isValid() && order.toULongLong() > latestOrder && onShow(w)) {
            latest = w;
            latestOrder = order.toULongLong();
        }
    }
    if (latest)
        return latest->window();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (onShow(w) && w->windowType() == Qt::Window)
            return w;
    }
    return nullptr;
}

void addCustomerWindow(QWidget *window)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!window || !app)
        return;
    const qulonglong order = app->property(kLastOrder).toULongLong() + 1;
    app->setProperty(kLastOrder, order);
    window->setProperty(kOrder, order);
}

} // namespace dialogparent
