#include "updateworker.h"

#include "updatecheck.h"

#include <QDebug>
#include <QPointer>

UpdateWorker::UpdateWorker(const FormPost &post, const QString &installedDate, std::function<void()> before,
                           QObject *parent)
    : QObject(parent), m_post(post), m_installedDate(installedDate), m_before(std::move(before))
{
    setObjectName(QStringLiteral("UpdateWorker"));
}

void UpdateWorker::start()
{
    if (m_started)
        return;
    m_started = true;
    m_jobs.start([this, post = m_post, installed = m_installedDate, before = m_before](auto report) {
        if (before)
            before();
        const UpdateCheck::Result r = UpdateCheck::check(post, installed);
        if (!r.replied)
            qInfo().noquote() << "update check: no date from the server; installed data date" << installed;
        else
            qInfo().noquote() << "update check: installed data date" << installed << "server data date" << r.serverDate
                              << (r.newer ? "(newer)" : "(not newer)");
        report([this, r] {
            // A receiver may ask the customer, and this object may go meanwhile.
            const QPointer<UpdateWorker> self(this);
            emit checked(r.replied, r.serverDate, r.newer);
            if (self && r.replied) {
                emit serverDateRead(r.serverDate);
                if (self && r.newer)
                    emit updateFound(r.serverDate);
            }
            if (self)
                emit finished();
        });
    });
}
