// The queue cycle against devshop: real form posts, real FTP, real order index files. The
// queue's own pauses are short; the transfer's and the shop's are their own.
#include "uploadqueue.h"

#include "devshoptest.h"
#include "gbk.h"
#include "queueindex.h"
#include "queuetest.h"
#include "scripteduser.h"
#include "tempdatadir.h"
#include "testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

class UploadQueueTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(packages.isValid());
        ASSERT_TRUE(s_shop->clearLog());
        dir = DataDir(data.data());
    }

    std::unique_ptr<UploadQueue> makeQueue()
    {
        auto q = std::make_unique<UploadQueue>(fastDelays());
        q->setServer(s_shop->host(), s_shop->httpPort());
        q->setDataDir(data.data());
        return q;
    }

    // A package order known to the shop, registered here with a package of `size` bytes.
    OrderRegistration::Registered order(const QString &name, qsizetype size, quint32 seed = 7,
                                        const QString &user = QStringLiteral("tester"), ShopOrder *shopOrder = nullptr)
    {
        const ShopOrder o = shopPackageOrder(*s_shop);
        EXPECT_FALSE(o.runNumber.isEmpty());
        if (shopOrder)
            *shopOrder = o;
        const QString src = size >= 0 ? makePackage(packages.path(), name, size, seed) : packages.filePath(name);
        return registerPackage(dir, o.runNumber, src, user, o.amount);
    }

    QueueItem item(const OrderRegistration::Registered &reg)
    {
        return *QueueIndex::read(dir, reg.dateFolder, reg.entry);
    }

    QByteArray onServer(const QueueItem &i) const
    {
        QByteArray rel = gbk::encode(i.remotePath());
        rel.replace('\\', '/');
        return readFile(QFile::decodeName(QFile::encodeName(s_shop->ftpRoot()) + '/' + rel));
    }

    QJsonObject shopOrderOf(const QString &run) const
    {
        const QJsonArray orders = QJsonDocument::fromJson(s_shop->get("/__devshop/orders").body).array();
        for (const QJsonValue &v : orders)
            if (v.toObject().value("runno").toString() == run)
                return v.toObject();
        return {};
    }

    TempDataDir data;
    QTemporaryDir packages;
    DataDir dir;
    ScopedUser user;
};

// One order from waiting to uploaded: the status line's steps, the package on the server byte
// for byte, the shop's confirmation and download copy, and only then the entry's status 2.
TEST_F(UploadQueueTest, AnOrderIsSentVerifiedConfirmedAndOnlyThenRecorded)
{
    const QByteArray bytes = randomBytes(100000, 11);
    ShopOrder shop;
    const auto reg = order("p1.zip", 100000, 11, "tester", &shop);
    ASSERT_TRUE(reg.isValid());
    auto q = makeQueue();
    ASSERT_TRUE(q->insertNewOrder(reg.entry, reg.dateFolder));
    ASSERT_EQ(q->pendingList()->state(0), UploadQueue::insertedRowText());

    QStringList texts;
    QString statusAtFull;
    QStringList rowStates;
    QObject::connect(q.get(), &UploadQueue::statusTextChanged, [&](const QString &t) {
        texts.append(t);
        if (t == QStringLiteral("上传..100%"))
            statusAtFull = entryKey(dir, reg.dateFolder, reg.entry, "status");
        if (!q->pendingList()->isEmpty())
            rowStates.append(q->pendingList()->state(0));
    });
    q->start();
    ASSERT_TRUE(waitFor([&] { return q->finishedList()->count() == 1; }, 30000)) << texts.join(' ').toStdString();

    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("上传中...!"));
    EXPECT_EQ(texts[1], QStringLiteral("上传..0%"));
    EXPECT_EQ(texts.back(), UploadQueue::idleText());
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("上传..100%"));
    EXPECT_EQ(rowStates.value(0), UploadQueue::uploadingRowText());
    // Verified on the server but not confirmed yet: still waiting in the index.
    EXPECT_EQ(statusAtFull, "1");

    EXPECT_TRUE(q->pendingList()->isEmpty());
    EXPECT_EQ(q->currentIndex(), 0);
    EXPECT_EQ(q->finishedList()->state(0), UploadQueue::uploadedRowText());
    EXPECT_EQ(q->finishedList()->item(0).runNumber, shop.runNumber);
    EXPECT_EQ(q->statusText(), UploadQueue::idleText());
    EXPECT_EQ(q->amountText(), UploadQueue::noDataText());
    EXPECT_EQ(q->speedText(), UploadQueue::idleText());
    EXPECT_EQ(q->percent(), 0);
    EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), "2");
    EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "bvalue"), "1");
    EXPECT_EQ(
        user.prompter.texts(),
        QStringList{QStringLiteral("重要提示!: 订单:'%1' 上传成功!请确认;\r\n如有异议或改变请及时与冲印服务商联系")
                        .arg(shop.runNumber)});

    const QueueItem sent = item(reg);
    EXPECT_EQ(onServer(sent), bytes);
    EXPECT_EQ(confirmations(*s_shop), QStringList{shop.runNumber});
    EXPECT_TRUE(shopOrderOf(shop.runNumber).value("paid").toBool());
    // The account asked with the user code, the queue's user agent on every post.
    const QList<QJsonObject> account = requestsTo(*s_shop, "/zadadirud/clientupload/GetServerInfo.asp");
    ASSERT_EQ(account.size(), 1);
    EXPECT_EQ(account[0].value("body_text").toString(), "usercode=tester");
    for (const QJsonObject &e : requestsTo(*s_shop, "/zadadirud/"))
        if (!e.value("path").toString().contains("sendorder.asp")) {
            EXPECT_EQ(e.value("user_agent").toString(), "Q-TunnelC") << e.value("path").toString().toStdString();
        }
    // The shop's download copy, asked after the confirmation.
    ASSERT_TRUE(
        waitFor([&] { return !requestsTo(*s_shop, "/zadadirud/webif/createselfdlfile.asp").isEmpty(); }, 10000));
    const QJsonObject dl = requestsTo(*s_shop, "/zadadirud/webif/createselfdlfile.asp").front();
    EXPECT_EQ(dl.value("body_text").toString(), "srcfile=" + sent.remotePath() + "&dlfile=" + sent.orderDirectory());
    // The folders once, then the package from offset 0.
    const QStringList ftp = ftpLog(*s_shop);
    EXPECT_EQ(ftp.filter(QRegularExpression("^MKD ")).size(), 2);
    EXPECT_EQ(ftp.filter(QRegularExpression("^STOR ")), QStringList{"STOR " + sent.remotePath()});
    EXPECT_TRUE(ftp.filter(QRegularExpression("^APPE ")).isEmpty());
    // The folders, look-ups, send and verification of the one attempt: one login.
    EXPECT_EQ(ftp.filter(QRegularExpression("^PASS ")).size(), 1) << ftp.join(", ").toStdString();
    EXPECT_TRUE(gbk::decode(readFile(data.path("log.txt"))).contains("开始ftp上传:" + sent.srcFile));
}

// Every tenth failed order brings the network warning; the failing order stays at the head of
// the queue and the one behind it waits.
TEST_F(UploadQueueTest, TenFailedOrdersInARowWarnOnceAndKeepTheOrderAtTheHead)
{
    const auto refused = order("p1.zip", 1000, 1, "nobody"); // no such account: the query fails
    const auto behind = order("p2.zip", 1000, 2);
    auto q = makeQueue();
    ASSERT_TRUE(q->insertNewOrder(refused.entry, refused.dateFolder));
    ASSERT_TRUE(q->insertNewOrder(behind.entry, behind.dateFolder));
    QObject::connect(q.get(), &UploadQueue::statusTextChanged, [&] {
        if (q->failures() == 10)
            q->setEnabled(false);
    });
    q->start();
    ASSERT_TRUE(waitFor([&] { return q->failures() == 10; }, 30000));
    ASSERT_TRUE(waitFor([&] { return !user.prompter.asked.isEmpty(); }, 10000)); // after its own delay

    EXPECT_EQ(user.prompter.texts(), QStringList{QStringLiteral("网冲特别提示!: 上传失败!请确认网络畅通!")});
    EXPECT_EQ(q->currentIndex(), 0);
    ASSERT_EQ(q->pendingList()->count(), 2);
    EXPECT_EQ(q->pendingList()->item(0).runNumber, item(refused).runNumber);
    EXPECT_EQ(q->pendingList()->state(0), UploadQueue::failedRowText());
    EXPECT_EQ(q->pendingList()->state(1), UploadQueue::insertedRowText());
    EXPECT_EQ(q->statusText(), QStringLiteral("上传失败!"));
    EXPECT_EQ(entryKey(dir, refused.dateFolder, refused.entry, "status"), "1");
    const QList<QJsonObject> account = requestsTo(*s_shop, "/zadadirud/clientupload/GetServerInfo.asp");
    EXPECT_EQ(account.size(), 10);
    for (const QJsonObject &e : account)
        EXPECT_EQ(e.value("body_text").toString(), "usercode=nobody");
    EXPECT_TRUE(ftpLog(*s_shop).isEmpty());
    EXPECT_TRUE(confirmations(*s_shop).isEmpty());
}

// A server that never verifies the package: ten attempts, each after a fresh account query,
// the folders made only before the first; the order fails, nothing is confirmed or recorded.
TEST_F(UploadQueueTest, APackageThatIsNeverVerifiedIsNeverReportedUploaded)
{
    ASSERT_TRUE(s_shop->setFault("wrong_md5", "1"));
    const auto reg = order("p1.zip", 20000, 3);
    auto q = makeQueue();
    ASSERT_TRUE(q->insertNewOrder(reg.entry, reg.dateFolder));
    int attemptsFailed = 0;
    QObject::connect(q->transfer(), &OrderTransfer::attemptFailed, [&] { ++attemptsFailed; });
    QObject::connect(q.get(), &UploadQueue::statusTextChanged, [&] {
        if (q->failures() == 1)
            q->setEnabled(false);
    });
    q->start();
    ASSERT_TRUE(waitFor([&] { return q->failures() == 1; }, 120000));
    EXPECT_EQ(attemptsFailed, OrderTransfer::kMaxAttempts);
    EXPECT_EQ(requestsTo(*s_shop, "/zadadirud/clientupload/GetServerInfo.asp").size(), OrderTransfer::kMaxAttempts);
    EXPECT_EQ(ftpLog(*s_shop).filter(QRegularExpression("^MKD ")).size(), 2);
    EXPECT_TRUE(confirmations(*s_shop).isEmpty());
    EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), "1");
    EXPECT_EQ(q->pendingList()->state(0), UploadQueue::failedRowText());
    EXPECT_TRUE(q->finishedList()->isEmpty());
    EXPECT_TRUE(onServer(item(reg)).isEmpty()); // deleted after the mismatch
    EXPECT_TRUE(gbk::decode(readFile(data.path("log.txt"))).contains("MD5不匹配"));
}

// The line dropped once in the middle: the next attempt appends the rest.
TEST_F(UploadQueueTest, ADroppedTransferResumesWhereTheServerStopped)
{
    ASSERT_TRUE(s_shop->setFault("ftp_drop_after", "40000", QString(), 1));
    const QByteArray bytes = randomBytes(150000, 4);
    const auto reg = order("p1.zip", 150000, 4);
    auto q = makeQueue();
    ASSERT_TRUE(q->insertNewOrder(reg.entry, reg.dateFolder));
    int attemptsFailed = 0;
    QObject::connect(q->transfer(), &OrderTransfer::attemptFailed, [&] { ++attemptsFailed; });
    q->start();
    ASSERT_TRUE(waitFor([&] { return q->finishedList()->count() == 1; }, 60000));
    EXPECT_EQ(attemptsFailed, 1);
    const QueueItem sent = item(reg);
    EXPECT_EQ(onServer(sent), bytes);
    const QStringList ftp = ftpLog(*s_shop).filter(QRegularExpression("^(STOR|APPE) "));
    EXPECT_EQ(ftp, QStringList({"STOR " + sent.remotePath(), "APPE " + sent.remotePath()}));
    EXPECT_EQ(confirmations(*s_shop), QStringList{sent.runNumber});
    EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), "2");
}

// A paused row is passed over; the queue goes on with the next one.
TEST_F(UploadQueueTest, APausedRowIsSkipped)
{
    const auto paused = order("p1.zip", 1000, 5);
    const auto next = order("p2.zip", 1000, 6);
    auto q = makeQueue();
    ASSERT_TRUE(q->insertNewOrder(paused.entry, paused.dateFolder));
    ASSERT_TRUE(q->insertNewOrder(next.entry, next.dateFolder));
    q->pendingList()->setState(0, UploadQueue::pausedRowText());
    q->start();
    ASSERT_TRUE(waitFor([&] { return q->finishedList()->count() == 1; }, 30000));
    EXPECT_EQ(q->finishedList()->item(0).runNumber, item(next).runNumber);
    ASSERT_EQ(q->pendingList()->count(), 1);
    EXPECT_EQ(q->pendingList()->state(0), UploadQueue::pausedRowText());
    // The queue's next ticks pass it over as well.
    uiwait::passTimersDueWithin(fastDelays().successTickMs + 10 * fastDelays().skipTickMs);
    EXPECT_EQ(confirmations(*s_shop), QStringList{item(next).runNumber});
    EXPECT_EQ(requestsTo(*s_shop, "/zadadirud/clientupload/GetServerInfo.asp").size(), 1);
    EXPECT_EQ(entryKey(dir, paused.dateFolder, paused.entry, "status"), "1");
}

// The shop refuses the order (the balance): its message, the order waits again and the queue
// moves on; once the shop takes it, the package already on the server is not sent again.
TEST_F(UploadQueueTest, ARefusedConfirmationKeepsTheOrderWaitingAndItsPackageIsNotSentAgain)
{
    ASSERT_TRUE(s_shop->setFault("order_status", "3", QString(), 1));
    const auto reg = order("p1.zip", 30000, 7);
    auto q = makeQueue();
    ASSERT_TRUE(q->insertNewOrder(reg.entry, reg.dateFolder));
    QString refusedState, refusedText, refusedIndex;
    QObject::connect(q.get(), &UploadQueue::statusTextChanged, [&](const QString &t) {
        if (t == UploadQueue::failedRowText() && refusedText.isEmpty()) {
            refusedText = t;
            refusedState = q->pendingList()->state(0);
            refusedIndex = entryKey(dir, reg.dateFolder, reg.entry, "status");
        }
    });
    q->start();
    ASSERT_TRUE(waitFor([&] { return q->finishedList()->count() == 1; }, 60000));
    EXPECT_EQ(refusedText, UploadQueue::failedRowText());
    EXPECT_EQ(refusedState, UploadQueue::failedRowText());
    EXPECT_EQ(refusedIndex, "1");
    const QueueItem sent = item(reg);
    ASSERT_EQ(user.prompter.asked.size(), 2);
    EXPECT_EQ(user.prompter.asked[0].caption, QStringLiteral("提示!"));
    EXPECT_EQ(user.prompter.asked[0].text, QStringLiteral("扣款失败,卡内余额不足!\r\n如需继续传输,请立刻冲值!"));
    EXPECT_EQ(user.prompter.asked[1].caption, QStringLiteral("重要提示!"));
    EXPECT_EQ(confirmations(*s_shop), QStringList({sent.runNumber, sent.runNumber}));
    EXPECT_EQ(ftpLog(*s_shop).filter(QRegularExpression("^(STOR|APPE) ")), QStringList{"STOR " + sent.remotePath()});
    EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), "2");
}

// A package missing or empty on this computer: its message on every attempt, nothing sent.
TEST_F(UploadQueueTest, AMissingOrEmptyPackageBringsItsMessageOnEveryAttempt)
{
    for (const qsizetype size : {qsizetype(-1), qsizetype(0)}) {
        SCOPED_TRACE(size);
        user.prompter.asked.clear();
        ASSERT_TRUE(s_shop->clearLog());
        const auto reg = order(QStringLiteral("gone%1.zip").arg(size), size);
        auto q = makeQueue();
        ASSERT_TRUE(q->insertNewOrder(reg.entry, reg.dateFolder));
        QObject::connect(q.get(), &UploadQueue::statusTextChanged, [&] {
            if (q->failures() == 1)
                q->setEnabled(false);
        });
        q->start();
        ASSERT_TRUE(waitFor([&] { return q->failures() == 1; }, 30000));
        const QString message = QStringLiteral("特别提示!: 原始数据包文件丢失,请恢复：\r\n") + item(reg).srcFile;
        EXPECT_EQ(user.prompter.texts(), QStringList(OrderTransfer::kMaxAttempts, message));
        EXPECT_TRUE(ftpLog(*s_shop).filter(QRegularExpression("^(STOR|APPE) ")).isEmpty());
        EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), "1");
    }
}

// "停止上传": the order being sent waits again and nothing is recorded; started again, the
// queue takes it up.
TEST_F(UploadQueueTest, StoppingTheQueueAbortsTheOrderAndStartingGoesOn)
{
    const auto reg = order("p1.zip", 2000000, 8);
    auto q = makeQueue();
    ASSERT_TRUE(q->insertNewOrder(reg.entry, reg.dateFolder));
    q->start();
    ASSERT_TRUE(waitFor([&] { return q->isWorking(); }, 10000));
    q->setEnabled(false);
    EXPECT_FALSE(q->isWorking());
    EXPECT_EQ(q->pendingList()->state(0), UploadQueue::insertedRowText());
    EXPECT_EQ(q->statusText(), UploadQueue::idleText());
    // The queue's and the transfer's timers of now are past: none started the order again.
    uiwait::passTimersDueWithin(300);
    EXPECT_FALSE(q->isWorking());
    EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), "1");
    q->setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return q->finishedList()->count() == 1; }, 60000));
    EXPECT_EQ(onServer(item(reg)), randomBytes(2000000, 8));
    EXPECT_EQ(confirmations(*s_shop).size(), 1);
}

} // namespace
