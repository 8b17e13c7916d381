// Fault campaign: package orders through the FTP transfer with the upload queue's retry rule, and
// photos through the HTTP transfer with the photo upload's retries, while devshop drops
// connections, stalls, answers wrongly and restarts its FTP server at random. Every upload must
// end verified with the server's copy identical to the source, no success may be reported for a
// copy that is not, and the server may hold no other file when the campaign is over.
//
// Size: LV_CAMPAIGN_PACKAGES (default 6), LV_CAMPAIGN_PHOTOS (default 12), LV_CAMPAIGN_SEED
// (default 2019). The figures go to standard output and to the test's properties.
#include "eventwait.h"
#include "ftptransfer.h"
#include "httptransfer.h"
#include "orderconfirmation.h"
#include "orderpaths.h"
#include "protocoltest.h"
#include "testphotos.h"
#include "uploadaccount.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <thread>

using namespace protocoltest;

namespace {

int knob(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v >= 0 ? v : fallback;
}

// The client's limits during the campaign: short, so that a stall is noticed in a second instead
// of the channel's 30 s (the time-outs themselves are what is tested elsewhere).
constexpr int kIdleTimeoutMs = 800;
constexpr int kStallMs = 2000;     // longer than the idle time-out: the attempt fails
constexpr int kShortStallMs = 300; // shorter: the attempt goes through
constexpr int kQueueAttempts = 10; // per order and round, then the order waits for the next round
constexpr int kPhotoAttempts = 40; // per photo
constexpr int kRounds = 6;
constexpr double kFaultRate = 0.6;

struct Figures
{
    qint64 items = 0, attempts = 0, failedAttempts = 0, payloadBytes = 0, bytesSent = 0, rounds = 0;
    std::map<std::string, int> injected;
    std::map<std::string, int> fired; // from the server's log: drops and restarts it carried out
    qint64 ms = 0;
    QStringList errors;
};

struct Fault
{
    const char *label;
    std::function<void(DevShop &, QRandomGenerator &, qint64 size)> set;
};

void fault(DevShop &shop, const char *name, const QString &value, const char *path = nullptr)
{
    shop.setFault(QString::fromLatin1(name), value, path ? QString::fromLatin1(path) : QString(), 1);
}

// Faults of one package attempt; each fires at most once.
const QList<Fault> &ftpFaults()
{
    static const QList<Fault> faults = {
        {"ftp drop",
         [](DevShop &s, QRandomGenerator &g, qint64 size) {
             fault(s, "ftp_drop_after", QString::number(g.bounded(qMax<qint64>(1, size))));
         }},
        {"ftp stall beyond the time-out",
         [](DevShop &s, QRandomGenerator &g, qint64 size) {
             s.setFault("ftp_stall_after", QString::number(g.bounded(qMax<qint64>(1, size))));
             fault(s, "ftp_stall_ms", QString::number(kStallMs));
         }},
        {"ftp short stall",
         [](DevShop &s, QRandomGenerator &g, qint64 size) {
             s.setFault("ftp_stall_after", QString::number(g.bounded(qMax<qint64>(1, size))));
             fault(s, "ftp_stall_ms", QString::number(kShortStallMs));
         }},
        {"ftp server restart",
         [](DevShop &s, QRandomGenerator &g, qint64 size) {
             s.setFault("ftp_restart_ms", QString::number(100 + g.bounded(500)));
             fault(s, "ftp_restart_after", QString::number(g.bounded(qMax<qint64>(1, size))));
         }},
        {"wrong md5", [](DevShop &s, QRandomGenerator &, qint64) { fault(s, "wrong_md5", "1"); }},
        {"md5 reply without its %",
         [](DevShop &s, QRandomGenerator &, qint64) {
             fault(s, "reply", "status=0%md5code=0123456789abcdef0123456789abcdef",
                   "/zadadirud/clientupload/getfilemd5.php");
         }},
        {"md5 query 500", [](DevShop &s, QRandomGenerator &,
                             qint64) { fault(s, "http_status", "500", "/zadadirud/clientupload/getfilemd5.php"); }},
        {"account refused",
         [](DevShop &s, QRandomGenerator &, qint64) {
             fault(s, "reply", "status=1%", "/zadadirud/clientupload/getserverinfo.asp");
         }},
        {"account names a dead port",
         [](DevShop &s, QRandomGenerator &, qint64) {
             fault(s, "reply", "status=0%port=1%", "/zadadirud/clientupload/getserverinfo.asp");
         }},
        {"server without SIZE", [](DevShop &s, QRandomGenerator &, qint64) { s.setFault("ftp_no_size", "1"); }},
    };
    return faults;
}

// Faults of one photo attempt.
const QList<Fault> &httpFaults()
{
    static const QList<Fault> faults = {
        {"http drop",
         [](DevShop &s, QRandomGenerator &g, qint64 size) {
             fault(s, "http_drop_after", QString::number(g.bounded(size + 256)),
                   "/zadadirud/clientupload/dbupload.asp");
         }},
        {"http stall beyond the time-out",
         [](DevShop &s, QRandomGenerator &g, qint64 size) {
             s.setFault("http_stall_after", QString::number(g.bounded(size + 256)));
             fault(s, "http_stall_ms", QString::number(kStallMs), "/zadadirud/clientupload/dbupload.asp");
         }},
        {"http short stall",
         [](DevShop &s, QRandomGenerator &g, qint64 size) {
             s.setFault("http_stall_after", QString::number(g.bounded(size + 256)));
             fault(s, "http_stall_ms", QString::number(kShortStallMs), "/zadadirud/clientupload/dbupload.asp");
         }},
        {"upload answered 500", [](DevShop &s, QRandomGenerator &,
                                   qint64) { fault(s, "http_status", "500", "/zadadirud/clientupload/dbupload.asp"); }},
        {"upload refused", [](DevShop &s, QRandomGenerator &,
                              qint64) { fault(s, "reply", "status=1%", "/zadadirud/clientupload/dbupload.asp"); }},
        {"size query 503", [](DevShop &s, QRandomGenerator &,
                              qint64) { fault(s, "http_status", "503", "/zadadirud/clientupload/getfilesize.asp"); }},
        {"wrong size",
         [](DevShop &s, QRandomGenerator &g, qint64) { fault(s, "wrong_size", g.bounded(2) ? "1" : "-1"); }},
        {"size reply too late",
         [](DevShop &s, QRandomGenerator &, qint64) {
             fault(s, "reply_delay_ms", QString::number(kStallMs), "/zadadirud/clientupload/getfilesize.asp");
         }},
    };
    return faults;
}

void injectMaybe(const QList<Fault> &faults, DevShop &shop, QRandomGenerator &gen, qint64 size, Figures *f)
{
    if (gen.generateDouble() >= kFaultRate)
        return;
    const Fault &chosen = faults.at(int(gen.bounded(int(faults.size()))));
    chosen.set(shop, gen, size);
    ++f->injected[chosen.label];
}

void countFired(const DevShop &shop, Figures *f)
{
    for (const QJsonObject &e : shop.requestLog()) {
        const QString event = e.value("event").toString();
        if (event == QLatin1String("dropped") || event == QLatin1String("restart"))
            ++f->fired[(e.value("proto").toString() + u' ' + event).toStdString()];
    }
}

// Every file under the shop's upload folder must be one of `expected` (path relative to it, "/"
// separated) and hold exactly its bytes; nothing else may be there.
// Whether the FTP server greets now. Before another attempt the campaign waits for that instead
// of the queue's pause: a restart keeps the server away for a while, and no attempt is spent on a
// server that is not there.
bool ftpGreets(const DevShop &shop)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(shop.ftpPort()));
    if (!probe.waitForConnected(1000))
        return false;
    QByteArray greeting;
    while (!greeting.contains('\n') && probe.waitForReadyRead(1000))
        greeting += probe.readAll();
    return greeting.startsWith("220");
}

// A stalled upload that the client gave up on is still being read by its server thread for a
// moment, into the temporary file the shop never takes for a photo; it must go once that ends.
bool temporaryFilesLeft(const QByteArray &root)
{
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root.toStdString()))
        if (entry.is_regular_file() && entry.path().filename().string().find(".part") != std::string::npos)
            return true;
    return false;
}

void checkServerFiles(const DevShop &shop, const QMap<QByteArray, QString> &expected, Figures *f)
{
    const QByteArray root = QFile::encodeName(shop.ftpRoot());
    uiwait::waitFor([&] { return !temporaryFilesLeft(root); }, 3 * kStallMs);
    int seen = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root.toStdString())) {
        if (!entry.is_regular_file())
            continue;
        const QByteArray path = QByteArray::fromStdString(entry.path().string());
        const QByteArray rel = path.mid(root.size() + 1);
        if (!expected.contains(rel)) {
            f->errors << QStringLiteral("unexpected file on the server: %1").arg(QString::fromLatin1(rel));
            continue;
        }
        ++seen;
        if (readRaw(path) != readFile(expected.value(rel)))
            f->errors << QStringLiteral("server copy differs: %1").arg(QString::fromLatin1(rel));
    }
    if (seen != expected.size())
        f->errors << QStringLiteral("%1 of %2 files on the server").arg(seen).arg(expected.size());
}

// Package orders with the queue's rule: per order an account query and the folders, then up to ten
// attempts, each after an account query; an order that used them up waits for the next round.
void runPackages(DevShop &shop, const QString &folder, int count, quint32 seed, Figures *f)
{
    QRandomGenerator gen(seed);
    struct Item
    {
        OrderPaths paths;
        QString local;
        QString md5;
    };
    QList<Item> pending;
    QMap<QByteArray, QString> expected;
    for (int i = 0; i < count; ++i) {
        // Sizes up to 3 MB; some a whole number of blocks.
        qint64 size = 1 + gen.bounded(3 << 20);
        if (i % 5 == 0)
            size = FtpTransfer::kBlockSize * (1 + gen.bounded(300));
        const QString local = folder + QStringLiteral("/pkg%1.zip").arg(i);
        writeFile(local, randomBytes(size, seed + quint32(i)));
        const OrderPaths paths = OrderPaths::ofRunNumber(
            QStringLiteral("20190107%1").arg(i + 1, 6, 10, QLatin1Char('0')), QStringLiteral("包%1.zip").arg(i));
        pending.append({paths, local, QString()});
        QByteArray rel = gbk::encode(paths.remotePath());
        rel.replace('\\', '/');
        expected.insert(rel, local);
        f->payloadBytes += size;
    }
    f->items = count;
    const FormPost post = FormPost::uploadQueue(shop.host(), shop.httpPort());
    const UploadLog log(folder + u'/');
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < kRounds && !pending.isEmpty(); ++round) {
        ++f->rounds;
        QList<Item> later;
        for (Item &item : pending) {
            const qint64 size = QFileInfo(item.local).size();
            FtpAccount account{shop.host(), 21, QStringLiteral("kovel"), QStringLiteral("default")};
            bool done = false;
            injectMaybe(ftpFaults(), shop, gen, size, f);
            bool started = UploadAccount::queryByUserCode(post, QStringLiteral("tester"), &account);
            if (started) {
                FtpTransfer dirs(account, post, log);
                dirs.setIdleTimeoutMs(kIdleTimeoutMs);
                started = dirs.makeDirectories(item.paths.directoryList());
            }
            for (int attempt = 0; started && attempt < kQueueAttempts && !done; ++attempt) {
                if (attempt > 0) {
                    uiwait::waitFor([&] { return ftpGreets(shop); }, 10000);
                    injectMaybe(ftpFaults(), shop, gen, size, f);
                    if (!UploadAccount::queryByUserCode(post, QStringLiteral("tester"), &account)) {
                        ++f->attempts;
                        ++f->failedAttempts;
                        shop.clearFaults();
                        continue;
                    }
                }
                FtpTransfer t(account, post, log);
                t.setIdleTimeoutMs(kIdleTimeoutMs);
                ++f->attempts;
                done = t.send(item.local, item.paths.remotePath(), &item.md5);
                f->bytesSent += t.bytesSent();
                shop.clearFaults();
                if (!done) {
                    ++f->failedAttempts;
                    continue;
                }
                // Reported uploaded: the server's copy must be the file, now.
                if (readRaw(uploadedPath(shop, item.paths.remotePath())) != readFile(item.local))
                    f->errors << QStringLiteral("reported verified, but differs: %1").arg(item.paths.remotePath());
                if (OrderConfirmation::confirm(post, item.paths.runNumber) != OrderConfirmation::Outcome::Confirmed)
                    f->errors << QStringLiteral("not confirmed: %1").arg(item.paths.runNumber);
            }
            shop.clearFaults();
            if (!started) {
                ++f->attempts; // the order could not start: it fails as an attempt does
                ++f->failedAttempts;
            }
            if (!done)
                later.append(item);
        }
        pending = later;
    }
    f->ms = clock.elapsed();
    for (const Item &item : pending)
        f->errors << QStringLiteral("never uploaded: %1").arg(item.paths.remotePath());
    countFired(shop, f);
    checkServerFiles(shop, expected, f);
    if (readFile(log.path()).contains(shop.ftpPassword().toUtf8()))
        f->errors << QStringLiteral("the FTP password is in the upload log");
}

// Photos of orders of ten, with the photo upload's rule: the folders once per order, then every
// photo tried again until it is uploaded.
void runPhotos(DevShop &shop, const QString &folder, int count, quint32 seed, Figures *f)
{
    QRandomGenerator gen(seed);
    QMap<QByteArray, QString> expected;
    QList<QPair<QString, QString>> photos; // local, remote name
    for (int i = 0; i < count; ++i) {
        const int w = 200 + int(gen.bounded(1400));
        const int h = 200 + int(gen.bounded(1000));
        const QString local = writePhoto(folder + QStringLiteral("/photo%1.jpg").arg(i), w, h, seed + quint32(i));
        const QString run = QStringLiteral("20190108%1").arg(i / 10 + 1, 6, 10, QLatin1Char('0'));
        const QString remote = QStringLiteral("2019-1-8\\%1\\photo\\%2.jpg").arg(run).arg(i % 10);
        photos.append({local, remote});
        QByteArray rel = gbk::encode(remote);
        rel.replace('\\', '/');
        expected.insert(rel, local);
        f->payloadBytes += QFileInfo(local).size();
    }
    f->items = count;
    f->rounds = 1;
    FormPost post = FormPost::editor(shop.host(), shop.httpPort());
    post.setIdleTimeoutMs(kIdleTimeoutMs);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < photos.size(); ++i) {
        if (i % 10 == 0) {
            const QString run = QStringLiteral("20190108%1").arg(i / 10 + 1, 6, 10, QLatin1Char('0'));
            int tries = 0;
            while (!HttpTransfer::createDirectories(post, QStringLiteral("2019-1-8"), run) && ++tries < 5) {
            }
        }
        const auto &[local, remote] = photos.at(i);
        const qint64 size = QFileInfo(local).size();
        bool done = false;
        for (int attempt = 0; attempt < kPhotoAttempts && !done; ++attempt) {
            injectMaybe(httpFaults(), shop, gen, size, f);
            HttpTransfer t(post);
            t.setIdleTimeoutMs(kIdleTimeoutMs);
            ++f->attempts;
            done = t.send(local, remote);
            f->bytesSent += t.bytesSent();
            shop.clearFaults();
            if (!done)
                ++f->failedAttempts;
            else if (readRaw(uploadedPath(shop, remote)) != readFile(local))
                f->errors << QStringLiteral("reported uploaded, but differs: %1").arg(remote);
        }
        if (!done)
            f->errors << QStringLiteral("never uploaded: %1").arg(remote);
    }
    f->ms = clock.elapsed();
    countFired(shop, f);
    checkServerFiles(shop, expected, f);
}

void report(const char *what, const Figures &f)
{
    std::cout << what << ": " << f.items << " items, " << f.attempts << " attempts (" << f.failedAttempts
              << " failed), " << f.rounds << " rounds, " << f.payloadBytes << " payload bytes, " << f.bytesSent
              << " bytes sent, " << f.ms << " ms\n";
    int injected = 0;
    for (const auto &[label, n] : f.injected) {
        std::cout << "  injected " << label << ": " << n << '\n';
        injected += n;
    }
    std::cout << "  injected in all: " << injected << '\n';
    for (const auto &[label, n] : f.fired)
        std::cout << "  carried out by the server, " << label << ": " << n << '\n';
    ::testing::Test::RecordProperty(std::string(what) + "_attempts", int(f.attempts));
    ::testing::Test::RecordProperty(std::string(what) + "_faults", injected);
    ::testing::Test::RecordProperty(std::string(what) + "_ms", int(f.ms));
}

TEST(FaultCampaign, EveryUploadEndsVerifiedAndIdentical)
{
    const int packages = knob("LV_CAMPAIGN_PACKAGES", 6);
    const int photos = knob("LV_CAMPAIGN_PHOTOS", 12);
    const quint32 seed = quint32(knob("LV_CAMPAIGN_SEED", 2019));
    std::cout << "campaign: " << packages << " packages, " << photos << " photos, seed " << seed << '\n';
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // One server for each kind of upload, so that the faults of one never meet the other.
    DevShop ftpShop, httpShop;
    ASSERT_TRUE(ftpShop.start());
    ASSERT_TRUE(httpShop.start());
    QDir().mkpath(tmp.filePath("packages"));
    QDir().mkpath(tmp.filePath("photos"));

    Figures ftp, http;
    std::thread queue([&] { runPackages(ftpShop, tmp.filePath("packages"), packages, seed, &ftp); });
    std::thread editor([&] { runPhotos(httpShop, tmp.filePath("photos"), photos, seed + 1, &http); });
    queue.join();
    editor.join();
    report("packages (FTP)", ftp);
    report("photos (HTTP)", http);
    EXPECT_TRUE(ftp.errors.isEmpty()) << ftp.errors.join(u'\n').toStdString();
    EXPECT_TRUE(http.errors.isEmpty()) << http.errors.join(u'\n').toStdString();
}

} // namespace
