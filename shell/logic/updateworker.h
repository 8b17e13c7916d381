#pragma once
// The update check's worker thread, and the housekeeping thread that runs the retention cleanup
// first. It reaches the main window only through its two signals: the server's date (queued),
// and the news of newer data, which the window connects with a blocking connection so that the
// thread waits while the customer is asked.
#include "formpost.h"

#include <QThread>
#include <functional>

class UpdateWorker : public QThread
{
    Q_OBJECT
public:
    // `before` runs first on the thread (the retention cleanup of "delhdata").
    UpdateWorker(const FormPost &post, const QString &installedDate, std::function<void()> before = {},
                 QObject *parent = nullptr);

signals:
    void serverDateRead(const QString &date);
    // Always, once the check is done: whether the shop replied with a date, the date, and
    // whether it is later than the installed one (and plain enough to hand to the updater).
    void checked(bool replied, const QString &date, bool newer);
    void updateFound(const QString &date);

protected:
    void run() override;

private:
    FormPost m_post;
    QString m_installedDate;
    std::function<void()> m_before;
};
