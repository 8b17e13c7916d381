// The download engine against devshop on loopback: fresh and repeated downloads, retries,
// the final failure, Cancel and stopping the worker.
#include "devshoptest.h"
#include "diskspace.h"
#include "downloadjob.h"
#include "eventwait.h"
#include "prompter.h"
#include "scripteduser.h"
#include "shopfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace shopfiles;

namespace {

// Runs download jobs against a local shop and compares what the job reports, what lands in the
// local file and what the shop logged. A typical test serves a file, may set a fault on the shop,
// makes a job, attaches a Recorder and then waits for the job to end. The prompter is a scripted
// one, so the message after the last failure is recorded. The last two tests need no shop and
// check how addresses are split and encoded. These short delays let all eleven attempts finish
// within the time limit of run().
const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};

// Whether this process holds `path` open. A worker's file closes when the worker has ended: from
// then on it writes nothing, and what it reported is already on its way.
bool heldOpen(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

// Waits until no worker holds `path` open, then delivers what the workers reported before.
bool workersLetGo(const QString &path)
{
    const bool done = waitUntil([&] { return !heldOpen(path); }, 10000);
    QCoreApplication::sendPostedEvents();
    return done;
}

// Everything a job reports, in order.
struct Recorder
{
    // Attach it before the job starts, or the first reports are lost. The connections have no
    // context object and last as long as the job, so the job must not emit once the Recorder is
    // gone.
    explicit Recorder(DownloadJob &job)
    {
        QObject::connect(&job, &DownloadJob::statusTextChanged, [this](const QString &s) { statuses.append(s); });
        QObject::connect(&job, &DownloadJob::rangeChanged, [this](int lo, int hi) { ranges.append({lo, hi}); });
        QObject::connect(&job, &DownloadJob::positionChanged, [this](int p) { positions.append(p); });
        QObject::connect(&job, &DownloadJob::chunkWritten, [this](qint64 n, qint64) { chunks.append(n); });
        QObject::connect(&job, &DownloadJob::finished, [this](bool ok) { result = ok; });
    }
    // Picks the failure messages out of the progress texts by their common beginning, in the order
    // they came.
    QStringList failureStatuses() const
    {
        QStringList out;
        for (const QString &s : statuses)
            if (s.startsWith(QStringLiteral("下载失败")))
                out.append(s);
        return out;
    }
    QStringList statuses;
    QList<QPair<int, int>> ranges;
    QList<int> positions;
    QList<qint64> chunks;
    // Stays unset until the job reports its end, which keeps a job that never finished apart from
    // one that failed.
    std::optional<bool> result;
};

class DownloadTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before s_shop is used.
        if (HasFatalFailure())
            return;
        // The shop is shared through a static pointer, and getsOf() must count only the requests
        // of the current test.
        clearLog(*s_shop);
        ASSERT_TRUE(m_tmp.isValid());
        m_local = m_tmp.path() + QStringLiteral("/templet/T1.zip");
        // Only the folder is made. The local file does not exist until a test or a job writes it.
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + QStringLiteral("/templet")));
        setPrompter(&m_prompter);
    }
    void TearDown() override
    {
        // The prompter is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        setPrompter(nullptr);
        DevShopTest::TearDown();
    }

    // A job for `urlPath` on devshop, written to the local file.
    std::unique_ptr<DownloadJob> makeJob(const QString &urlPath, DownloadJob::Variant v = DownloadJob::TemplateDownload,
                                         const DownloadDelays &delays = kFast)
    {
        auto job = std::make_unique<DownloadJob>(v, delays);
        job->setUrl(QStringLiteral("http://127.0.0.1:%1").arg(s_shop->httpPort()) + urlPath);
        job->setLocalPath(m_local);
        return job;
    }
    // True means the job ended in time, not that it succeeded: a download that gave up or was
    // cancelled returns true as well.
    static bool run(DownloadJob &job, int timeoutMs = 20000)
    {
        job.start();
        return waitUntil([&] { return job.isFinished(); }, timeoutMs);
    }
    // Compares the path as readable text, so a name with Chinese characters or spaces is passed
    // here unescaped.
    int getsOf(const QString &urlPath) const
    {
        int n = 0;
        for (const QJsonObject &r : requests(*s_shop))
            if (r.value("method").toString() == "GET" && r.value("path_text").toString() == urlPath)
                ++n;
        return n;
    }

    QTemporaryDir m_tmp;
    QString m_local;
    ScriptedPrompter m_prompter;
};

TEST_F(DownloadTest, FreshDownloadWritesTheServerFileInChunksAndReportsProgress)
{
    const QByteArray data = randomBytes(5000);
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/templet/album/T1.zip", data));
    auto job = makeJob("/zadadirud/templet/album/T1.zip");
    Recorder rec(*job);
    ASSERT_TRUE(run(*job));

    EXPECT_EQ(rec.result, true);
    EXPECT_EQ(readAll(m_local), data);
    EXPECT_EQ(job->failures(), 0);
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    ASSERT_EQ(rec.ranges.size(), 1);
    // The upper end is the length in whole kilobytes: 5000 / 1024 gives 4.
    EXPECT_EQ(rec.ranges[0], qMakePair(0, 4)); // kilobytes
    EXPECT_EQ(rec.positions.last(), 4);
    qint64 sum = 0;
    for (qint64 n : rec.chunks) {
        EXPECT_LE(n, 1023);
        sum += n;
    }
    EXPECT_EQ(sum, 5000);
    // With at most 1023 bytes in a chunk, 5000 bytes need at least five: four full ones make 4092
    // and 908 remain.
    EXPECT_GE(rec.chunks.size(), 5);
    ASSERT_FALSE(rec.statuses.isEmpty());
    EXPECT_EQ(rec.statuses.last(), QStringLiteral("已下载5000/总5000字节"));

    // What went on the wire.
    const QList<QJsonObject> log = requests(*s_shop);
    // A single request means the length was taken from the reply to the GET itself, with no
    // separate query before it.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value("method").toString(), QStringLiteral("GET"));
    EXPECT_EQ(log[0].value("user_agent").toString(), QStringLiteral("http-get-kovelzel"));
    EXPECT_EQ(header(log[0], "Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(header(log[0], "Cache-Control"), QStringLiteral("no-cache"));
}

TEST_F(DownloadTest, FileArrivesInChunksOfAtMost1023Bytes)
{
    // The sizes lie on and around the chunk limit. 2047 bytes must arrive as 1023, 1023 and 1, so
    // a chunk is filled before it is written, and an exact multiple leaves no empty chunk at the
    // end.
    const struct
    {
        int size;
        QList<qint64> chunks;
    } cases[] = {{1024, {1023, 1}}, {1023, {1023}}, {2046, {1023, 1023}}, {1, {1}}, {2047, {1023, 1023, 1}}};
    for (const auto &c : cases) {
        const QByteArray data = randomBytes(c.size, quint32(c.size));
        ASSERT_TRUE(serve(*s_shop, "/files/chunk.bin", data));
        // Each size starts without a local file, so the result does not depend on what the
        // previous case left.
        QFile::remove(m_local);
        auto job = makeJob("/files/chunk.bin");
        Recorder rec(*job);
        ASSERT_TRUE(run(*job));
        EXPECT_EQ(rec.result, true) << c.size;
        EXPECT_EQ(rec.chunks, c.chunks) << c.size;
        EXPECT_EQ(readAll(m_local), data) << c.size;
    }
}

TEST_F(DownloadTest, LocalFileOfTheServersLengthIsNotFetchedAgain)
{
    const QByteArray served = randomBytes(3000, 1);
    const QByteArray local = randomBytes(3000, 2); // same length, other bytes: shows nothing was written
    ASSERT_TRUE(serve(*s_shop, "/files/same.bin", served));
    const struct
    {
        // With nothing fetched, an item download reports that the file is not new, while a
        // template download still reports a new one.
        DownloadJob::Variant variant;
        bool newFile;
    } cases[] = {{DownloadJob::ItemDownload, false}, {DownloadJob::TemplateDownload, true}};
    for (const auto &c : cases) {
        ASSERT_TRUE(writeFile(m_local, local));
        auto job = makeJob("/files/same.bin", c.variant);
        Recorder rec(*job);
        ASSERT_TRUE(run(*job));
        EXPECT_EQ(rec.result, true);
        EXPECT_TRUE(rec.chunks.isEmpty());
        EXPECT_EQ(readAll(m_local), local);
        EXPECT_EQ(job->isNewFile(), c.newFile);
    }
}

// Counterpart of the previous test: once an item has really been fetched, it does count as new.
TEST_F(DownloadTest, FreshItemDownloadIsANewFile)
{
    ASSERT_TRUE(serve(*s_shop, "/files/item.zip", randomBytes(2000)));
    auto job = makeJob("/files/item.zip", DownloadJob::ItemDownload);
    ASSERT_TRUE(run(*job));
    EXPECT_TRUE(job->succeeded());
    EXPECT_TRUE(job->isNewFile());
}

TEST_F(DownloadTest, ReadOnlyFileOfAnotherLengthIsReplaced)
{
    const QByteArray data = randomBytes(4000);
    ASSERT_TRUE(serve(*s_shop, "/files/replace.bin", data));
    // The old file is longer than the served one, so any tail left behind would show in the
    // comparison.
    ASSERT_TRUE(writeFile(m_local, QByteArray(10000, 'x')));
    ASSERT_TRUE(QFile::setPermissions(m_local, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    auto job = makeJob("/files/replace.bin");
    ASSERT_TRUE(run(*job));
    EXPECT_TRUE(job->succeeded());
    EXPECT_EQ(readAll(m_local), data);
    // The replaced file must be writable by its owner again, not just hold the right bytes.
    EXPECT_TRUE(QFileInfo(m_local).permissions() & QFileDevice::WriteOwner);
}

TEST_F(DownloadTest, NoContentLengthFailsElevenTimesThenGivesUp)
{
    ASSERT_TRUE(serve(*s_shop, "/files/nolength.bin", randomBytes(3000)));
    ASSERT_TRUE(s_shop->setFault("no_content_length", "1"));
    auto job = makeJob("/files/nolength.bin");
    Recorder rec(*job);
    ASSERT_TRUE(run(*job));

    EXPECT_EQ(rec.result, false);
    EXPECT_EQ(job->failures(), 11);
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected.append(QStringLiteral("下载失败%1次,将再次尝试下载!").arg(i));
    EXPECT_EQ(rec.failureStatuses(), expected);
    ASSERT_EQ(m_prompter.asked.size(), 1);
    EXPECT_EQ(m_prompter.asked[0].caption, QStringLiteral("重要提示!"));
    EXPECT_EQ(m_prompter.asked[0].text, QStringLiteral("下载失败超过10次,请确认网络是否畅通!"));
    EXPECT_EQ(m_prompter.asked[0].buttons, Prompter::OkOnly);
    EXPECT_FALSE(QFileInfo::exists(m_local)); // nothing written without a length

    // No attempt after the eleventh: the timers of the retries are past, and none started a worker.
    uiwait::passTimersDueWithin(kFast.retryMs + kFast.failureMs + 100);
    EXPECT_FALSE(job->workerRunning());
    EXPECT_EQ(getsOf("/files/nolength.bin"), 11);
    EXPECT_EQ(rec.failureStatuses().size(), 11);
}

TEST_F(DownloadTest, ErrorReplyOrZeroLengthFailsEveryAttemptAndLeavesNoFile)
{
    // Not served, the shop answers 404 with a body and its length; an empty file has length 0.
    ASSERT_TRUE(serve(*s_shop, "/files/empty.zip", QByteArray()));
    for (const QString &path : {QStringLiteral("/files/missing.zip"), QStringLiteral("/files/empty.zip")}) {
        // The prompter keeps adding to its list, so it is emptied for the count of one below to
        // hold for each path.
        m_prompter.asked.clear();
        auto job = makeJob(path);
        ASSERT_TRUE(run(*job));
        EXPECT_FALSE(job->succeeded()) << path.toStdString();
        EXPECT_EQ(job->failures(), 11) << path.toStdString();
        EXPECT_EQ(m_prompter.asked.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(m_local)) << path.toStdString();
    }
    // An error reply does not cost the copy already here, whatever its length.
    const QByteArray earlier = randomBytes(3000);
    {
        // The inner block closes the file, which flushes it to disk before the job looks at it.
        QFile f(m_local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    // The reply must be recognised as an error before the local file is touched, because its body
    // has a length of its own that could pass for a new version.
    auto job = makeJob(QStringLiteral("/files/missing.zip"));
    ASSERT_TRUE(run(*job));
    EXPECT_FALSE(job->succeeded());
    EXPECT_EQ(readAll(m_local), earlier);
}

TEST_F(DownloadTest, TransferCutShortIsRetriedAndCompleted)
{
    const QByteArray data = randomBytes(20000);
    ASSERT_TRUE(serve(*s_shop, "/files/cut.bin", data));
    // The last argument limits the fault to one request, so the second attempt gets the whole
    // file.
    setFault(*s_shop, "cut_after", "6000", 1);
    auto job = makeJob("/files/cut.bin");
    Recorder rec(*job);
    ASSERT_TRUE(run(*job));
    EXPECT_EQ(rec.result, true);
    // The count of failures is kept after a later success and is not set back to zero.
    EXPECT_EQ(job->failures(), 1);
    EXPECT_EQ(rec.failureStatuses(), QStringList{QStringLiteral("下载失败1次,将再次尝试下载!")});
    EXPECT_EQ(readAll(m_local), data);
    EXPECT_EQ(getsOf("/files/cut.bin"), 2);
    EXPECT_TRUE(m_prompter.asked.isEmpty());
}

TEST_F(DownloadTest, CancelStopsAfterTheChunkInProgressAndKeepsThePartialFile)
{
    const QByteArray data = randomBytes(60000);
    ASSERT_TRUE(serve(*s_shop, "/files/slow.bin", data));
    ASSERT_TRUE(s_shop->setFault("slow_ms", "20"));
    auto job = makeJob("/files/slow.bin");
    Recorder rec(*job);
    QObject::connect(job.get(), &DownloadJob::chunkWritten, job.get(), [&] { job->requestCancel(); });
    ASSERT_TRUE(run(*job));

    EXPECT_EQ(rec.result, false);
    EXPECT_EQ(job->failures(), 0);
    EXPECT_TRUE(rec.failureStatuses().isEmpty());
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    const qint64 partial = QFileInfo(m_local).size();
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, 60000);
    EXPECT_EQ(partial, job->received());
    EXPECT_EQ(readAll(m_local), data.left(partial));
    // Nothing is written after the dialog ended, up to the worker's end.
    ASSERT_TRUE(workersLetGo(m_local));
    EXPECT_EQ(QFileInfo(m_local).size(), partial);
    EXPECT_EQ(getsOf("/files/slow.bin"), 1);
}

TEST_F(DownloadTest, CancelOnAStalledServerEndsTheDialogAtOnce)
{
    // The server sends its headers, then nothing for a minute: Cancel does not wait for a chunk
    // (nor for the idle time-out and the retries).
    ASSERT_TRUE(serve(*s_shop, "/files/stalled.bin", randomBytes(3000)));
    ASSERT_TRUE(s_shop->setFault("slow_ms", "60000"));
    auto job = makeJob("/files/stalled.bin", DownloadJob::TemplateDownload, {1, 5, 1, 1, 1, 1, 60000});
    Recorder rec(*job);
    QObject::connect(job.get(), &DownloadJob::rangeChanged, job.get(), [&] { job->requestCancel(); });
    ASSERT_TRUE(run(*job));
    EXPECT_EQ(rec.result, false);
    EXPECT_TRUE(rec.chunks.isEmpty());
    EXPECT_EQ(job->failures(), 0);
    EXPECT_TRUE(m_prompter.asked.isEmpty());
    EXPECT_EQ(getsOf("/files/stalled.bin"), 1);
}

TEST_F(DownloadTest, CancelWhileTheRetryDelayRunsHasNoEffect)
{
    // The first attempt is cut short. Cancel comes while the retry delay runs, when no transfer is
    // running, so it reaches nothing: the retry starts on time, and its transfer of many chunks is
    // neither stopped by a cancel kept for later nor replaced by an end of the dialog.
    const QByteArray data = randomBytes(20000);
    ASSERT_TRUE(serve(*s_shop, "/files/retry.bin", data));
    setFault(*s_shop, "cut_after", "3000", 1);
    DownloadDelays delays = kFast;
    // Long enough for the cancel, sent 150 ms after the failure text, to fall well inside the
    // delay.
    delays.retryMs = 400;
    auto job = makeJob("/files/retry.bin", DownloadJob::TemplateDownload, delays);
    Recorder rec(*job);
    struct
    {
        // The starting values differ from those expected below, so the test cannot pass if the
        // timer never ran.
        bool sent = false, workerRunning = true;
        int failures = -1, gets = -1;
    } cancel;
    QObject::connect(job.get(), &DownloadJob::statusTextChanged, job.get(), [&](const QString &text) {
        if (!text.startsWith(QStringLiteral("下载失败")) || cancel.sent)
            return;
        QTimer::singleShot(150, job.get(), [&] {
            cancel.sent = true;
            // The state is read before the cancel is sent, so it shows what the cancel met and not
            // what it caused.
            cancel.workerRunning = job->workerRunning();
            cancel.failures = job->failures();
            cancel.gets = getsOf("/files/retry.bin");
            job->requestCancel();
        });
    });
    ASSERT_TRUE(run(*job));

    ASSERT_TRUE(cancel.sent);
    EXPECT_FALSE(cancel.workerRunning); // it came between the attempts
    EXPECT_EQ(cancel.failures, 1);
    EXPECT_EQ(cancel.gets, 1);
    EXPECT_EQ(rec.result, true);
    EXPECT_EQ(job->failures(), 1);
    EXPECT_EQ(rec.failureStatuses(), QStringList{QStringLiteral("下载失败1次,将再次尝试下载!")});
    const QByteArray local = readAll(m_local);
    // Compared as a bool, so a failure prints the size instead of 20000 raw bytes.
    EXPECT_TRUE(local == data) << "local file of " << local.size() << " bytes";
    EXPECT_EQ(getsOf("/files/retry.bin"), 2);
    EXPECT_TRUE(m_prompter.asked.isEmpty());
}

TEST_F(DownloadTest, StoppedWorkerWritesAndReportsNothingMore)
{
    const QByteArray data = randomBytes(60000);
    ASSERT_TRUE(serve(*s_shop, "/files/stop.bin", data));
    ASSERT_TRUE(s_shop->setFault("slow_ms", "20"));
    auto job = makeJob("/files/stop.bin");
    Recorder rec(*job);
    job->start();
    ASSERT_TRUE(waitUntil([&] { return !rec.chunks.isEmpty(); }, 10000));
    job->stopWorker();
    EXPECT_FALSE(job->workerRunning());
    const qint64 size = QFileInfo(m_local).size();
    const qsizetype chunks = rec.chunks.size();
    ASSERT_TRUE(workersLetGo(m_local));
    EXPECT_EQ(QFileInfo(m_local).size(), size);
    EXPECT_EQ(rec.chunks.size(), chunks);
    EXPECT_TRUE(rec.failureStatuses().isEmpty());
    EXPECT_FALSE(job->isFinished());
    EXPECT_FALSE(rec.result.has_value());
}

TEST_F(DownloadTest, SchemeIsOptionalAndThePortOfTheAddressIsUsed)
{
    const QByteArray data = randomBytes(1500);
    ASSERT_TRUE(serve(*s_shop, "/files/port.bin", data));
    const QString port = QString::number(s_shop->httpPort());
    // The same file with a scheme, without one, and with the scheme in capitals.
    const QString urls[] = {"http://127.0.0.1:" + port + "/files/port.bin", "127.0.0.1:" + port + "/files/port.bin",
                            "HTTP://127.0.0.1:" + port + "/files/port.bin"};
    for (const QString &url : urls) {
        // All three addresses serve the same bytes. A file left by the previous one would have the
        // right length, and the job would succeed without using the address at all.
        QFile::remove(m_local);
        DownloadJob job(DownloadJob::TemplateDownload, kFast);
        job.setUrl(url);
        job.setLocalPath(m_local);
        ASSERT_TRUE(run(job));
        EXPECT_TRUE(job.succeeded()) << url.toStdString();
        EXPECT_EQ(readAll(m_local), data) << url.toStdString();
    }
}

TEST_F(DownloadTest, ChineseNamesTravelAsGbk)
{
    const QByteArray data = randomBytes(1200);
    // Besides the Chinese characters, the space and the '#' need escaping: a bare '#' would start
    // a fragment and cut the path short.
    const QString path = QStringLiteral("/zadadirud/templet/相册 十寸/模板#1.zip");
    ASSERT_TRUE(serve(*s_shop, path, data));
    auto job = makeJob(path);
    ASSERT_TRUE(run(*job));
    EXPECT_TRUE(job->succeeded());
    EXPECT_EQ(readAll(m_local), data);
    EXPECT_EQ(getsOf(path), 1);
}

// A download beyond its kind's limit, or beyond the drive's room, is not fetched at all: the
// dialog says why at once and ends with Cancel, without retrying; at the limit it goes through.
TEST_F(DownloadTest, ADownloadBeyondItsLimitOrTheDrivesRoomStopsAndSaysSo)
{
    const QByteArray data = randomBytes(5000);
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/templet/album/T1.zip", data));
    EXPECT_EQ(DownloadJob(DownloadJob::TemplateDownload).sizeLimit(), DownloadJob::kMaxTemplateBytes);
    EXPECT_EQ(DownloadJob(DownloadJob::ItemDownload).sizeLimit(), DownloadJob::kMaxItemBytes);
    struct Case
    {
        const char *what;
        qint64 limit;
        std::optional<qint64> freeMegabytes;
        QString message; // empty: the download goes through
    };
    const Case cases[] = {
        {"one byte beyond the limit", 4999, 100, DownloadJob::tooLargeText(4999)},
        {"no room on the drive", 5000, 0, DownloadJob::noRoomText(5000, 0)},
        {"at the limit", 5000, 100, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearLog(*s_shop);
        QFile::remove(m_local);
        m_prompter.asked.clear();
        const ScopedFreeSpace space(c.freeMegabytes);
        auto job = makeJob("/zadadirud/templet/album/T1.zip");
        job->setSizeLimit(c.limit);
        Recorder rec(*job);
        ASSERT_TRUE(run(*job));
        EXPECT_EQ(rec.result, c.message.isEmpty());
        EXPECT_EQ(getsOf("/zadadirud/templet/album/T1.zip"), 1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_prompter.asked.isEmpty());
            EXPECT_EQ(readAll(m_local), data);
        } else {
            ASSERT_EQ(m_prompter.asked.size(), 1);
            EXPECT_EQ(m_prompter.asked[0].caption, QStringLiteral("重要提示!"));
            EXPECT_EQ(m_prompter.asked[0].text, c.message);
            EXPECT_FALSE(QFileInfo::exists(m_local));
            EXPECT_TRUE(rec.chunks.isEmpty());
        }
    }
}

TEST(DownloadJobUrl, SplitsHostPortAndObjectPath)
{
    // A port that is 0, above 65535 or not a number falls back to 80. An address without a path
    // gives an empty one, not "/". Brackets stay part of an IPv6 host, and the colons inside them
    // do not start a port.
    const struct
    {
        const char *url, *host;
        int port;
        const char *path;
    } cases[] = {
        {"http://shop.example/zadadirud/templet/a/T1.zip", "shop.example", 80, "/zadadirud/templet/a/T1.zip"},
        {"shop.example/x.zip", "shop.example", 80, "/x.zip"},
        {"http://shop.example:8080/x.zip", "shop.example", 8080, "/x.zip"},
        {"http://shop.example:0/x.zip", "shop.example", 80, "/x.zip"},
        {"http://shop.example:70000/x.zip", "shop.example", 80, "/x.zip"},
        {"http://shop.example:abc/x.zip", "shop.example", 80, "/x.zip"},
        {"http://shop.example", "shop.example", 80, ""},
        {"http://[::1]:81/x", "[::1]", 81, "/x"},
    };
    for (const auto &c : cases) {
        QString host, path;
        // Not a port that any case expects, so splitUrl() has to set it each time.
        int port = -1;
        DownloadJob::splitUrl(QString::fromUtf8(c.url), &host, &port, &path);
        EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.url;
    }
}

TEST(DownloadJobUrl, PathIsGbkWithUnsafeBytesEscaped)
{
    EXPECT_EQ(DownloadJob::encodePath(QStringLiteral("/a b/c#d.zip")), QByteArray("/a%20b/c%23d.zip"));
    // Each Chinese character takes two GBK bytes, and each byte is escaped on its own: the first
    // becomes %C4%A3, the second %B0%E5. In UTF-8 there would be three bytes for each.
    EXPECT_EQ(DownloadJob::encodePath(QStringLiteral("/模板.zip")), QByteArray("/%C4%A3%B0%E5.zip"));
    // The characters of a query pass through unescaped, so an address may carry parameters after
    // its path.
    EXPECT_EQ(DownloadJob::encodePath(QStringLiteral("/x?y=1&z=2")), QByteArray("/x?y=1&z=2"));
}

} // namespace
