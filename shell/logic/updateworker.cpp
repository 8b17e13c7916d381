#include "updateworker.h"

#include "updatecheck.h"

#include <QDebug>

UpdateWorker::UpdateWorker(const FormPost &post, const QString &installedDate, std::function<void()> before,
                           QObject *parent)
    : QThread(parent), m_post(post), m_installedDate(installedDate), m_before(std::move(before))
{
    setObjectName(QStringLiteral("UpdateWorker"));
}

void UpdateWorker::run()
{
    if (m_before)
        m_before();
    const UpdateCheck::Result r = UpdateCheck::check(m_post, m_installedDate);
    emit checked(r.replied, r.serverDate, r.newer);
    if (!r.replied) {
        qInfo().noquote() << "update check: no date from the server; installed data date" << m_installedDate;
        return;
    }
    qInfo().noquote() << "update check: installed data date" << m_installedDate << "server data date" << r.serverDate
                      << (r.newer ? "(newer)" : "(not newer)");
    emit serverDateRead(r.serverDate);
    if (r.newer)
        emit updateFound(r.serverDate);
}
