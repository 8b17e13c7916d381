// The start-up sequence without windows: the fixed order of its steps, one question at a time,
// each step after the one before has answered, the steps that end the start-up, and the
// question steps themselves (screen, date, lock, free space, update) with a scripted user.
#include "diskspace.h"
#include "eventwait.h"
#include "scripteduser.h"
#include "startupchecks.h"
#include "startupsequence.h"
#include "startupsteps.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Step = StartupSequence::Step;
using Outcome = StartupSequence::Outcome;
using uiwait::waitFor;

const QList<Step> kAllSteps{Step::Screen,    Step::Date,
                            Step::Lock,      Step::Settings,
                            Step::DiskSpace, Step::UnfinishedUploads,
                            Step::Update,    Step::UnfinishedOrders};

// Every step answers after `answerMs`, from a timer: a customer who takes a while.
struct Recorder
{
    QList<Step> started;
    int open = 0;
    int mostOpen = 0;

    StartupSequence::Action action(Step step, int answerMs, Outcome outcome = Outcome::Next)
    {
        return [this, step, answerMs, outcome](const StartupSequence::Reply &reply) {
            started.append(step);
            mostOpen = qMax(mostOpen, ++open);
            QTimer::singleShot(answerMs, [this, reply, outcome] {
                --open;
                reply(outcome);
            });
        };
    }
};

TEST(StartupSequence, StepsRunInTheFixedOrderEachAfterTheOneBeforeHasAnswered)
{
    StartupSequence seq(StartupDelays{0, 5});
    Recorder r;
    // Filled in another order than they run: the order is the sequence's.
    for (auto it = kAllSteps.crbegin(); it != kAllSteps.crend(); ++it)
        seq.setAction(*it, r.action(*it, 15));
    QList<Step> answered;
    QObject::connect(&seq, &StartupSequence::stepAnswered, [&](Step s, Outcome) { answered.append(s); });
    seq.start();
    // Nothing runs inside start(): the first step comes on the next turn of the loop.
    EXPECT_TRUE(r.started.isEmpty());
    ASSERT_TRUE(waitFor([&] { return seq.isFinished(); }, 5000));
    EXPECT_EQ(r.started, kAllSteps);
    EXPECT_EQ(answered, kAllSteps);
    EXPECT_EQ(seq.answered(), kAllSteps);
    EXPECT_EQ(r.mostOpen, 1); // never two at once
    EXPECT_FALSE(seq.isStopped());
}

TEST(StartupSequence, AStepWithoutActionPassesAndAStopEndsTheStartUpThere)
{
    struct Case
    {
        Step stopAt;
        int stepsRun;
    };
    for (const Case c : {Case{Step::Screen, 1}, Case{Step::Lock, 3}, Case{Step::Update, 7}}) {
        StartupSequence seq(StartupDelays{0, 0});
        Recorder r;
        for (Step s : kAllSteps)
            if (s != Step::Settings) // no action: passes
                seq.setAction(s, r.action(s, 1, s == c.stopAt ? Outcome::Stop : Outcome::Next));
        std::optional<Step> stopped;
        bool finished = false;
        QObject::connect(&seq, &StartupSequence::stopped, [&](Step s) { stopped = s; });
        QObject::connect(&seq, &StartupSequence::finished, [&] { finished = true; });
        seq.start();
        ASSERT_TRUE(waitFor([&] { return stopped.has_value(); }, 5000))
            << StartupSequence::name(c.stopAt).toStdString();
        EXPECT_EQ(*stopped, c.stopAt);
        EXPECT_EQ(seq.stoppedAt(), c.stopAt);
        EXPECT_EQ(r.started.size(), c.stepsRun - (c.stopAt > Step::Settings ? 1 : 0));
        EXPECT_EQ(r.started.last(), c.stopAt);
        EXPECT_FALSE(finished);
        EXPECT_FALSE(seq.current().has_value());
    }
}

TEST(StartupSequence, ASecondAnswerOfAStepIsIgnored)
{
    StartupSequence seq(StartupDelays{0, 0});
    StartupSequence::Reply kept;
    int updates = 0;
    seq.setAction(Step::Date, [&](const StartupSequence::Reply &reply) {
        kept = reply;
        reply(Outcome::Next);
    });
    seq.setAction(Step::Update, [&](const StartupSequence::Reply &reply) {
        ++updates;
        // The date step's reply once more, while the update step is open: nothing moves.
        kept(Outcome::Stop);
        QTimer::singleShot(1, [reply] { reply(Outcome::Next); });
    });
    seq.start();
    ASSERT_TRUE(waitFor([&] { return seq.isFinished(); }, 5000));
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(seq.isStopped());
    EXPECT_EQ(seq.answered(), kAllSteps);
}

TEST(StartupSequence, TheUnfinishedOrdersComeAfterTheEditorsStartDelay)
{
    StartupSequence seq(StartupDelays{0, 200});
    QElapsedTimer t;
    qint64 updateAnswered = -1, ordersStarted = -1;
    seq.setAction(Step::Update, [&](const StartupSequence::Reply &reply) {
        updateAnswered = t.elapsed();
        reply(Outcome::Next);
    });
    seq.setAction(Step::UnfinishedOrders, [&](const StartupSequence::Reply &reply) {
        ordersStarted = t.elapsed();
        reply(Outcome::Next);
    });
    t.start();
    seq.start();
    ASSERT_TRUE(waitFor([&] { return seq.isFinished(); }, 5000));
    EXPECT_GE(ordersStarted - updateAnswered, 200);
}

// The question steps with a scripted user.
class Steps : public ::testing::Test
{
protected:
    bool runAlone(Step step, StartupSequence::Action action)
    {
        StartupSequence seq(StartupDelays{0, 0});
        seq.setAction(step, std::move(action));
        seq.start();
        EXPECT_TRUE(waitFor([&] { return seq.isFinished() || seq.isStopped(); }, 5000));
        return !seq.isStopped();
    }
    ScopedUser user;
    QTemporaryDir tmp;
};

TEST_F(Steps, ScreenDateAndLock)
{
    EXPECT_FALSE(runAlone(Step::Screen, startupsteps::screen(QSize(1280, 720))));
    ASSERT_EQ(user.prompter.asked.size(), 1);
    EXPECT_EQ(user.prompter.asked[0].text, StartupChecks::screenMessage());
    EXPECT_TRUE(runAlone(Step::Screen, startupsteps::screen(QSize(1280, 768))));
    EXPECT_TRUE(runAlone(Step::Date, startupsteps::date(QDate(2016, 5, 7))));
    ASSERT_EQ(user.prompter.asked.size(), 2);
    EXPECT_EQ(user.prompter.asked[1].caption, QStringLiteral("特别提示!"));

    // Another copy holds the lock: the end, without a word.
    const QString lock = tmp.filePath("app.lock");
    StartupChecks first, second;
    EXPECT_TRUE(runAlone(Step::Lock, startupsteps::lock(&first, lock)));
    EXPECT_FALSE(runAlone(Step::Lock, startupsteps::lock(&second, lock)));
    EXPECT_EQ(user.prompter.asked.size(), 2);
}

TEST_F(Steps, FreeSpaceWarningReadsTheDataDirectoryWhenItsStepComes)
{
    const DiskSpace::Provider before = DiskSpace::provider();
    DiskSpace::setProvider([](const QString &) { return std::optional<qint64>(9999); });
    QString dataDir;
    StartupSequence seq(StartupDelays{0, 0});
    seq.setAction(Step::Settings, [&](const StartupSequence::Reply &reply) {
        dataDir = tmp.path() + "/data/"; // chosen in the settings
        reply(Outcome::Next);
    });
    seq.setAction(Step::DiskSpace, startupsteps::diskSpace([&] { return dataDir; }));
    seq.start();
    ASSERT_TRUE(waitFor([&] { return seq.isFinished(); }, 5000));
    DiskSpace::setProvider(before);
    ASSERT_EQ(user.prompter.asked.size(), 1);
    EXPECT_TRUE(user.prompter.asked[0].text.contains(QStringLiteral("9999")));
}

struct UpdateCase
{
    const char *name;
    int resultAfterMs; // -1: before the step; -2: never
    bool newer;
    Prompter::Answer answer;
    bool asks, stops;
};
void PrintTo(const UpdateCase &c, std::ostream *os)
{
    *os << c.name;
}
class UpdateStep : public Steps, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(UpdateStep, AsksInItsTurnOnceTheCheckHasAnswered)
{
    const UpdateCase c = GetParam();
    UpdateOffer offer(300);
    QString accepted;
    StartupSequence seq(StartupDelays{0, 0});
    Recorder r;
    seq.setAction(Step::UnfinishedUploads, r.action(Step::UnfinishedUploads, 50));
    seq.setAction(Step::Update, offer.step([&](const QString &date) { accepted = date; }));
    seq.setAction(Step::UnfinishedOrders, r.action(Step::UnfinishedOrders, 1));
    const UpdateCheck::Result result{true, QStringLiteral("2019-01-20"), c.newer};
    if (c.resultAfterMs == -1)
        offer.setResult(result);
    // The check answers while an earlier step is still open: nothing is asked then.
    user.prompter.onAsked = [&](const ScriptedPrompter::Asked &) { EXPECT_EQ(r.open, 0); };
    user.prompter.queue(c.answer);
    seq.start();
    if (c.resultAfterMs >= 0)
        QTimer::singleShot(c.resultAfterMs, [&] { offer.setResult(result); });
    ASSERT_TRUE(waitFor([&] { return seq.isFinished() || seq.isStopped(); }, 5000));
    EXPECT_EQ(user.prompter.asked.size(), c.asks ? 1 : 0);
    if (c.asks) {
        EXPECT_EQ(user.prompter.asked[0].text, QStringLiteral("发现有更新数据,要更新吗?"));
    }
    EXPECT_EQ(seq.isStopped(), c.stops);
    EXPECT_EQ(accepted, c.stops ? QStringLiteral("2019-01-20") : QString());
    // Yes ends the start-up before the unfinished orders.
    EXPECT_EQ(r.started.contains(Step::UnfinishedOrders), !c.stops);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateStep,
                         ::testing::Values(UpdateCase{"known_before_yes", -1, true, Prompter::Yes, true, true},
                                           UpdateCase{"during_earlier_step_no", 10, true, Prompter::No, true, false},
                                           UpdateCase{"after_the_step_came_yes", 150, true, Prompter::Yes, true, true},
                                           UpdateCase{"not_newer", 10, false, Prompter::Yes, false, false},
                                           UpdateCase{"no_answer_in_time", -2, true, Prompter::Yes, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// All question steps with real actions and a customer who answers each question late: the
// questions come one after the other, never one over another.
TEST_F(Steps, EveryQuestionWaitsForTheOneBefore)
{
    const DiskSpace::Provider before = DiskSpace::provider();
    DiskSpace::setProvider([](const QString &) { return std::optional<qint64>(10); });
    UpdateOffer offer(1000);
    offer.setResult({true, QStringLiteral("2030-1-1"), true});
    StartupChecks checks;
    StartupSequence seq(StartupDelays{0, 0});
    seq.setAction(Step::Screen, startupsteps::screen(QSize(1920, 1080)));
    seq.setAction(Step::Date, startupsteps::date(QDate(2016, 1, 1)));
    seq.setAction(Step::Lock, startupsteps::lock(&checks, tmp.filePath("lock")));
    seq.setAction(Step::DiskSpace, startupsteps::diskSpace([this] { return tmp.path() + "/"; }));
    seq.setAction(Step::Update, offer.step([](const QString &) {}));
    int depth = 0, mostDepth = 0;
    QStringList order;
    user.prompter.onAsked = [&](const ScriptedPrompter::Asked &a) {
        order.append(a.caption + ":" + a.text.left(6));
        mostDepth = qMax(mostDepth, depth);
    };
    for (int i = 0; i < 3; ++i)
        user.prompter.queueLate(i == 2 ? Prompter::No : Prompter::Ok, 60);
    // Depth: a question asked while another is still being thought about.
    QObject::connect(&seq, &StartupSequence::stepStarted, [&](Step) { ++depth; });
    QObject::connect(&seq, &StartupSequence::stepAnswered, [&](Step, Outcome) { --depth; });
    seq.start();
    ASSERT_TRUE(waitFor([&] { return seq.isFinished(); }, 5000));
    DiskSpace::setProvider(before);
    ASSERT_EQ(order.size(), 3) << order.join('|').toStdString();
    EXPECT_TRUE(order[0].startsWith(QStringLiteral("特别提示!:您好")));  // date
    EXPECT_TRUE(order[1].startsWith(QStringLiteral("特别提示!:")));      // free space
    EXPECT_TRUE(order[2].startsWith(QStringLiteral("提示:发现有更新"))); // update
    EXPECT_EQ(mostDepth, 1);
}

} // namespace
