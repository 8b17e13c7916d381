// The queue killed at any moment: a program running the queue window over many package orders
// is stopped with SIGKILL at random moments and started again until nothing waits. Every order
// must end uploaded whole and confirmed, charged once, and no package that the server already
// held (in part or whole) may be sent again from its first byte.
//
// LV_KILL_ORDERS sets the number of orders (8 by default), LV_KILL_SEED the random seed.
#include "devshoptest.h"
#include "gbk.h"
#include "queueindex.h"
#include "tempdatadir.h"
#include "testfiles.h"

#include "../queue/tests/queuetest.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

#ifndef LV_QUEUE_CHILD
#define LV_QUEUE_CHILD ""
#endif

namespace {

using namespace queuetest;

double balanceOf(const DevShop &shop, const QByteArray &user)
{
    const DevShop::Reply r = shop.get("/zadadirud/cmanage/clogin.asp?user=" + user + "&password=123456");
    static const QRegularExpression balance(QStringLiteral("id=\"balance\">([0-9.\\-]+)<"));
    const QRegularExpressionMatch m = balance.match(QString::fromLatin1(r.body));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

class KillQueue : public DevShopTest
{
};

TEST_F(KillQueue, EveryOrderEndsUploadedAndConfirmedOnceWhenTheProgramIsKilledAtRandomMoments)
{
    const int orders = qEnvironmentVariableIsSet("LV_KILL_ORDERS") ? qEnvironmentVariableIntValue("LV_KILL_ORDERS") : 8;
    const quint32 seed = qEnvironmentVariableIsSet("LV_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("LV_KILL_SEED"))
                             : QRandomGenerator::system()->generate();
    std::printf("orders %d, seed %u\n", orders, seed);
    QRandomGenerator random(seed);
    ASSERT_TRUE(QFileInfo::exists(LV_QUEUE_CHILD)) << LV_QUEUE_CHILD;

    TempDataDir data;
    QTemporaryDir packages;
    ASSERT_TRUE(data.isValid() && packages.isValid());
    const DataDir dir(data.data());
    ASSERT_TRUE(s_shop->clearLog());
    const double balanceBefore = balanceOf(*s_shop, "tester");
    ASSERT_GT(balanceBefore, orders * 12.5);

    struct Order
    {
        QString run;
        QString dateFolder;
        int entry = 0;
        QByteArray bytes;
        QueueItem item;
    };
    std::vector<Order> all;
    double charged = 0;
    for (int i = 0; i < orders; ++i) {
        const ShopOrder o = shopPackageOrder(*s_shop);
        ASSERT_FALSE(o.runNumber.isEmpty());
        Order order;
        order.run = o.runNumber;
        order.bytes = randomBytes(qsizetype(random.bounded(200000, 12000000)), seed + quint32(i));
        const QString src = packages.filePath(QStringLiteral("package%1.zip").arg(i));
        ASSERT_TRUE(writeFile(src, order.bytes));
        const auto reg = registerPackage(dir, o.runNumber, src, "tester", o.amount);
        ASSERT_TRUE(reg.isValid());
        order.dateFolder = reg.dateFolder;
        order.entry = reg.entry;
        order.item = *QueueIndex::read(dir, reg.dateFolder, reg.entry);
        charged += o.amount.toDouble();
        all.push_back(order);
    }

    // Run, kill, run again. After enough kills the runs go to their end, so that the test ends.
    int kills = 0, runs = 0;
    const int maxKills = 3 * orders;
    bool finished = false;
    while (!finished && runs < 20 * orders + 20) {
        ++runs;
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(LV_QUEUE_CHILD),
                    QStringList{"--data", data.data(), "--host", s_shop->host(), "--port",
                                QString::number(s_shop->httpPort()), "--fast"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        // Every other kill comes while a package is being sent: once the first percent is reported.
        const bool whileSending = kills < maxKills && kills % 2 == 1;
        if (whileSending) {
            QElapsedTimer t;
            t.start();
            static const QRegularExpression sending(QStringLiteral("status: 上传\\.\\.[1-9][0-9]?%"));
            while (!sending.match(QString::fromUtf8(output)).hasMatch() && child.state() == QProcess::Running &&
                   t.elapsed() < 60000) {
                child.waitForReadyRead(5);
                output += child.readAll();
            }
        }
        const int killAfter = kills >= maxKills ? 600000 : whileSending ? 0 : int(random.bounded(50, 4000));
        if (child.state() != QProcess::Running || child.waitForFinished(killAfter)) {
            child.waitForFinished(60000);
            output += child.readAll();
            ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
            ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
            finished = output.endsWith("idle\n");
            continue;
        }
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        ++kills;
    }
    ASSERT_TRUE(finished) << runs << " runs";
    std::printf("runs %d, kills %d\n", runs, kills);

    // Every order uploaded, whole, and recorded.
    for (const Order &o : all) {
        EXPECT_EQ(entryKey(dir, o.dateFolder, o.entry, "status"), "2") << o.run.toStdString();
        EXPECT_EQ(entryKey(dir, o.dateFolder, o.entry, "bvalue"), "1") << o.run.toStdString();
        QByteArray rel = gbk::encode(o.item.remotePath());
        rel.replace('\\', '/');
        EXPECT_TRUE(readFile(QFile::decodeName(QFile::encodeName(s_shop->ftpRoot()) + '/' + rel)) == o.bytes)
            << o.run.toStdString();
    }
    // Charged once each: the shop takes a confirmation of a paid order as confirmed again, so a
    // repeated request costs nothing; only a kill between the shop's answer and the record can
    // cause one.
    const QJsonArray shopOrders = QJsonDocument::fromJson(s_shop->get("/__devshop/orders").body).array();
    for (const Order &o : all) {
        bool paid = false;
        for (const QJsonValue &v : shopOrders)
            if (v.toObject().value("runno").toString() == o.run)
                paid = v.toObject().value("paid").toBool();
        EXPECT_TRUE(paid) << o.run.toStdString();
    }
    EXPECT_DOUBLE_EQ(balanceOf(*s_shop, "tester"), balanceBefore - charged);
    std::map<QString, int> confirmed;
    for (const QString &run : confirmations(*s_shop))
        ++confirmed[run];
    int repeated = 0;
    for (const Order &o : all) {
        EXPECT_GE(confirmed[o.run], 1) << o.run.toStdString();
        repeated += std::max(0, confirmed[o.run] - 1);
    }
    EXPECT_LE(repeated, kills);

    // No package sent again from its first byte once the server held bytes of it: after the
    // first bytes arrived every later command for it is an append. (A package deleted after an
    // MD5 mismatch starts again, rightly.)
    std::map<QString, qint64> held;
    QStringList restarts;
    int stores = 0, appends = 0, deletes = 0;
    for (const QJsonObject &e : s_shop->requestLog()) {
        if (e.value("proto").toString() != "ftp")
            continue;
        const QString cmd = e.value("cmd").toString();
        const QString arg = e.value("arg_text").toString().replace('\\', '/');
        if (cmd == "STOR") {
            ++stores;
            if (held[arg] > 0)
                restarts.append(arg + " held " + QString::number(held[arg]));
        } else if (cmd == "APPE") {
            ++appends;
        } else if (cmd == "DELE") {
            ++deletes;
            held[arg] = 0;
        } else if (e.contains("event") && e.contains("size")) {
            const QString path = e.value("path_text").toString();
            held[path] = std::max(held[path], e.value("size").toInteger());
        }
    }
    EXPECT_TRUE(restarts.isEmpty()) << restarts.join('\n').toStdString();
    std::printf("confirmations %d (%d repeated), STOR %d, APPE %d, DELE %d\n", int(confirmations(*s_shop).size()),
                repeated, stores, appends, deletes);
}

} // namespace
