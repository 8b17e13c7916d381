// The devshop fixture against a real devshop: it starts, serves, answers the account query and stops.
#include "devshop.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Value of `key` in a form-post reply: after "key=", up to the next '%'.
QByteArray replyValue(const QByteArray &reply, const QByteArray &key)
{
    // The search takes the first match and does not look at what stands before it, so "port" would
    // also match inside "report=". In "user=ab%port=21%" the key "port" is found at 8, the value
    // runs from 13 to the '%' at 15, and the result is "21".
    const qsizetype at = reply.indexOf(key + '=');
    if (at < 0)
        return QByteArray();
    const qsizetype from = at + key.size() + 1;
    const qsizetype end = reply.indexOf('%', from);
    // A value without its closing '%' counts as absent, so a reply cut off in the middle cannot
    // pass as complete.
    return end < 0 ? QByteArray() : reply.mid(from, end - from);
}

// The documented inverse of devshop's password scrambling (devshop/README.md); the upload
// protocol carries its own copy, this one pins the contract from the server's side.
QByteArray unscramble(const QByteArray &text)
{
    // Each index from 0 to 19 appears once, so the loop fills the first 20 output positions with
    // no gap or clash. The character at i moves to order[i]: the first one lands at position 7.
    static const int order[20] = {7, 2, 15, 0, 19, 11, 4, 13, 9, 17, 1, 6, 18, 3, 14, 8, 12, 5, 16, 10};
    if (text.size() < 20)
        return text;
    // Starting from a copy keeps whatever follows the first 20 characters unmoved and unshifted.
    QByteArray out = text;
    for (int i = 0; i < 20; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            c = char('0' + (c - '0' + 7) % 10);
        else if (c >= 'a' && c <= 'z')
            c = char('a' + (c - 'a' + 21) % 26);
        else if (c >= 'A' && c <= 'Z')
            c = char('A' + (c - 'A' + 21) % 26);
        out[order[i]] = c;
    }
    return out;
}

// Gives one reply line with its line ending, or nothing on a timeout or a closed connection, so
// the caller's startsWith() fails instead of the test hanging. The 5 seconds apply to each wait,
// not to the whole line.
QByteArray ftpLine(QTcpSocket &s)
{
    while (!s.canReadLine())
        if (!s.waitForReadyRead(5000))
            return QByteArray();
    return s.readLine();
}

class DevShopFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        shop = new DevShop;
        ASSERT_TRUE(shop->start());
    }
    static void TearDownTestSuite()
    {
        delete shop;
        // Cleared so that a repeated run of the suite begins from a known state and SetUpTestSuite
        // makes a new server.
        shop = nullptr;
    }
    // The server is shared, so without this a fault or log entry from one test would reach the
    // next.
    void SetUp() override { ASSERT_TRUE(shop->reset()); }

    static DevShop *shop;
};

DevShop *DevShopFixture::shop = nullptr;

TEST_F(DevShopFixture, ServesTheProductPageInGbk)
{
    ASSERT_TRUE(shop->running());
    EXPECT_GT(shop->httpPort(), 0);
    EXPECT_GT(shop->ftpPort(), 0);
    EXPECT_EQ(shop->url("/a"), QStringLiteral("http://127.0.0.1:%1/a").arg(shop->httpPort()));
    const DevShop::Reply page = shop->get("/zadadirud/clientproduct/mainproduct.asp");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.header("Content-Type").toLower().contains("charset=gbk"));
    EXPECT_TRUE(page.body.contains("#openframe|P01|"));
    EXPECT_TRUE(page.body.contains("#uploadselffile"));
    // GB18030 contains GBK, so its decoder reads the page's GBK text.
    const QString text = QStringDecoder("GB18030").decode(page.body);
    EXPECT_TRUE(text.contains(QStringLiteral("产品中心")));
}

TEST_F(DevShopFixture, ServesATemplatePackageWithItsLength)
{
    const DevShop::Reply zip = shop->get("/zadadirud/templet/album/T1001.zip");
    ASSERT_EQ(zip.status, 200);
    EXPECT_TRUE(zip.body.startsWith("PK\x03\x04"));
    // An absent header reads as empty and converts to 0, so this also fails when the length is not
    // sent.
    EXPECT_EQ(zip.header("Content-Length").toLongLong(), zip.body.size());
    EXPECT_TRUE(QFileInfo::exists(QDir(shop->root()).filePath("templet/T1001/frameini.ini")));
}

TEST_F(DevShopFixture, AccountReplyNamesAWorkingFtpAccount)
{
    const DevShop::Reply r = shop->postForm("/zadadirud/clientupload/GetServerInfo.asp", "usercode=tester");
    ASSERT_EQ(r.status, 200);
    ASSERT_TRUE(r.body.contains("status=0"));
    EXPECT_EQ(replyValue(r.body, "host"), "127.0.0.1");
    EXPECT_EQ(replyValue(r.body, "port").toInt(), shop->ftpPort());
    EXPECT_EQ(QString::fromLatin1(replyValue(r.body, "user")), shop->ftpUser());
    const QByteArray sent = replyValue(r.body, "password");
    // unscramble() hands shorter text back unchanged, so the length is settled before its result
    // is compared.
    ASSERT_GE(sent.size(), 20);
    EXPECT_NE(QString::fromLatin1(sent), shop->ftpPassword());
    EXPECT_EQ(QString::fromLatin1(unscramble(sent)), shop->ftpPassword());

    // The account works: log in with the plain password.
    QTcpSocket ftp;
    ftp.connectToHost(QHostAddress::LocalHost, quint16(shop->ftpPort()));
    ASSERT_TRUE(ftp.waitForConnected(5000));
    // The greeting must be read before USER is sent: each ftpLine() takes one line, and a skipped
    // one would shift every later check to the wrong reply.
    EXPECT_TRUE(ftpLine(ftp).startsWith("220"));
    ftp.write("USER " + shop->ftpUser().toLatin1() + "\r\n");
    EXPECT_TRUE(ftpLine(ftp).startsWith("331"));
    ftp.write("PASS " + unscramble(sent) + "\r\n");
    EXPECT_TRUE(ftpLine(ftp).startsWith("230"));
    ftp.write("QUIT\r\n");
    ftpLine(ftp);
    EXPECT_TRUE(QFileInfo(shop->ftpRoot()).isDir());
}

TEST_F(DevShopFixture, FaultSwitchesAndRequestLog)
{
    const QByteArray path = "/zadadirud/templet/album/T1001.zip";
    // The full size is measured before a fault is set, to compare with the cut reply and with the
    // one after clearing.
    const qsizetype full = shop->get(path).body.size();
    ASSERT_TRUE(shop->setFault("cut_after", "100"));
    EXPECT_EQ(shop->get(path).body.size(), 100);
    ASSERT_TRUE(shop->clearFaults());
    EXPECT_EQ(shop->get(path).body.size(), full);

    ASSERT_TRUE(shop->setFault("no_content_length", "1", "/zadadirud/artframe/", 1));
    // This path lies outside the prefix, so it must keep its header and must not use up the single
    // firing that the next request needs.
    EXPECT_TRUE(shop->get(path).hasHeader("Content-Length"));
    EXPECT_FALSE(shop->get("/zadadirud/artframe/bkclass.html").hasHeader("Content-Length"));
    EXPECT_TRUE(shop->get("/zadadirud/artframe/bkclass.html").hasHeader("Content-Length")); // fired once

    // The downloads above are logged too; without clearing, the log would hold more than the one
    // entry expected below.
    ASSERT_TRUE(shop->clearLog());
    shop->request("POST", "/zadadirud/updata/updata.asp", "dir=1",
                  {{"User-Agent", "kovel-frame-mainapp"}, {"Content-Type", "application/x-www-form-urlencoded"}});
    const QList<QJsonObject> log = shop->requestLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value("user_agent").toString(), QStringLiteral("kovel-frame-mainapp"));
    EXPECT_EQ(log[0].value("body").toString(), QStringLiteral("dir=1"));
    // The sequence number is exclusive: asking from the last entry's own number gives nothing.
    EXPECT_TRUE(shop->requestLog(qint64(log[0].value("seq").toInt())).isEmpty());
}

TEST(DevShopLifecycle, StartsInAGivenRootAndStops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after dir and so destroyed before it: the server stops before its folder goes, even
    // when an assertion ends the test early.
    DevShop shop;
    EXPECT_FALSE(shop.running());
    ASSERT_TRUE(shop.start(dir.filePath("root")));
    EXPECT_EQ(shop.root(), dir.filePath("root"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("root/www/zadadirud/templet/calendar/T3001.zip")));
    const int port = shop.httpPort();
    shop.stop();
    EXPECT_FALSE(shop.running());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(probe.waitForConnected(1000));
    // The tree is removed here because the temporary folder's own clean-up cannot name the GBK
    // files in it.
    DevShop::removeTree(dir.filePath("root"));
}

} // namespace
