#pragma once
// The steps of the start-up sequence that are decisions and questions alone: screen, date, the
// single-instance lock, the free-space warning, and the update question, which waits for the
// update check that runs in the background from the start.
#include "startupchecks.h"
#include "startupsequence.h"
#include "updatecheck.h"

#include <QDate>
#include <QSize>
#include <QTimer>
#include <functional>

class Prompter;

namespace startupsteps {

// Too small a screen: the message, then the end.
StartupSequence::Action screen(const QSize &screenSize);
// An implausible date: the warning, then on.
StartupSequence::Action date(const QDate &today);
// Another copy holds the lock: the end, silently. `checks` keeps the lock for the run.
StartupSequence::Action lock(StartupChecks *checks, const QString &lockPath);
// Little free space on the data directory's drive: the warning, then on. The directory is read
// when the step comes (the settings step before may have chosen it).
StartupSequence::Action diskSpace(std::function<QString()> dataDir);

} // namespace startupsteps

// The update question of the start-up: the check's result arrives whenever the shop answers; the
// question is asked when its step comes, and not before. When the step comes first it waits for
// the result, at most `waitMs`; a result that comes later is left for the next start.
class UpdateOffer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWaitMs = 20000;

    explicit UpdateOffer(int waitMs = kWaitMs, QObject *parent = nullptr);
    // The program folder the update would go into (a package install is not asked).
    void setProgramDir(const QString &programDir) { m_programDir = programDir; }

    // The check's result (no reply at all is a result too: nothing to offer).
    void setResult(const UpdateCheck::Result &result);
    bool hasResult() const { return m_result.has_value(); }
    // The step's action. Yes to the question: `accepted` runs with the shop's date and the start-up
    // stops there.
    StartupSequence::Action step(std::function<void(const QString &serverDate)> accepted);
    // The step is waiting for the result.
    bool isWaiting() const { return static_cast<bool>(m_waiting); }

private:
    void offer();

    int m_waitMs;
    QString m_programDir;
    std::optional<UpdateCheck::Result> m_result;
    StartupSequence::Reply m_waiting;
    std::function<void(const QString &)> m_accepted;
    QTimer m_timeout;
};
