#pragma once
// For tests of windows: acts on the first modal dialog of type T that comes up while the caller
// waits in exec(), as a customer would. Header only, so that the logic support library does not
// need QtWidgets.
#include <QApplication>
#include <QTimer>
#include <functional>

template <class T> class OnModal
{
public:
    explicit OnModal(std::function<void(T *)> act) : OnModal(nullptr, std::move(act)) {}
    // Only a dialog of the class named so (a class its library keeps to itself: the window is
    // what the customer sees).
    OnModal(const char *className, std::function<void(T *)> act) : m_class(className), m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
            if (dlg && (m_class.isEmpty() || m_class == dlg->metaObject()->className())) {
                m_timer.stop();
                ++m_seen;
                m_act(dlg);
            }
        });
        m_timer.start(10);
    }
    int seen() const { return m_seen; }

private:
    QByteArray m_class;
    QTimer m_timer;
    std::function<void(T *)> m_act;
    int m_seen = 0;
};
