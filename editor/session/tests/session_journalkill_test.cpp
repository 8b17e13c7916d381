// The journal killed at any moment: a program editing an order's pages without ever saving
// (session_journal_child) is stopped with SIGKILL at random moments. After each kill the order's
// files read whole, and the pages that the next start restores (from the journal, or as saved
// when there is none) are the pages as the program held them at most one journal interval before
// the kill. The restored order is where the next run goes on.
//
// LV_JOURNAL_KILLS sets the number of kills (20 by default), LV_JOURNAL_SEED the random seed,
// LV_JOURNAL_INTERVAL_MS the journal's interval (250 ms by default; the program's own is 2000).
#include "devshoptest.h"
#include "directtemplatesource.h"
#include "editjournal.h"
#include "editsession.h"
#include "orderrestore.h"
#include "scripteduser.h"
#include "tempdatadir.h"
#include "testphotos.h"

#include "journalkill/journaldigest.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#ifndef LV_JOURNAL_CHILD
#define LV_JOURNAL_CHILD ""
#endif

namespace {

constexpr const char *kRun = "20190107000123";
const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};
// What a write may take beyond the interval on a loaded machine: the tick is late by the step
// that runs when it is due, and the write itself takes a few milliseconds.
constexpr qint64 kWriteSlackMs = 150;

int envInt(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

struct State
{
    qint64 at = 0;
    QByteArray digest;
};

class JournalKill : public DevShopTest
{
};

TEST_F(JournalKill, RestoredPagesAreThoseOfAtMostOneIntervalBeforeEachKill)
{
    const int kills = std::max(1, envInt("LV_JOURNAL_KILLS", 20));
    const int interval = std::max(10, envInt("LV_JOURNAL_INTERVAL_MS", 250));
    const quint32 seed = qEnvironmentVariableIsSet("LV_JOURNAL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("LV_JOURNAL_SEED"))
                             : QRandomGenerator::system()->generate();
    std::printf("kills %d, interval %d ms, seed %u\n", kills, interval, seed);
    QRandomGenerator random(seed);
    ASSERT_TRUE(QFileInfo::exists(LV_JOURNAL_CHILD)) << LV_JOURNAL_CHILD;

    TempDataDir data;
    QTemporaryDir scratch;
    ASSERT_TRUE(data.isValid() && scratch.isValid());
    ScopedUser user;
    const QString photo = writePhoto(data.base() + QStringLiteral("/photos/beach.jpg"), 800, 600, 3);
    QString datePath;
    int pageCount = 0;
    {
        DirectTemplateSource templates(kFast);
        EditSession s;
        s.setDataPath(data.data());
        s.setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        s.setTemplateSource(&templates);
        ASSERT_EQ(
            s.openProduct({QStringLiteral("P01"), QString::fromLatin1(kRun), 10, 8, QStringLiteral("T1001"),
                           QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"), QString()}),
            EditSession::OpenResult::Opened);
        ASSERT_TRUE(s.savePages() && s.saveOrderSummary());
        datePath = s.orderDatePath();
        pageCount = s.pageCount();
    }
    ASSERT_GT(pageCount, 1);

    qint64 worstLag = 0;
    int fromJournal = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        child.start(QStringLiteral(LV_JOURNAL_CHILD), {data.data(), QString::fromLatin1(kRun), photo, scratch.path(),
                                                       QString::number(seed + quint32(k)), QString::number(interval)});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        while (!output.contains('\n') && child.state() == QProcess::Running) {
            child.waitForReadyRead(50);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.startsWith("state ")) << output.toStdString() << child.readAllStandardError().toStdString();
        // A moment within four intervals of editing, sometimes at once.
        child.waitForFinished(int(random.bounded(0, 4 * interval))); // it edits until it is killed
        const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the editing program ended on its own";
        output += child.readAllStandardOutput();

        std::vector<State> states;
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 3 && f[0] == "state")
                states.push_back({f[1].toLongLong(), f[2]});
        }
        ASSERT_FALSE(states.empty());

        // The order's files read whole.
        RestoredOrder saved = OrderRestore::restoreOrder(datePath, QString::fromLatin1(kRun));
        ASSERT_GE(saved.openIndex, 0) << "kill " << k;
        ASSERT_FALSE(saved.truncated) << "kill " << k;
        ASSERT_EQ(saved.pages.pageCount(), pageCount) << "kill " << k;
        const std::optional<EditJournal::Entry> journal = EditJournal::find(data.data());
        if (QFileInfo::exists(EditJournal::pathIn(datePath + QString::fromLatin1(kRun) + u'/'))) {
            ASSERT_TRUE(journal) << "kill " << k << ": the journal does not read";
        }

        // The next start: the journal restored, or the order continued as saved.
        EditSession next;
        next.setDataPath(data.data());
        if (journal) {
            ++fromJournal;
            bool truncated = false;
            for (int n : journal->pages) {
                ASSERT_TRUE(ProductEditFile::restorePage(journal->path, n, &truncated));
                ASSERT_FALSE(truncated) << "kill " << k;
            }
            ASSERT_TRUE(next.restoreJournal(*journal)) << "kill " << k;
        } else {
            ASSERT_TRUE(next.continueOrder(QString::fromLatin1(kRun), 1, QString())) << "kill " << k;
        }
        ASSERT_EQ(next.pageCount(), pageCount);
        const QByteArray restored = journaldigest::of(next.pages(), scratch.path());

        // The latest state the program held that equals the restored pages, and how long before
        // the kill it was left.
        int match = -1;
        for (int i = int(states.size()) - 1; i >= 0 && match < 0; --i)
            if (states[size_t(i)].digest == restored)
                match = i;
        ASSERT_GE(match, 0) << "kill " << k << ": the restored pages were never the program's";
        const qint64 leftAt = size_t(match + 1) < states.size() ? states[size_t(match + 1)].at : killedAt;
        const qint64 lag = std::max<qint64>(0, killedAt - leftAt);
        worstLag = std::max(worstLag, lag);
        EXPECT_LE(lag, interval + kWriteSlackMs)
            << "kill " << k << ": restored the state of step " << match << " of " << states.size();
        if (HasFailure())
            break;
    }
    std::printf("restored from a journal %d of %d times; the oldest restored state was left %lld ms before "
                "its kill\n",
                fromJournal, kills, static_cast<long long>(worstLag));
}

} // namespace
