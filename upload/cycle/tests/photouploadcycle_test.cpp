// The editor's photo upload cycle against devshop, with real JPEGs and real files: photos re-encoded to
// their print size and order files sent as they are, cycles that cannot start, a photo removed
// before its turn or changed on its way, the report to the order step, the rest after 80 failed
// attempts, pause and cancel.
#include "devshoptest.h"
#include "photoreencode.h"
#include "photouploadcycle.h"
#include "profile.h"
#include "testfiles.h"
#include "testphotos.h"
#include "uploadlistfile.h"
#include "uploadshop.h"

#include <QDir>
#include <QImageReader>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using uploadshop::served;
using uploadshop::uploadRequests;

namespace {

const QString kDate = QStringLiteral("2019-1-7");

class UploadCycleTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(s_shop->clearLog());
        static int serial = 0;
        m_run = QStringLiteral("20190107%1").arg(++serial, 6, 10, QLatin1Char('0'));
        m_folder = m_dir.path() + QStringLiteral("/data/orderpath/") + kDate + u'/' + m_run + u'/';
        ASSERT_TRUE(QDir().mkpath(m_folder));
        makeCycle({});
    }
    void TearDown() override
    {
        m_cycle.reset();
        DevShopTest::TearDown();
    }

    void makeCycle(const UploadDelays &delays)
    {
        m_cycle = std::make_unique<PhotoUploadCycle>(delays);
        m_cycle->setUploadList(&m_list);
        m_cycle->setTarget({ServerAddress(s_shop->host(), s_shop->httpPort()), m_dir.path() + u'/', m_folder, kDate,
                            m_run, listFile()});
    }
    QString listFile() const { return m_folder + QStringLiteral("upload.spf"); }
    QString remote(int index) const
    {
        return kDate + u'\\' + m_run + QStringLiteral("\\photo\\") + QString::number(index) + QStringLiteral(".jpg");
    }
    QString copyOf(int index) const { return m_folder + QStringLiteral("photo/%1.jpg").arg(index); }
    QString photo(const char *name, int w, int h, quint32 seed = 1) const
    {
        return writePhoto(m_dir.path() + QStringLiteral("/photos/") + QLatin1String(name), w, h, seed);
    }
    // A placed photo's record, appended and written whole to the photo list file as placement
    // does; the cycle is not started.
    int addPhoto(const QString &source, float w = 6, float h = 4, int unit = 0)
    {
        auto r = std::make_unique<CPhotoRecord>();
        const int index = int(m_list.size());
        r->srcFile = source;
        r->dstFile = remote(index);
        r->SizeW = w;
        r->SizeH = h;
        r->unit = unit;
        r->pageindex = 1;
        EXPECT_TRUE(UploadListFile::saveEntry(listFile(), *r, index + 1, false));
        m_list.push_back(std::move(r));
        return index;
    }
    int addOrderFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder + name;
        EXPECT_TRUE(writeFile(path, bytes));
        EXPECT_TRUE(m_cycle->appendOrderFile(path, kDate + u'\\' + m_run + u'\\' + name));
        return int(m_list.size()) - 1;
    }
    int status(int index) const { return m_list[size_t(index)]->status; }
    bool allSent() const
    {
        for (const auto &r : m_list)
            if (r->bvalue == 1 && r->status != CPhotoRecord::Uploaded)
                return false;
        return true;
    }
    bool waitDone(int ms = 30000)
    {
        return QTest::qWaitFor([&] { return m_cycle->isIdle() && allSent(); }, ms);
    }
    QString fileKey(int n, const char *key) const
    {
        Profile::forgetAll();
        return Profile::readString(listFile(), QString::number(n), QLatin1String(key), QStringLiteral("<none>"));
    }

    QTemporaryDir m_dir;
    QString m_run, m_folder;
    PhotoList m_list;
    std::unique_ptr<PhotoUploadCycle> m_cycle;
};

} // namespace

TEST_F(UploadCycleTest, PhotosGoReencodedAndOrderFilesAsTheyAre)
{
    struct Case
    {
        QSize photo;
        float w, h;
        int unit;
        QSize sent;
    };
    const Case cases[] = {
        {{3000, 2000}, 6, 4, 0, {1800, 1200}},
        {{1000, 800}, 6, 4, 0, {1000, 800}}, // never enlarged
        {{2400, 1600}, 15, 10, 1, {1800, 1200}},
        {{2000, 3000}, 6, 4, 0, {1800, 2700}},
    };
    for (const Case &c : cases)
        addPhoto(photo(QStringLiteral("p%1.jpg").arg(m_list.size()).toLatin1(), c.photo.width(), c.photo.height(),
                       quint32(m_list.size() + 1)),
                 c.w, c.h, c.unit);
    const QByteArray edit = randomBytes(70000, 3);
    const int order = addOrderFile(QStringLiteral("P01_1.spf"), edit);
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    QSignalSpy failed(m_cycle.get(), &PhotoUploadCycle::attemptFailed);
    QSignalSpy all(m_cycle.get(), &PhotoUploadCycle::allUploaded);

    m_cycle->startCycle();
    EXPECT_FALSE(m_cycle->isIdle());
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(failed.count(), 0);
    ASSERT_EQ(uploaded.count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(uploaded[i][0].toInt(), i); // in list order
    EXPECT_EQ(all.count(), 0);                // nobody asked

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QImageReader(copyOf(i)).size(), cases[i].sent);
        EXPECT_EQ(readFile(served(*s_shop, remote(i))), readFile(copyOf(i)));
        EXPECT_EQ(fileKey(i + 1, "status"), QStringLiteral("2"));
        EXPECT_EQ(fileKey(i + 1, "bvalue"), QStringLiteral("1"));
    }
    EXPECT_EQ(readFile(served(*s_shop, m_list[size_t(order)]->dstFile)), edit);
    EXPECT_EQ(fileKey(order + 1, "srcFile"), QStringLiteral("<none>")); // order files are not listed
    EXPECT_EQ(Profile::readInt(listFile(), QStringLiteral("main"), QStringLiteral("count"), 0), 4);

    // The account query, the folders, then each file and its size check, one at a time.
    QList<QJsonObject> entries;
    QStringList expected{QStringLiteral("GetServerInfo.asp"), QStringLiteral("CreateDir.asp")};
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral("dbupload.asp") << QStringLiteral("getfilesize.asp");
    EXPECT_EQ(uploadRequests(*s_shop, 0, &entries), expected);
    EXPECT_TRUE(
        entries[0].value(QStringLiteral("body_text")).toString().contains(QStringLiteral("runnumber=") + m_run));
    EXPECT_EQ(entries[1].value(QStringLiteral("body_text")).toString(),
              QStringLiteral("dirlist=%1\\;%1\\%2;%1\\%2\\photo;").arg(kDate, m_run));
    // The upload channel names the program.
    EXPECT_EQ(entries[2].value(QStringLiteral("user_agent")).toString(), m_dir.path() + QStringLiteral("/Atrium.exe"));
    EXPECT_EQ(entries[2].value(QStringLiteral("upload_name_text")).toString(), remote(0));

    // A later cycle does not ask for the account again, but makes the folders again; only the
    // changed photo goes.
    const qint64 seq = uploadshop::lastSeq(*s_shop);
    m_cycle->photoChanged(1);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(uploadRequests(*s_shop, seq),
              (QStringList{QStringLiteral("CreateDir.asp"), QStringLiteral("dbupload.asp"),
                           QStringLiteral("getfilesize.asp")}));
    EXPECT_EQ(uploaded.count(), 6);
    EXPECT_EQ(uploaded.last()[0].toInt(), 1);
}

TEST_F(UploadCycleTest, CycleThatCannotStartTellsItsOwner)
{
    struct Case
    {
        const char *name;
        const char *fault, *value, *path;
        bool records;
        QStringList requests;
    };
    const QString account = QStringLiteral("GetServerInfo.asp"), dirs = QStringLiteral("CreateDir.asp");
    const Case cases[] = {
        {"empty list", nullptr, nullptr, nullptr, false, {}},
        {"account refused", "reply", "status=1%", "/zadadirud/clientupload/GetServerInfo.asp", true, {account}},
        {"account answers an error page",
         "http_status",
         "500",
         "/zadadirud/clientupload/GetServerInfo.asp",
         true,
         {account}},
        // The account was answered above by then, so it is not asked again.
        {"folders refused", "reply", "status=1%", "/zadadirud/clientupload/CreateDir.asp", true, {account, dirs}},
        {"folders answered without status=0", "reply", "%", "/zadadirud/clientupload/CreateDir.asp", true, {dirs}},
    };
    const QString source = photo("a.jpg", 800, 600);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_shop->clearFaults());
        m_list.clear();
        if (c.records)
            addPhoto(source);
        if (c.fault) {
            ASSERT_TRUE(s_shop->setFault(QLatin1String(c.fault), QLatin1String(c.value), QLatin1String(c.path)));
        }
        const qint64 seq = uploadshop::lastSeq(*s_shop);
        QSignalSpy notStarted(m_cycle.get(), &PhotoUploadCycle::cycleNotStarted);
        m_cycle->startCycle();
        ASSERT_TRUE(notStarted.count() == 1 || notStarted.wait(10000));
        EXPECT_TRUE(m_cycle->isIdle());
        // Until an account query has been answered, every cycle asks; no file goes.
        EXPECT_EQ(uploadRequests(*s_shop, seq), c.requests);
        for (const auto &r : m_list)
            EXPECT_EQ(r->status, int(CPhotoRecord::Waiting));
    }
    // Once the shop answers, the photo goes.
    ASSERT_TRUE(s_shop->clearFaults());
    m_cycle->startCycle();
    ASSERT_TRUE(waitDone());
}

// Taken out of the product before its turn, a photo is not sent, neither in this run nor when the
// order is continued from its photo list file.
TEST_F(UploadCycleTest, PhotoRemovedBeforeItsTurn)
{
    for (int i = 0; i < 3; ++i)
        addPhoto(photo(QStringLiteral("r%1.jpg").arg(i).toLatin1(), 1200, 800, quint32(i + 5)));
    // Each upload waits a little for its reply, so the third photo's turn is well ahead.
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("reply_delay_ms"), QStringLiteral("300"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp")));
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    m_cycle->startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status(0) == CPhotoRecord::Uploading; }, 10000));
    m_cycle->photoRemoved(2);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(uploaded.count(), 2);
    EXPECT_TRUE(QFile::exists(served(*s_shop, remote(0))));
    EXPECT_TRUE(QFile::exists(served(*s_shop, remote(1))));
    EXPECT_FALSE(QFile::exists(served(*s_shop, remote(2))));
    QList<QJsonObject> entries;
    uploadRequests(*s_shop, 0, &entries);
    for (const QJsonObject &e : entries)
        EXPECT_NE(e.value(QStringLiteral("upload_name_text")).toString(), remote(2));
    EXPECT_EQ(m_list[2]->bvalue, 0);
    EXPECT_EQ(status(2), int(CPhotoRecord::Waiting));

    // The photo list file says so too: an order continued later does not want it.
    EXPECT_EQ(fileKey(3, "bvalue"), QStringLiteral("0"));
    EXPECT_EQ(fileKey(3, "status"), QStringLiteral("0"));
    PhotoList restored;
    Profile::forgetAll();
    UploadListFile::read(listFile(), restored);
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(restored[2]->bvalue, 0);
    EXPECT_EQ(restored[0]->status, int(CPhotoRecord::Uploaded));
}

// A photo whose file is gone is held and reported, not tried again and again: the others go,
// nothing is sent for it, and it goes once it has a file again.
TEST_F(UploadCycleTest, PhotoWhoseFileIsGoneIsHeldAndReported)
{
    addPhoto(photo("here.jpg", 900, 600, 61));
    const int gone = addPhoto(m_dir.path() + QStringLiteral("/photos/gone.jpg"));
    addPhoto(photo("there.jpg", 900, 600, 62));
    QSignalSpy missing(m_cycle.get(), &PhotoUploadCycle::sourceMissing);
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    QSignalSpy failed(m_cycle.get(), &PhotoUploadCycle::attemptFailed);
    m_cycle->startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_cycle->isIdle() && uploaded.count() == 2; }, 20000));
    ASSERT_TRUE(missing.count() == 1 || missing.wait(5000));
    EXPECT_EQ(missing[0][0].toInt(), gone);
    EXPECT_EQ(m_cycle->missingRecord(), gone);
    EXPECT_EQ(m_cycle->recordName(gone), QStringLiteral("gone.jpg"));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(m_cycle->hasWanted());
    EXPECT_FALSE(QFile::exists(served(*s_shop, remote(gone))));

    // Not in the folder named: still held. Where it is: it goes.
    EXPECT_FALSE(m_cycle->findMissing(gone, m_dir.path()));
    const QString found = photo("elsewhere/gone.jpg", 800, 600, 63);
    ASSERT_TRUE(m_cycle->findMissing(gone, QFileInfo(found).path()));
    EXPECT_EQ(m_list[size_t(gone)]->srcFile, found);
    EXPECT_EQ(fileKey(gone + 1, "srcFile"), found);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(uploaded.count(), 3);
    EXPECT_EQ(m_cycle->missingRecord(), -1);
}

// A record dropped while its bytes are on the way stops at the next chunk: a failed attempt,
// nothing stored on the server, the record not uploaded.
TEST_F(UploadCycleTest, RecordDroppedOnItsWayStopsAtTheNextChunk)
{
    const QByteArray big = randomBytes(96 << 20, 11);
    const int index = addOrderFile(QStringLiteral("big.zip"), big);
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    QSignalSpy failed(m_cycle.get(), &PhotoUploadCycle::attemptFailed);
    m_cycle->startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_cycle->channelDone() > 0; }, 20000));
    m_cycle->photoRemoved(index);
    ASSERT_TRUE(failed.count() == 1 || failed.wait(20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_cycle->isIdle(); }, 5000));
    EXPECT_EQ(uploaded.count(), 0);
    EXPECT_EQ(m_cycle->failures(), 1);
    EXPECT_EQ(m_list[0]->bvalue, 0);
    EXPECT_EQ(status(0), int(CPhotoRecord::Waiting));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/dbupload.asp")).isEmpty(); }, 10000));
    const QJsonObject e = s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/dbupload.asp"));
    EXPECT_LT(e.value(QStringLiteral("upload_received")).toDouble(), double(big.size()));
    EXPECT_FALSE(e.value(QStringLiteral("upload_stored")).toBool());
    EXPECT_FALSE(QFile::exists(served(*s_shop, m_list[0]->dstFile)));
}

// A photo that takes a new source while it is on its way: that attempt fails and the photo goes
// again, as the new source re-encoded. Its entry says "not uploaded" meanwhile.
TEST_F(UploadCycleTest, PhotoChangedOnItsWayGoesAgain)
{
    const QString first = photo("first.jpg", 2400, 1600, 21);
    const QString second = photo("second.jpg", 1600, 2400, 22);
    const int index = addPhoto(first);
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("reply_delay_ms"), QStringLiteral("1500"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp"), 1));
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    QSignalSpy failed(m_cycle.get(), &PhotoUploadCycle::attemptFailed);
    m_cycle->startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_cycle->channelName().isEmpty(); }, 10000));
    EXPECT_EQ(m_cycle->channelName(), QStringLiteral("0.jpg"));
    m_list[0]->srcFile = second;
    m_list[0]->SizeW = 8;
    m_list[0]->SizeH = 6;
    m_cycle->photoChanged(index);
    EXPECT_EQ(fileKey(1, "status"), QStringLiteral("0")); // being uploaded is written as waiting
    EXPECT_EQ(fileKey(1, "srcFile"), second);
    ASSERT_TRUE(waitDone());
    ASSERT_EQ(failed.count(), 1);
    ASSERT_EQ(uploaded.count(), 1);
    // 8 x 6 inches: 2400 x 1800 covered by a portrait 1600 x 2400 photo is more than it has.
    EXPECT_EQ(QImageReader(copyOf(0)).size(), QSize(1600, 2400));
    EXPECT_EQ(readFile(served(*s_shop, remote(0))), readFile(copyOf(0)));
    EXPECT_EQ(fileKey(1, "status"), QStringLiteral("2"));
}

// The order step hears once that everything it waits for is on the server.
TEST_F(UploadCycleTest, AllUploadedOnceWhenOnlyOrderFilesWereLeft)
{
    addPhoto(photo("a.jpg", 900, 600, 31));
    addPhoto(photo("b.jpg", 900, 600, 32));
    m_cycle->startCycle();
    ASSERT_TRUE(waitDone());

    QSignalSpy all(m_cycle.get(), &PhotoUploadCycle::allUploaded);
    m_cycle->setNotify(true);
    addOrderFile(QStringLiteral("P01_1.spf"), randomBytes(3000, 1));
    addOrderFile(QStringLiteral("orderinfo.spf"), randomBytes(500, 2));
    m_cycle->startCycle();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(all.count(), 1);
    // Nothing left: later cycles say nothing more.
    m_cycle->startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_cycle->isIdle(); }, 10000));
    m_cycle->photoChanged(0);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(all.count(), 2); // the changed photo was wanted again, and went

    // With photos still to go, the report comes after the last record, not before.
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    addPhoto(photo("c.jpg", 900, 600, 33));
    addOrderFile(QStringLiteral("P02_2.spf"), randomBytes(800, 3));
    QSignalSpy all2(m_cycle.get(), &PhotoUploadCycle::allUploaded);
    QObject::connect(m_cycle.get(), &PhotoUploadCycle::allUploaded, m_cycle.get(),
                     [&] { EXPECT_EQ(uploaded.count(), 2); });
    m_cycle->startCycle();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(all2.count(), 1);
}

// 80 failed attempts in a cycle rest the upload (five seconds by default); the 81st attempt begins
// with a new directory creation (the account is not asked again).
TEST_F(UploadCycleTest, EightyFailuresRestThenANewCycle)
{
    EXPECT_EQ(UploadDelays().restMs, 5000);
    EXPECT_EQ(UploadDelays().failuresBeforeRest, 80);
    UploadDelays delays;
    delays.restMs = 400;
    makeCycle(delays);
    const int index = addOrderFile(QStringLiteral("P01_1.spf"), randomBytes(2000, 5));
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("http_status"), QStringLiteral("500"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp")));
    QSignalSpy failed(m_cycle.get(), &PhotoUploadCycle::attemptFailed);
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    m_cycle->startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() >= 80; }, 120000));
    EXPECT_TRUE(m_cycle->isIdle()); // resting
    EXPECT_EQ(m_cycle->failures(), 0);
    EXPECT_EQ(status(index), int(CPhotoRecord::Waiting));

    // The shop recovers during the rest; the next cycle gets the file through.
    ASSERT_TRUE(s_shop->clearFaults());
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploaded.count() == 1; }, 20000));
    QList<QJsonObject> entries;
    const QStringList requests = uploadRequests(*s_shop, 0, &entries);
    QStringList expected{QStringLiteral("GetServerInfo.asp"), QStringLiteral("CreateDir.asp")};
    for (int i = 0; i < 80; ++i)
        expected << QStringLiteral("dbupload.asp");
    expected << QStringLiteral("CreateDir.asp") << QStringLiteral("dbupload.asp") << QStringLiteral("getfilesize.asp");
    EXPECT_EQ(requests, expected);
    ASSERT_EQ(entries.size(), expected.size());
    const double rest =
        entries[82].value(QStringLiteral("time")).toDouble() - entries[81].value(QStringLiteral("time")).toDouble();
    EXPECT_GE(rest, 0.39);
    EXPECT_EQ(failed.count(), 80);
}

TEST_F(UploadCycleTest, PauseLetsTheTransferGoAndALaterCycleSendsItWhole)
{
    const QByteArray bytes = randomBytes(4 << 20, 41);
    const int index = addOrderFile(QStringLiteral("pkg.zip"), bytes);
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("reply_delay_ms"), QStringLiteral("2000"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp"), 1));
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    QSignalSpy failed(m_cycle.get(), &PhotoUploadCycle::attemptFailed);
    m_cycle->startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_cycle->channelName().isEmpty(); }, 10000));
    EXPECT_EQ(m_cycle->channelName(), QStringLiteral("pkg.zip"));
    EXPECT_EQ(m_cycle->channelTotal(), bytes.size());

    m_cycle->pause();
    EXPECT_TRUE(m_cycle->isIdle());
    EXPECT_TRUE(m_cycle->channelName().isEmpty());
    // The stopped attempt is given back as failed at once; the list stays.
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(status(index), int(CPhotoRecord::Waiting));
    EXPECT_EQ(m_list.size(), 1u);
    EXPECT_EQ(uploaded.count(), 0);

    const qint64 seq = uploadshop::lastSeq(*s_shop);
    m_cycle->startCycle();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(uploaded.count(), 1);
    QList<QJsonObject> entries;
    uploadRequests(*s_shop, seq, &entries);
    ASSERT_FALSE(entries.isEmpty());
    const QJsonObject sent = s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/dbupload.asp"));
    EXPECT_EQ(qint64(sent.value(QStringLiteral("upload_received")).toDouble()), bytes.size()); // no resume
    EXPECT_EQ(readFile(served(*s_shop, m_list[0]->dstFile)), bytes);
}

// A cancel empties the list and the texts at once; a cycle started right after it waits for the
// stopped transfer's thread, then sends the new list.
TEST_F(UploadCycleTest, CancelEmptiesTheListAndANewListGoesAfterIt)
{
    addOrderFile(QStringLiteral("old.zip"), randomBytes(2 << 20, 51));
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("reply_delay_ms"), QStringLiteral("3000"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp"), 1));
    QSignalSpy uploaded(m_cycle.get(), &PhotoUploadCycle::recordUploaded);
    QSignalSpy failed(m_cycle.get(), &PhotoUploadCycle::attemptFailed);
    QSignalSpy cleared(m_cycle.get(), &PhotoUploadCycle::textsCleared);
    m_cycle->startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_cycle->channelName().isEmpty(); }, 10000));
    m_cycle->cancel();
    EXPECT_TRUE(m_cycle->isIdle());
    EXPECT_TRUE(m_list.empty());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(m_cycle->channelName().isEmpty());
    EXPECT_EQ(m_cycle->channelDone(), 0);
    EXPECT_TRUE(m_cycle->stateText().isEmpty());
    EXPECT_EQ(m_cycle->smallText(), QStringLiteral("上传空闲"));

    // The next order's file, while the old transfer is still winding down.
    const QByteArray next = randomBytes(5000, 52);
    const int index = addOrderFile(QStringLiteral("new.spf"), next);
    m_cycle->startCycle();
    ASSERT_TRUE(waitDone());
    ASSERT_EQ(uploaded.count(), 1);
    EXPECT_EQ(uploaded[0][0].toInt(), index);
    EXPECT_EQ(failed.count(), 0); // the old list's report belongs to no record
    EXPECT_EQ(readFile(served(*s_shop, m_list[0]->dstFile)), next);
    EXPECT_EQ(m_list.size(), 1u);
}
