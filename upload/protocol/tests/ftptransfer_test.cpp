// The upload queue's FTP transfer against devshop: where it starts from the remote size, what it
// sends, how it verifies by size and MD5, what it writes to the upload log, and how an attempt
// fails and the next one picks up.
#include "eventwait.h"
#include "filemd5.h"
#include "ftptransfer.h"
#include "protocoltest.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

using namespace protocoltest;

namespace {

QString md5Of(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

class FtpTransferShop : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        ASSERT_TRUE(m_tmp.isValid());
        m_dataDir = m_tmp.filePath(QStringLiteral("data")) + u'/';
        ASSERT_TRUE(QDir().mkpath(m_dataDir));
    }

    static FormPost md5Post() { return FormPost::uploadQueue(s_shop->host(), s_shop->httpPort()); }
    UploadLog log() const { return UploadLog(m_dataDir); }
    std::unique_ptr<FtpTransfer> transfer(const FtpAccount &account = ftpAccount(*s_shop)) const
    {
        return std::make_unique<FtpTransfer>(account, md5Post(), log());
    }

    // A package in the temporary folder.
    QString package(const QString &name, const QByteArray &data) const
    {
        const QString path = m_tmp.filePath(name);
        return writeFile(path, data) ? path : QString();
    }

    // The remote path of a fresh order (its folders made) for a file name.
    QString order(const QString &name)
    {
        const QString run = QStringLiteral("20190107%1").arg(++m_run, 6, 10, QLatin1Char('0'));
        const QString date = QStringLiteral("2019-1-7");
        EXPECT_TRUE(transfer()->makeDirectories(date + u';' + date + u'\\' + run + u'\\'));
        return date + u'\\' + run + u'\\' + name;
    }

    // The messages of the upload log, without their time stamps; every line must carry one.
    QStringList logLines() const
    {
        QStringList out;
        const QString text = gbk::decode(readFile(log().path()));
        static const QRegularExpression stamp(
            QStringLiteral("^(.*)\\d{4}-\\d{1,2}-\\d{1,2}:\\d{1,2} \\d{1,2} \\d{1,2}$"));
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = stamp.match(line);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            out << m.captured(1);
        }
        return out;
    }
    void clearLog() const { QFile::remove(log().path()); }

    // STOR and APPE commands the server received since `since`.
    static QStringList transfers(qint64 since)
    {
        QStringList out;
        for (const auto &c : ftpCommands(*s_shop, since))
            if (c.first == QLatin1String("STOR") || c.first == QLatin1String("APPE"))
                out << c.first + u' ' + c.second;
        return out;
    }

    QTemporaryDir m_tmp;
    QString m_dataDir;
    static inline int m_run = 0; // run numbers stay unique across the tests of one server
};

TEST_F(FtpTransferShop, SendsTheWholeFileWithStorAndVerifiesIt)
{
    const QByteArray data = randomBytes(5 * 8192 + 1234, 1);
    const QString local = package(QStringLiteral("pkg.zip"), data);
    const QString remote = order(QStringLiteral("pkg.zip"));
    auto t = transfer();
    QList<qint64> progress;
    t->setProgress([&](qint64 n) { progress << n; });
    QString md5;
    const qint64 since = lastSeq(*s_shop);
    ASSERT_TRUE(t->send(local, remote, &md5));

    EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), data);
    EXPECT_EQ(transfers(since), QStringList{QStringLiteral("STOR ") + remote});
    EXPECT_EQ(t->lastOffset(), 0);
    EXPECT_EQ(t->bytesSent(), data.size());
    EXPECT_EQ(std::accumulate(progress.begin(), progress.end(), qint64(0)), data.size());
    EXPECT_EQ(md5, md5Of(data));
    EXPECT_TRUE(t->md5Computed());
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("开始ftp上传:") + local});
    // The MD5 question names the remote path, escaped.
    const QJsonObject q = s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/getfilemd5.php"));
    EXPECT_EQ(q.value("body_text").toString(), QStringLiteral("dstfile=") + remote);
    EXPECT_EQ(q.value("user_agent").toString(), QStringLiteral("Q-TunnelC"));
}

TEST_F(FtpTransferShop, StartsFromWhatTheServerHolds)
{
    const QByteArray data = randomBytes(7 * 8192 + 500, 2);
    const struct Case
    {
        const char *what;
        QByteArray remote; // on the server before the attempt; null: none
        QString command;   // "STOR", "APPE" or "" (nothing sent)
        qint64 offset;
        qint64 reportedFirst; // the first progress call: what already counts as done
    } cases[] = {
        {"no remote file", QByteArray(), "STOR", 0, -1},
        {"remote of the exact size: nothing sent", data, "", -1, data.size()},
        {"remote larger: sent again from the start", data + randomBytes(9000, 3), "STOR", 0, -1},
        {"partial remote: the rest appended", data.left(20000), "APPE", 20000, 20000},
        {"remaining length a multiple of the block", data.left(500), "APPE", 500, 500},
        {"empty remote file", QByteArray(""), "STOR", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString local = package(QStringLiteral("p.zip"), data);
        const QString remote = order(QStringLiteral("p.zip"));
        if (!c.remote.isNull()) {
            ASSERT_TRUE(writeRaw(uploadedPath(*s_shop, remote), c.remote));
        }
        auto t = transfer();
        QList<qint64> progress;
        t->setProgress([&](qint64 n) { progress << n; });
        QString notice;
        t->setNotice([&](const QString &text) { notice = text; });
        QString md5;
        const qint64 since = lastSeq(*s_shop);
        ASSERT_TRUE(t->send(local, remote, &md5));

        EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), data);
        const QStringList sent = transfers(since);
        if (c.command.isEmpty())
            EXPECT_TRUE(sent.isEmpty()) << sent.join(u',').toStdString();
        else
            EXPECT_EQ(sent, QStringList{c.command + u' ' + remote});
        EXPECT_EQ(t->lastOffset(), c.offset);
        EXPECT_EQ(t->bytesSent(), c.offset < 0 ? 0 : data.size() - c.offset);
        if (c.reportedFirst >= 0) {
            ASSERT_FALSE(progress.isEmpty());
            EXPECT_EQ(progress.first(), c.reportedFirst);
        }
        // What was already there plus what was written makes the whole file on the display.
        const qint64 shown = std::accumulate(progress.begin(), progress.end(), qint64(0));
        EXPECT_EQ(shown, data.size());
        EXPECT_EQ(md5, md5Of(data));
        EXPECT_TRUE(t->md5Computed()); // once the size matched, whatever was sent
        EXPECT_TRUE(notice.isEmpty());
        EXPECT_EQ(logLines().filter(QStringLiteral("Error")).size(), 0);
    }
    EXPECT_EQ((data.size() - 500) % FtpTransfer::kBlockSize, 0); // the multiple-of-block case is one
}

TEST_F(FtpTransferShop, KeptMd5IsNotComputedAgain)
{
    const QByteArray data = randomBytes(40000, 4);
    const QString local = package(QStringLiteral("k.zip"), data);
    const QString remote = order(QStringLiteral("k.zip"));
    // A kept MD5 is the item's: the transfer takes it as it stands. A wrong one (the file was
    // replaced since) is a mismatch, and the remote copy goes.
    QString kept = md5Of("something else");
    auto t = transfer();
    EXPECT_FALSE(t->send(local, remote, &kept));
    EXPECT_FALSE(t->md5Computed());
    EXPECT_EQ(kept, md5Of("something else"));
    EXPECT_FALSE(exists(uploadedPath(*s_shop, remote)));
    EXPECT_EQ(logLines().last(),
              QStringLiteral("MD5不匹配,原始文件值:") + kept + QStringLiteral(";上传文件:") + md5Of(data));

    QString right = md5Of(data);
    EXPECT_TRUE(t->send(local, remote, &right));
}

TEST_F(FtpTransferShop, Md5ReplyDecides)
{
    const QByteArray data = randomBytes(30000, 5);
    const QString md5 = md5Of(data);
    const struct Case
    {
        const char *what;
        QString reply; // "" leaves the server's own answer
        bool wrongMd5; // the server's fault switch
        bool ok;
        bool remoteKept; // false: deleted after a mismatch
        QString logged;  // the last log line
    } cases[] = {
        {"the server's own answer", "", false, true, true, ""},
        {"32 digits closed by %", "status=0%md5code=" + md5 + "%", false, true, true, ""},
        {"32 digits, no closing %", "status=0%md5code=" + md5, false, false, true, "GetWebFileMd5code error :"},
        {"no status=0", "status=1%md5code=" + md5 + "%", false, false, true, "GetWebFileMd5code error :"},
        {"31 digits", "status=0%md5code=" + md5.left(31) + "%", false, false, true,
         "GetWebFileMd5code error :" + md5.left(31)},
        {"32 characters that are no MD5", "status=0%md5code=" + QString(32, u'z') + "%", false, false, true,
         "GetWebFileMd5code error :" + QString(32, u'z')},
        {"upper case: compared exactly", "status=0%md5code=" + md5.toUpper() + "%", false, false, false,
         "MD5不匹配,原始文件值:" + md5 + ";上传文件:" + md5.toUpper()},
        {"another file's MD5", "", true, false, false, "MD5不匹配,原始文件值:" + md5 + ";上传文件:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString local = package(QStringLiteral("m.zip"), data);
        const QString remote = order(QStringLiteral("m.zip"));
        if (!c.reply.isEmpty()) {
            ASSERT_TRUE(s_shop->setFault("reply", c.reply, "/zadadirud/clientupload/getfilemd5.php"));
        }
        if (c.wrongMd5) {
            ASSERT_TRUE(s_shop->setFault("wrong_md5", "1"));
        }
        clearLog();
        QString kept;
        EXPECT_EQ(transfer()->send(local, remote, &kept), c.ok);
        EXPECT_EQ(kept, md5); // taken once the size matched, whatever the server answers
        EXPECT_EQ(exists(uploadedPath(*s_shop, remote)), c.remoteKept);
        const QStringList lines = logLines();
        ASSERT_FALSE(lines.isEmpty());
        if (c.logged.isEmpty())
            EXPECT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
        else
            EXPECT_TRUE(lines.last().startsWith(c.logged)) << lines.last().toStdString();
        s_shop->clearFaults();
    }
}

TEST_F(FtpTransferShop, DroppedConnectionIsResumedWithTheRestOnly)
{
    const QByteArray data = randomBytes(300000, 6);
    const QString local = package(QStringLiteral("d.zip"), data);
    const QString remote = order(QStringLiteral("d.zip"));
    ASSERT_TRUE(s_shop->setFault("ftp_drop_after", "100000", QString(), 1));
    QString md5;
    auto first = transfer();
    EXPECT_FALSE(first->send(local, remote, &md5));
    EXPECT_TRUE(md5.isEmpty()); // the size never matched
    const qint64 partial = QFileInfo(QFile::decodeName(uploadedPath(*s_shop, remote))).size();
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, data.size());

    const qint64 since = lastSeq(*s_shop);
    auto second = transfer();
    ASSERT_TRUE(second->send(local, remote, &md5));
    EXPECT_EQ(transfers(since), QStringList{QStringLiteral("APPE ") + remote});
    EXPECT_EQ(second->bytesSent(), data.size() - partial);
    EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), data);
    EXPECT_EQ(md5, md5Of(data));
}

TEST_F(FtpTransferShop, RefusedCommandIsLoggedWithItsText)
{
    const QString local = package(QStringLiteral("r.zip"), randomBytes(5000, 7));
    // No folders made: the server refuses to store into a folder that is not there.
    const QString remote = QStringLiteral("2019-1-7\\nosuchorder\\r.zip");
    EXPECT_FALSE(transfer()->send(local, remote, nullptr));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("开始ftp上传:") + local);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Error:\\d+使用命令:STOR 2019-1-7\\\\nosuchorder\\\\r\\.zip$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
}

TEST_F(FtpTransferShop, FileThatEndsEarlyIsReportedAndNotTakenForWhole)
{
    const QByteArray data = randomBytes(2 << 20, 8);
    const QString local = package(QStringLiteral("shrink.zip"), data);
    const QString remote = order(QStringLiteral("shrink.zip"));
    auto t = transfer();
    bool cut = false;
    t->setProgress([&](qint64) {
        if (!cut) {
            cut = true;
            QFile f(local);
            f.resize(100000); // another program shortens the file under the transfer
        }
    });
    QStringList notices;
    t->setNotice([&](const QString &text) { notices << text; });
    EXPECT_FALSE(t->send(local, remote, nullptr));
    EXPECT_EQ(notices, QStringList{QStringLiteral("FtpSendFilePart read error")});
    EXPECT_EQ(logLines().last(), QStringLiteral("文件长度不匹配"));
}

TEST_F(FtpTransferShop, AbortStopsAtTheNextBlockAndTheNextAttemptResumes)
{
    const QByteArray data = randomBytes(4 << 20, 9);
    const QString local = package(QStringLiteral("a.zip"), data);
    const QString remote = order(QStringLiteral("a.zip"));
    const QString stored = QFile::decodeName(uploadedPath(*s_shop, remote));
    auto t = transfer();
    qint64 seen = 0;
    bool serverHasPart = false;
    t->setProgress([&](qint64 n) {
        seen += n;
        if (seen >= 200000 && !serverHasPart) {
            // A server keeps only what it has read when the connection goes; a busy one may not
            // have read anything yet. The stop comes once it holds a part, so there is one to
            // resume from.
            serverHasPart = uiwait::waitFor([&] { return QFileInfo(stored).size() > 0; }, 20000);
            t->abort();
        }
    });
    const qint64 before = lastSeq(*s_shop);
    EXPECT_FALSE(t->send(local, remote, nullptr));
    ASSERT_TRUE(serverHasPart);
    EXPECT_LT(t->bytesSent(), data.size());
    // The server keeps the part it got once it has seen the data connection end (as cut short,
    // or as an ordinary end when the stop came between blocks); on a busy machine that can come
    // after the client's return.
    ASSERT_TRUE(uiwait::waitFor([&] {
        for (const QJsonObject &e : s_shop->requestLog(before)) {
            const QString event = e.value(QStringLiteral("event")).toString();
            if (event == QLatin1String("incomplete") || event == QLatin1String("received"))
                return true;
        }
        return false;
    }));
    const qint64 kept = QFileInfo(stored).size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, data.size());

    t->setProgress({});
    const qint64 since = lastSeq(*s_shop);
    QString md5;
    ASSERT_TRUE(t->send(local, remote, &md5)); // the request was taken by the stopped send
    const QStringList sent = transfers(since);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("APPE "))) << sent[0].toStdString();
    EXPECT_EQ(t->bytesSent(), data.size() - kept); // from where the server's part ends
    EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), data);
}

TEST_F(FtpTransferShop, AbortBeforeTheSendFailsItWithoutACommand)
{
    const QString local = package(QStringLiteral("b.zip"), randomBytes(1000, 10));
    const QString remote = order(QStringLiteral("b.zip"));
    auto t = transfer();
    t->abort();
    const qint64 since = lastSeq(*s_shop);
    EXPECT_FALSE(t->send(local, remote, nullptr));
    EXPECT_TRUE(ftpCommands(*s_shop, since).isEmpty());
}

TEST_F(FtpTransferShop, OneLoginServesAllStepsOfOneFile)
{
    // Folders, look-up, send, look-up again and (after a wrong MD5) the deletion: each attempt on
    // one control connection, so a server that limits logins counts one per attempt.
    const auto logins = [](qint64 since) {
        int n = 0;
        for (const auto &c : ftpCommands(*s_shop, since))
            n += c.first == QLatin1String("PASS");
        return n;
    };
    const QString run = QStringLiteral("20190107%1").arg(++m_run, 6, 10, QLatin1Char('0'));
    const QString folders = QStringLiteral("2019-1-7;2019-1-7\\") + run + u'\\';
    const QString remote = QStringLiteral("2019-1-7\\") + run + QStringLiteral("\\one.zip");
    const QString local = package(QStringLiteral("one.zip"), randomBytes(70000, 13));
    struct Attempt
    {
        const char *what;
        bool wrongMd5;
        bool ok;
    };
    for (const Attempt &a :
         {Attempt{"sent, then a wrong MD5 deletes it", true, false}, Attempt{"sent again and verified", false, true}}) {
        SCOPED_TRACE(a.what);
        if (a.wrongMd5) {
            ASSERT_TRUE(s_shop->setFault("wrong_md5", "1", QString(), 1));
        }
        auto t = transfer();
        const qint64 since = lastSeq(*s_shop);
        ASSERT_TRUE(t->makeDirectories(folders));
        EXPECT_EQ(t->send(local, remote, nullptr), a.ok);
        EXPECT_EQ(transfers(since), QStringList{QStringLiteral("STOR ") + remote});
        EXPECT_EQ(logins(since), 1);
    }
}

TEST_F(FtpTransferShop, OnlyTheServersTransferCompleteReplyCountsAsSent)
{
    // The server takes every byte but its session ends before it says "226": the send fails, and
    // the next attempt finds the whole file there and only verifies it.
    const QByteArray data = randomBytes(40000, 14);
    const QString local = package(QStringLiteral("c.zip"), data);
    const QString remote = order(QStringLiteral("c.zip"));
    ASSERT_TRUE(s_shop->setFault("ftp_drop_after", QString::number(data.size()), QString(), 1));
    QString md5;
    EXPECT_FALSE(transfer()->send(local, remote, &md5));
    EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), data);

    const qint64 since = lastSeq(*s_shop);
    auto second = transfer();
    ASSERT_TRUE(second->send(local, remote, &md5));
    EXPECT_TRUE(transfers(since).isEmpty());
    EXPECT_EQ(second->lastOffset(), -1);
    EXPECT_EQ(md5, md5Of(data));
}

TEST_F(FtpTransferShop, MissingOrEmptyLocalFileFailsWithoutTouchingTheServer)
{
    const QString empty = package(QStringLiteral("empty.zip"), QByteArray());
    const QString remote = order(QStringLiteral("x.zip"));
    for (const QString &local : {empty, m_tmp.filePath(QStringLiteral("none.zip")), m_tmp.path()}) {
        SCOPED_TRACE(local.toStdString());
        clearLog();
        const qint64 since = lastSeq(*s_shop);
        EXPECT_FALSE(transfer()->send(local, remote, nullptr));
        EXPECT_TRUE(ftpCommands(*s_shop, since).isEmpty());
        EXPECT_FALSE(QFile::exists(log().path()));
    }
}

TEST_F(FtpTransferShop, PasswordNeverReachesTheLog)
{
    const QString local = package(QStringLiteral("pw.zip"), randomBytes(3000, 12));
    FtpAccount wrong = ftpAccount(*s_shop);
    wrong.password += QStringLiteral("x");
    EXPECT_FALSE(transfer(wrong)->send(local, order(QStringLiteral("pw.zip")), nullptr));
    EXPECT_FALSE(transfer()->send(local, QStringLiteral("nofolder\\pw.zip"), nullptr));
    ASSERT_TRUE(s_shop->setFault("wrong_md5", "1"));
    EXPECT_FALSE(transfer()->send(local, order(QStringLiteral("pw.zip")), nullptr));
    const QByteArray text = readFile(log().path());
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(s_shop->ftpPassword().toUtf8()));
}

TEST_F(FtpTransferShop, MakeDirectoriesCreatesBothFolders)
{
    auto t = transfer();
    // A leading "/" is dropped; an existing folder is no error.
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(t->makeDirectories(QStringLiteral("/2019-12-31;/2019-12-31\\20191231000001\\")));
    EXPECT_TRUE(exists(uploadedPath(*s_shop, QStringLiteral("2019-12-31\\20191231000001"))));

    FtpAccount closed = ftpAccount(*s_shop);
    closed.port = 1; // nothing listens there
    EXPECT_FALSE(transfer(closed)->makeDirectories(QStringLiteral("2019-12-31;2019-12-31\\20191231000002\\")));
}

TEST_F(FtpTransferShop, ServersWithoutSizeOrWithDosListings)
{
    const QByteArray data = randomBytes(50000, 13);
    const struct
    {
        const char *what;
        QList<const char *> switches;
    } servers[] = {{"no SIZE", {"ftp_no_size"}}, {"no SIZE, DOS listing", {"ftp_no_size", "ftp_dos_list"}}};
    for (const auto &s : servers) {
        SCOPED_TRACE(s.what);
        for (const char *name : s.switches)
            ASSERT_TRUE(s_shop->setFault(name, "1"));
        const QString local = package(QStringLiteral("n.zip"), data);
        const QString remote = order(QStringLiteral("n.zip"));
        ASSERT_TRUE(writeRaw(uploadedPath(*s_shop, remote), data.left(12345)));
        auto t = transfer();
        ASSERT_TRUE(t->send(local, remote, nullptr));
        EXPECT_EQ(t->lastOffset(), 12345);
        EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), data);
        s_shop->clearFaults();
    }
}

} // namespace
