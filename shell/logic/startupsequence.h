#pragma once
// The main program's start-up as one sequence of steps that each may ask the customer one
// question: screen, date, lock, settings, disk space, unfinished uploads, update, unfinished
// orders. A step starts only when the one before it has answered, on a later turn of the event
// loop (never inside a constructor or inside the step before), so no two questions are ever open
// at once and nothing that a later question decides has started while an earlier one is open.
//
// The steps are actions that the program fills in: an action gets a reply function and calls it
// once, at once or later (when its dialog is answered or its data has come), with Next to go on
// or Stop to end the start-up there (screen too small, another copy running, the customer chose
// to update). A step without an action passes.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The pauses of the start-up; tests make them short.
struct StartupDelays
{
    int stepMs = 0;                // between one answered step and the next
    int unfinishedOrdersMs = 1000; // before the unfinished orders: the editor's one-second start
};

class StartupSequence : public QObject
{
    Q_OBJECT
public:
    enum class Step { Screen, Date, Lock, Settings, DiskSpace, UnfinishedUploads, Update, UnfinishedOrders };
    static constexpr int kStepCount = 8;
    enum class Outcome { Next, Stop };
    using Reply = std::function<void(Outcome)>;
    using Action = std::function<void(const Reply &reply)>;

    using Delays = StartupDelays;

    explicit StartupSequence(const Delays &delays = Delays(), QObject *parent = nullptr);
    ~StartupSequence() override;

    void setAction(Step step, Action action);
    Delays delays() const { return m_delays; }
    void setDelays(const Delays &delays) { m_delays = delays; }

    // Runs the first step on the next turn of the event loop. Once only.
    void start();

    bool isStarted() const { return m_started; }
    // Every step has answered Next.
    bool isFinished() const { return m_finished; }
    // A step answered Stop.
    bool isStopped() const { return m_stoppedAt.has_value(); }
    std::optional<Step> stoppedAt() const { return m_stoppedAt; }
    // The step whose action runs and has not answered yet.
    std::optional<Step> current() const { return m_current; }
    // The steps that have answered, in order.
    QList<Step> answered() const { return m_answered; }

    static QString name(Step step);

signals:
    void stepStarted(StartupSequence::Step step);
    void stepAnswered(StartupSequence::Step step, StartupSequence::Outcome outcome);
    void finished();
    void stopped(StartupSequence::Step step);

private:
    void schedule(int index);
    void run(int index);
    void answer(int index, quint64 token, Outcome outcome);

    Delays m_delays;
    Action m_actions[kStepCount];
    bool m_started = false;
    bool m_finished = false;
    std::optional<Step> m_stoppedAt;
    std::optional<Step> m_current;
    QList<Step> m_answered;
    quint64 m_token = 0; // the run of the current step: a late second reply is ignored
};
