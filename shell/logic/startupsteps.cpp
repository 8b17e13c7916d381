#include "startupsteps.h"

#include "diskspace.h"
#include "prompter.h"

#include <QDebug>

namespace startupsteps {

using Outcome = StartupSequence::Outcome;

StartupSequence::Action screen(const QSize &screenSize)
{
    return [screenSize](const StartupSequence::Reply &reply) {
        if (StartupChecks::screenLargeEnough(screenSize)) {
            reply(Outcome::Next);
            return;
        }
        prompter().inform(QStringLiteral("提示"), StartupChecks::screenMessage());
        reply(Outcome::Stop);
    };
}

StartupSequence::Action date(const QDate &today)
{
    return [today](const StartupSequence::Reply &reply) {
        const QString warning = StartupChecks::dateWarning(today);
        if (!warning.isEmpty())
            prompter().inform(QStringLiteral("特别提示!"), warning);
        reply(Outcome::Next);
    };
}

StartupSequence::Action lock(StartupChecks *checks, const QString &lockPath)
{
    return [checks, lockPath](const StartupSequence::Reply &reply) {
        if (checks->lockInstance(lockPath)) {
            reply(Outcome::Next);
            return;
        }
        // Silently for the customer: the running copy is not disturbed. The log says where.
        qInfo().noquote() << "another copy of Atrium holds the lock" << lockPath;
        reply(Outcome::Stop);
    };
}

StartupSequence::Action diskSpace(std::function<QString()> dataDir)
{
    return [dataDir = std::move(dataDir)](const StartupSequence::Reply &reply) {
        const QString text = DiskSpace::warning(dataDir());
        if (!text.isEmpty())
            prompter().inform(QStringLiteral("特别提示!"), text);
        reply(Outcome::Next);
    };
}

} // namespace startupsteps

UpdateOffer::UpdateOffer(int waitMs, QObject *parent) : QObject(parent), m_waitMs(waitMs)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (!m_waiting)
            return;
        qInfo().noquote() << "update check: no answer from the shop in time; asked at the next start";
        const StartupSequence::Reply reply = std::move(m_waiting);
        m_waiting = nullptr;
        reply(StartupSequence::Outcome::Next);
    });
}

void UpdateOffer::setResult(const UpdateCheck::Result &result)
{
    if (m_result)
        return; // the start-up asks about its own check only
    m_result = result;
    if (m_waiting) {
        m_timeout.stop();
        offer();
    }
}

StartupSequence::Action UpdateOffer::step(std::function<void(const QString &serverDate)> accepted)
{
    return [this, accepted = std::move(accepted)](const StartupSequence::Reply &reply) {
        m_accepted = accepted;
        m_waiting = reply;
        if (m_result) {
            offer();
            return;
        }
        m_timeout.start(m_waitMs);
    };
}

void UpdateOffer::offer()
{
    const StartupSequence::Reply reply = std::move(m_waiting);
    m_waiting = nullptr;
    if (!m_result->newer || !UpdateCheck::askToUpdate(m_programDir)) {
        reply(StartupSequence::Outcome::Next);
        return;
    }
    if (m_accepted)
        m_accepted(m_result->serverDate);
    reply(StartupSequence::Outcome::Stop);
}
