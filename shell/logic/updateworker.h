#pragma once
// The update check, and the housekeeping that runs the retention cleanup first, as a detached
// job: the cleanup and the shop's reply are waited for off the window thread, and what they
// bring comes back as signals on the thread that owns this object, finished() last. The main
// window reaches it only through these signals; should this object go first, nothing more is
// reported.
#include "detachedjobs.h"
#include "formpost.h"

#include <QObject>
#include <functional>

class UpdateWorker : public QObject
{
    Q_OBJECT
public:
    // `before` runs first on the job's thread (the retention cleanup of "delhdata").
    UpdateWorker(const FormPost &post, const QString &installedDate, std::function<void()> before = {},
                 QObject *parent = nullptr);

    // Starts the job once.
    void start();

signals:
    // Always, once the check is done: whether the shop replied with a date, the date, and
    // whether it is later than the installed one (and plain enough to hand to the updater).
    void checked(bool replied, const QString &date, bool newer);
    void serverDateRead(const QString &date);
    void updateFound(const QString &date);
    // The job has ended; nothing follows.
    void finished();

private:
    FormPost m_post;
    QString m_installedDate;
    std::function<void()> m_before;
    bool m_started = false;
    DetachedJobs m_jobs{this}; // last: its line is cut first when this object goes
};
