#include "startupsequence.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

StartupSequence::StartupSequence(const Delays &delays, QObject *parent) : QObject(parent), m_delays(delays) {}

StartupSequence::~StartupSequence() = default;

void StartupSequence::setAction(Step step, Action action)
{
    m_actions[static_cast<int>(step)] = std::move(action);
}

void StartupSequence::start()
{
    if (m_started)
        return;
    m_started = true;
    schedule(0);
}

QString StartupSequence::name(Step step)
{
    switch (step) {
    case Step::Screen:
        return QStringLiteral("screen");
    case Step::Date:
        return QStringLiteral("date");
    case Step::Lock:
        return QStringLiteral("lock");
    case Step::Settings:
        return QStringLiteral("settings");
    case Step::DiskSpace:
        return QStringLiteral("disk space");
    case Step::UnfinishedUploads:
        return QStringLiteral("unfinished uploads");
    case Step::Update:
        return QStringLiteral("update");
    case Step::UnfinishedOrders:
        return QStringLiteral("unfinished orders");
    }
    return QString();
}

void StartupSequence::schedule(int index)
{
    if (index >= kStepCount) {
        m_finished = true;
        emit finished();
        return;
    }
    int ms = index == 0 ? 0 : m_delays.stepMs;
    if (static_cast<Step>(index) == Step::UnfinishedOrders)
        ms = qMax(ms, m_delays.unfinishedOrdersMs);
    // Always a later turn of the loop: the step before has returned from its reply by then.
    QTimer::singleShot(ms, this, [this, index] { run(index); });
}

void StartupSequence::run(int index)
{
    const Step step = static_cast<Step>(index);
    m_current = step;
    const quint64 token = ++m_token;
    emit stepStarted(step);
    const Action &action = m_actions[index];
    if (!action) {
        answer(index, token, Outcome::Next);
        return;
    }
    QPointer<StartupSequence> self(this);
    action([self, index, token](Outcome outcome) {
        if (self)
            self->answer(index, token, outcome);
    });
}

void StartupSequence::answer(int index, quint64 token, Outcome outcome)
{
    if (token != m_token || !m_current || static_cast<int>(*m_current) != index) {
        qWarning().noquote() << "start-up: a second answer of" << name(static_cast<Step>(index)) << "is ignored";
        return;
    }
    const Step step = *m_current;
    m_current.reset();
    m_answered.append(step);
    emit stepAnswered(step, outcome);
    if (outcome == Outcome::Stop) {
        m_stoppedAt = step;
        emit stopped(step);
        return;
    }
    schedule(index + 1);
}
