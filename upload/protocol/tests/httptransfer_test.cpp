// The editor's HTTP transfer: the frame header, the folders of an order, the framed upload to
// devshop and its size check, and the ways an attempt fails.
#include "httptransfer.h"
#include "protocoltest.h"
#include "testphotos.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace protocoltest;

namespace {

TEST(HttpFrameHeader, LayoutOfCountTagAndName)
{
    const QByteArray longName(300, 'n');
    const QString gbkName = QStringLiteral("2019-1-7\\R\\照片.jpg");
    struct Case
    {
        const char *what;
        qint64 size;
        QString name;
        QByteArray count;     // the digits at offset 0
        QByteArray nameBytes; // what stands at offset 18
    } cases[] = {
        {"a photo of 1234 bytes", 1234, QStringLiteral("2019-1-7\\R\\photo\\3.jpg"), "1234",
         "2019-1-7\\R\\photo\\3.jpg"},
        {"ten digits fill the count", 9999999999LL, QStringLiteral("a"), "9999999999", "a"},
        {"a name beyond 236 bytes is cut", 1, QString::fromLatin1(longName), "1", longName.left(236)},
        {"a Chinese name goes as GBK", 77, gbkName, "77", gbk::encode(gbkName)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray h = HttpTransfer::frameHeader(c.size, c.name);
        ASSERT_EQ(h.size(), 256);
        EXPECT_EQ(h.left(c.count.size()), c.count);
        EXPECT_EQ(h.mid(c.count.size(), 10 - c.count.size()), QByteArray(10 - c.count.size(), '\0'));
        EXPECT_EQ(h.mid(10, 8), QByteArray("Q-Tunnel"));
        EXPECT_EQ(h.mid(18, c.nameBytes.size()), c.nameBytes);
        EXPECT_EQ(h.mid(18 + c.nameBytes.size()), QByteArray(256 - 18 - c.nameBytes.size(), '\0'));
    }
}

class HttpTransferShop : public DevShopTest
{
protected:
    static FormPost post() { return FormPost::editor(s_shop->host(), s_shop->httpPort()); }

    // A camera JPEG of the order folder, as the upload dialog re-encodes one.
    QString photo(const QString &name, int w = 600, int h = 400, quint32 seed = 3)
    {
        return writePhoto(m_tmp.filePath(name), w, h, seed);
    }

    QTemporaryDir m_tmp;
};

TEST_F(HttpTransferShop, CreateDirectoriesMakesTheOrderAndPhotoFolders)
{
    ASSERT_TRUE(HttpTransfer::createDirectories(post(), QStringLiteral("2019-1-7"), QStringLiteral("20190107000123")));
    const QJsonObject r = s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/CreateDir.asp"));
    EXPECT_EQ(r.value("body").toString(),
              QStringLiteral("dirlist=2019-1-7\\;2019-1-7\\20190107000123;2019-1-7\\20190107000123\\photo;"));
    EXPECT_TRUE(exists(uploadedPath(*s_shop, QStringLiteral("2019-1-7\\20190107000123\\photo"))));
}

TEST_F(HttpTransferShop, CreateDirectoriesNeedsStatus0)
{
    const struct
    {
        const char *name, *value;
    } faults[] = {{"reply", "status=1%"}, {"reply", "done"}, {"http_status", "500"}, {"reply_delay_ms", "2500"}};
    for (const auto &f : faults) {
        SCOPED_TRACE(std::string(f.name) + "=" + f.value);
        ASSERT_TRUE(s_shop->setFault(f.name, f.value, "/zadadirud/clientupload/createdir.asp"));
        FormPost p = post();
        p.setTotalTimeoutMs(1000); // the delayed reply comes too late
        EXPECT_FALSE(HttpTransfer::createDirectories(p, QStringLiteral("2019-1-7"), QStringLiteral("20190107000124")));
        s_shop->clearFaults();
    }
}

TEST_F(HttpTransferShop, SendsTheFramedPhotoThenChecksItsSize)
{
    const QString local = photo(QStringLiteral("3.jpg"));
    const QByteArray data = readFile(local);
    ASSERT_GT(data.size(), 256 * 10);
    const QString remote = QStringLiteral("2019-1-7\\20190107000125\\photo\\3.jpg");
    HttpTransfer t(post());
    t.setUserAgent("/opt/lumivane/Atrium.exe");
    QList<qint64> chunks;
    t.setProgress([&](qint64 n) { chunks << n; });
    const qint64 since = lastSeq(*s_shop);
    ASSERT_TRUE(t.send(local, remote));

    EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), data);
    EXPECT_EQ(t.bytesSent(), data.size());
    qint64 total = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        total += chunks[i];
        if (i + 1 < chunks.size()) {
            EXPECT_EQ(chunks[i], 256) << "chunk " << i;
        }
    }
    EXPECT_EQ(total, data.size());
    EXPECT_EQ(chunks.size(), (data.size() + 255) / 256);

    const QList<QJsonObject> uploads = requests(*s_shop, "/zadadirud/clientupload/dbupload.asp", since);
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject &u = uploads.first();
    EXPECT_EQ(u.value("body_length").toInteger(), data.size() + 256);
    EXPECT_EQ(u.value("upload_count").toString(), QString::number(data.size()));
    EXPECT_EQ(u.value("upload_tag").toString(), QStringLiteral("Q-Tunnel"));
    EXPECT_EQ(u.value("upload_name_text").toString(), remote);
    EXPECT_EQ(u.value("user_agent").toString(), QStringLiteral("/opt/lumivane/Atrium.exe"));
    for (const QJsonValue &h : u.value("headers").toArray())
        EXPECT_NE(h.toArray().at(0).toString().toLower(), QStringLiteral("content-type"));
    const QList<QJsonObject> sizes = requests(*s_shop, "/zadadirud/clientupload/getfilesize.asp", since);
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_EQ(sizes.first().value("body_text").toString(), QStringLiteral("filename=") + remote);
    EXPECT_EQ(sizes.first().value("user_agent").toString(), QStringLiteral("kovel-frame-mainapp"));
}

TEST_F(HttpTransferShop, ChineseNameWithReservedCharactersIsFoundByTheSizeCheck)
{
    const QString local = photo(QStringLiteral("p.jpg"), 300, 200);
    const QString remote = QStringLiteral("2019-1-7\\20190107000126\\订单 1+1=2&说明.spf");
    HttpTransfer t(post());
    ASSERT_TRUE(t.send(local, remote));
    EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), readFile(local));
}

TEST_F(HttpTransferShop, FileSizesOfEveryChunkBoundary)
{
    // The body is the header and whole chunks; the last one is shorter unless the size is a
    // multiple of 256. A size beyond libcurl's send buffer crosses a refill.
    for (const qint64 size : {1LL, 255LL, 256LL, 257LL, 1234LL, 65280LL, 65536LL, 200001LL}) {
        SCOPED_TRACE(size);
        const QString local = m_tmp.filePath(QStringLiteral("b%1.bin").arg(size));
        const QByteArray data = randomBytes(size, quint32(size));
        ASSERT_TRUE(writeFile(local, data));
        const QString remote = QStringLiteral("2019-1-7\\20190107000127\\b%1.bin").arg(size);
        HttpTransfer t(post());
        ASSERT_TRUE(t.send(local, remote));
        EXPECT_EQ(readRaw(uploadedPath(*s_shop, remote)), data);
        // The server logs the frame it got, byte for byte.
        const QJsonObject u = s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/dbupload.asp"));
        EXPECT_EQ(u.value("body").toString().toLatin1(), HttpTransfer::frameHeader(size, remote));
    }
}

TEST_F(HttpTransferShop, AttemptFailsOnAnyBadReply)
{
    const QString local = photo(QStringLiteral("f.jpg"), 200, 150);
    const qint64 size = QFile(local).size();
    const QString upload = QStringLiteral("/zadadirud/clientupload/dbupload.asp");
    const QString sizeCheck = QStringLiteral("/zadadirud/clientupload/getfilesize.asp");
    const struct Case
    {
        const char *what;
        QString path, name, value;
    } cases[] = {
        {"upload refused", upload, "reply", "status=1%"},
        {"upload reply without status", upload, "reply", "ok"},
        {"upload answered 500", upload, "http_status", "500"},
        {"upload answered 404", upload, "http_status", "404"},
        {"size check answered 503", sizeCheck, "http_status", "503"},
        {"size check without status", sizeCheck, "reply", QStringLiteral("filelong=%1%").arg(size)},
        {"size of another file", sizeCheck, "reply", QStringLiteral("status=0%filelong=%1%").arg(size + 1)},
        {"size zero", sizeCheck, "reply", "status=0%filelong=0%"},
        {"size without its closing %", sizeCheck, "reply", QStringLiteral("status=0%filelong=%1").arg(size)},
        {"size not a number", sizeCheck, "reply", "status=0%filelong=12ab%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s_shop->setFault(c.name, c.value, c.path));
        HttpTransfer t(post());
        EXPECT_FALSE(t.send(local, QStringLiteral("2019-1-7\\20190107000128\\f.jpg")));
        s_shop->clearFaults();
    }
    // The same file and name pass once the server answers as it should.
    HttpTransfer t(post());
    EXPECT_TRUE(t.send(local, QStringLiteral("2019-1-7\\20190107000128\\f.jpg")));
}

TEST_F(HttpTransferShop, NothingIsSentForAFileThatCannotBeSent)
{
    const QString empty = m_tmp.filePath(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(writeFile(empty, QByteArray()));
    const QString local = photo(QStringLiteral("ok.jpg"), 100, 100);
    const struct
    {
        const char *what;
        QString file, remote;
    } cases[] = {
        {"missing file", m_tmp.filePath(QStringLiteral("none.jpg")), QStringLiteral("2019-1-7\\R\\none.jpg")},
        {"empty file", empty, QStringLiteral("2019-1-7\\R\\empty.jpg")},
        {"folder", m_tmp.path(), QStringLiteral("2019-1-7\\R\\dir.jpg")},
        {"empty remote name", local, QString()},
        {"remote name longer than the frame holds", local, QStringLiteral("2019-1-7\\R\\") + QString(230, u'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 since = lastSeq(*s_shop);
        HttpTransfer t(post());
        EXPECT_FALSE(t.send(c.file, c.remote));
        EXPECT_TRUE(requests(*s_shop, "/zadadirud/", since).isEmpty());
    }
}

TEST_F(HttpTransferShop, AbortAtAChunkFailsAndLeavesNoFile)
{
    const QString local = m_tmp.filePath(QStringLiteral("big.bin"));
    ASSERT_TRUE(writeFile(local, randomBytes(3 << 20, 9)));
    const QString remote = QStringLiteral("2019-1-7\\20190107000129\\big.bin");
    HttpTransfer t(post());
    int calls = 0;
    t.setProgress([&](qint64) {
        if (++calls == 1000)
            t.abort();
    });
    EXPECT_FALSE(t.send(local, remote));
    EXPECT_EQ(calls, 1000); // not one chunk after the request
    EXPECT_EQ(t.bytesSent(), 1000 * 256);
    EXPECT_FALSE(exists(uploadedPath(*s_shop, remote)));
    // The request was taken: the next send goes through.
    t.setProgress({});
    EXPECT_TRUE(t.send(local, remote));
}

TEST_F(HttpTransferShop, AbortBeforeTheSendFailsItWithoutARequest)
{
    const QString local = photo(QStringLiteral("a.jpg"), 100, 100);
    HttpTransfer t(post());
    t.abort();
    const qint64 since = lastSeq(*s_shop);
    EXPECT_FALSE(t.send(local, QStringLiteral("2019-1-7\\20190107000130\\a.jpg")));
    EXPECT_TRUE(requests(*s_shop, "/zadadirud/", since).isEmpty());
}

TEST_F(HttpTransferShop, AbortWhileTheServerIsSilentFailsTheAttempt)
{
    const QString local = photo(QStringLiteral("s.jpg"), 100, 100);
    const struct
    {
        const char *what, *path;
    } cases[] = {{"upload reply", "/zadadirud/clientupload/dbupload.asp"},
                 {"size check, after the last chunk", "/zadadirud/clientupload/getfilesize.asp"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s_shop->setFault("reply_delay_ms", "3000", c.path));
        HttpTransfer t(post());
        const qint64 since = lastSeq(*s_shop);
        // The stop comes while the client waits for the reply: once the shop has logged the
        // request, which it does before it holds the reply back.
        std::thread stopper([&] {
            QElapsedTimer waited;
            waited.start();
            while (requests(*s_shop, c.path, since).isEmpty() && waited.elapsed() < 20000) {
            }
            t.abort();
        });
        EXPECT_FALSE(t.send(local, QStringLiteral("2019-1-7\\20190107000131\\s.jpg")));
        stopper.join();
        s_shop->clearFaults();
    }
}

TEST_F(HttpTransferShop, SilentServerEndsTheAttemptAtTheIdleTimeOut)
{
    const QString local = photo(QStringLiteral("i.jpg"), 100, 100);
    ASSERT_TRUE(s_shop->setFault("reply_delay_ms", "5000", "/zadadirud/clientupload/dbupload.asp"));
    HttpTransfer t(post());
    t.setIdleTimeoutMs(500);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(t.send(local, QStringLiteral("2019-1-7\\20190107000132\\i.jpg")));
    EXPECT_LT(clock.elapsed(), 4000);
}

} // namespace
