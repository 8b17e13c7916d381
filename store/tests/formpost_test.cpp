// The form-post request against devshop, its escaping and reply helpers, and the upload frame header.
#include "devshoptest.h"
#include "formpost.h"
#include "gbk.h"
#include "httpclient.h"
#include "uploadframe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(FormPostEscape, TenCharacterTable)
{
    struct Case
    {
        QByteArray in, out;
    };
    const QList<Case> cases = {
        {" /%", "%20%2f%25"},
        {"%!+ /?#&=~", "%25%21%2B%20%2f%3F%23%26%3D%7E"},
        {"%25", "%2525"}, // "%" first: inserted escapes are not escaped again
        {"2019-1-7\\R\\a.zip", "2019-1-7\\R\\a.zip"},
        {"C:\\photo\\x.jpg", "C:\\photo\\x.jpg"},
        {"dir=1", "dir%3D1"},
        {"plain-text_1.2*'()", "plain-text_1.2*'()"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormPost::escape(c.in), c.out) << c.in.constData();

    // GBK bytes pass unchanged, including trail bytes that look like ASCII punctuation ("紐" is
    // 0xBC 0x7E, whose trail byte is "~").
    const QByteArray chinese = gbk::encode(QStringLiteral("照片\\封面"));
    EXPECT_EQ(FormPost::escape(chinese), chinese);
    const QByteArray tilde = gbk::encode(QStringLiteral("紐約~箏"));
    ASSERT_EQ(tilde.mid(1, 1), QByteArray("~"));
    EXPECT_EQ(FormPost::escape(tilde), gbk::encode(QStringLiteral("紐約")) + "%7E" + gbk::encode(QStringLiteral("箏")));
    EXPECT_EQ(FormPost::escape(QStringLiteral("D:\\紐約 1.zip")), QStringLiteral("D:\\紐約%201.zip"));
    EXPECT_EQ(FormPost::escape(QStringLiteral("2019-1-7\\R\\照片 1.jpg")), QStringLiteral("2019-1-7\\R\\照片%201.jpg"));

    // A lead byte without a valid trail byte (0x40-0x7E, 0x80-0xFE) is a byte of its own: what
    // follows it is escaped as ever, so it cannot smuggle a field separator into the body.
    const QList<Case> broken = {
        {"\x81=x", "\x81%3Dx"}, {"\xFE&a=1", "\xFE%26a%3D1"}, {"\xA0 ", "\xA0%20"}, {"\xC5\x7F", "\xC5\x7F"},
        {"\xC5", "\xC5"},
    };
    for (const Case &c : broken)
        EXPECT_EQ(FormPost::escape(c.in), c.out) << c.in.toHex().constData();
}

TEST(FormPostReply, ContainsAndValue)
{
    EXPECT_TRUE(FormPost::contains("xxstatus=0yy", "status=0"));
    EXPECT_FALSE(FormPost::contains("status=1", "status=0"));
    EXPECT_FALSE(FormPost::contains("", "status=0"));

    struct Case
    {
        QString reply, key, terminator, value;
    };
    const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QList<Case> cases = {
        {"status=0md5code=" + md5 + "%", "md5code=", "%", md5},
        {"status=0md5code=" + md5, "md5code=", "%", ""}, // no closing "%": empty
        {"status=0", "md5code=", "%", ""},
        {"status=0host=1.2.3.4%user=kovel%port=21%", "user=", "%", "kovel"},
        {"status=0host=%", "host=", "%", ""},
        {"update=2019-01-20\n", "update=", "\n", "2019-01-20"},
        {"update=2019-01-20\n", "update=", "", "2019-01-20\n"},
        {"a=1%a=2%", "a=", "%", "1"}, // the first occurrence counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormPost::value(c.reply, c.key, c.terminator), c.value) << c.reply.toStdString();
    EXPECT_EQ(FormPost::value("status=0filelong=1234%", "filelong="), QStringLiteral("1234"));
}

TEST(FormPostVariants, AgentPortAndChunk)
{
    struct Case
    {
        FormPost post;
        QByteArray agent;
        int port, chunk;
    };
    const QList<Case> cases = {
        {FormPost::mainProgram("shop", 8080), "kovel-frame-mainapp", 8080, 499},
        {FormPost::editor("shop"), "kovel-frame-mainapp", 80, 499},
        {FormPost::printDesk("shop"), "kovel-frame-mainapp", 80, 1999},
        {FormPost::uploadQueue("shop"), "Q-TunnelC", 80, 499},
        {FormPost::uploadQueue("shop", 8081), "Q-TunnelC", 8081, 499},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.post.userAgent(), c.agent);
        EXPECT_EQ(c.post.host(), QStringLiteral("shop"));
        EXPECT_EQ(c.post.port(), c.port);
        EXPECT_EQ(c.post.readChunk(), c.chunk);
        // Every wait is bounded: connect, silence, the whole call and the reply's size.
        EXPECT_EQ(c.post.connectTimeoutMs(), 10000);
        EXPECT_EQ(c.post.idleTimeoutMs(), 30000);
        EXPECT_EQ(c.post.totalTimeoutMs(), 120000);
        EXPECT_EQ(c.post.replyLimit(), 1 << 20);
    }
}

TEST(UploadFrame, HeaderLayout)
{
    const QByteArray name = gbk::encode(QStringLiteral("2019-1-7\\R\\photo\\照片.jpg"));
    const QByteArray h = uploadFrameHeader(1234, name);
    ASSERT_EQ(h.size(), 256);
    EXPECT_EQ(h.left(4), QByteArray("1234"));
    EXPECT_EQ(h.mid(4, 6), QByteArray(6, '\0'));
    EXPECT_EQ(h.mid(10, 8), QByteArray("Q-Tunnel"));
    EXPECT_EQ(h.mid(18, name.size()), name);
    EXPECT_EQ(h.mid(18 + name.size()), QByteArray(256 - 18 - name.size(), '\0'));

    const QByteArray longName(300, 'n');
    const QByteArray cut = uploadFrameHeader(9999999999LL, longName);
    ASSERT_EQ(cut.size(), 256);
    EXPECT_EQ(cut.left(10), QByteArray("9999999999"));
    EXPECT_EQ(cut.mid(18, 236), QByteArray(236, 'n'));
    EXPECT_EQ(cut.right(2), QByteArray(2, '\0'));
}

class FormPostServer : public DevShopTest
{
protected:
    static FormPost variant() { return FormPost::uploadQueue(s_shop->host(), s_shop->httpPort()); }
};

TEST_F(FormPostServer, UpdateCheckReply)
{
    const QString reply =
        FormPost::mainProgram(s_shop->host(), s_shop->httpPort()).post("/zadadirud/updata/updata.asp", "dir=1");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("update="))) << reply.toStdString();
}

TEST_F(FormPostServer, ReplyLongerThanOneChunkArrivesWhole)
{
    // Many read chunks of every variant, with GBK text that straddles chunk borders.
    QString text = QStringLiteral("status=0%");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("第%1项=价格%2;").arg(i).arg(i * 7);
    text += QStringLiteral("md5code=end%");
    ASSERT_GT(gbk::byteLength(text), 3 * 1999);
    ASSERT_TRUE(s_shop->setFault("reply", text));
    EXPECT_EQ(FormPost::printDesk(s_shop->host(), s_shop->httpPort()).post("/zadadirud/updata/updata.asp", "dir=1"),
              text);
    EXPECT_EQ(variant().post("/zadadirud/clientupload/getfilemd5.php", "dstfile=x"), text);
}

TEST_F(FormPostServer, PrintCatalogueReply)
{
    const QString reply = FormPost::printDesk(s_shop->host(), s_shop->httpPort())
                              .post("/zadadirud/other/getproductini.asp", "storeid=1&password=kovel");
    EXPECT_TRUE(reply.contains(QStringLiteral("printsnumb=")));
    EXPECT_TRUE(reply.contains(QStringLiteral("name=自定义尺寸"))); // decoded from GBK
    EXPECT_TRUE(reply.endsWith(QStringLiteral("status=0")));
}

TEST_F(FormPostServer, SeveralThreadsAtOnce)
{
    // Each call opens its own handles: the update thread and the transfer threads post side by side.
    std::vector<QString> replies(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < replies.size(); ++i)
        threads.emplace_back([&, i] {
            replies[i] = variant().post("/zadadirud/clientupload/getserverinfo.asp",
                                        i % 2 ? "usercode=tester" : "usercode=poor");
        });
    for (std::thread &t : threads)
        t.join();
    for (const QString &reply : replies) {
        EXPECT_TRUE(FormPost::contains(reply, "status=0")) << reply.toStdString();
        EXPECT_EQ(FormPost::value(reply, "port="), QString::number(s_shop->ftpPort()));
    }
}

TEST_F(FormPostServer, UnreachableServerGivesEmpty)
{
    // A loopback port nobody listens on refuses at once. An unanswered connect would end after the
    // 10 s connect time-out with the same empty result.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closedPort = probe.serverPort();
    probe.close();
    EXPECT_EQ(FormPost::editor("127.0.0.1", closedPort).post("/zadadirud/updata/updata.asp", "dir=1"), QString());
    EXPECT_EQ(FormPost::editor(QString(), 80).post("/x", "dir=1"), QString());
}

TEST_F(FormPostServer, SilentServerGivesEmptyWithinTheIdleTimeOut)
{
    // It takes the connection (the kernel completes it) and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    FormPost post = FormPost::uploadQueue("127.0.0.1", silent.serverPort());
    post.setIdleTimeoutMs(250);
    QString reply = QStringLiteral("unset");
    QElapsedTimer clock;
    clock.start();
    std::future<void> done =
        std::async(std::launch::async, [&] { reply = post.post("/zadadirud/updata/updata.asp", "dir=1"); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        silent.close(); // resets the waiting connection, so the call ends
        done.wait();
        FAIL() << "still waiting after 10 s";
    }
    EXPECT_LT(clock.elapsed(), 850);
    EXPECT_EQ(reply, QString());
}

TEST_F(FormPostServer, ReplyLongerThanTheLimitGivesEmpty)
{
    // updata.asp answers "update=<date>\n"; the switch adds filler bytes after it.
    const qint64 text = QByteArray("update=2018-11-08\n").size();
    const struct
    {
        qint64 pad;
        bool whole;
    } cases[] = {{FormPost::kReplyLimit - text, true}, {FormPost::kReplyLimit - text + 1, false}, {200 << 20, false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(s_shop->setFault("reply_pad", QString::number(c.pad)));
        const QString reply = variant().post("/zadadirud/updata/updata.asp", "dir=1");
        EXPECT_EQ(reply.size(), c.whole ? text + c.pad : 0) << c.pad;
        if (c.whole) {
            EXPECT_TRUE(reply.startsWith(QStringLiteral("update=2018-11-08\n")));
        }
    }
}

TEST_F(FormPostServer, ErrorStatusGivesEmpty)
{
    // An error page is not a reply: callers would search it for keys.
    EXPECT_EQ(variant().post("/zadadirud/no/such/endpoint.asp", "a=1"), QString());
    ASSERT_TRUE(s_shop->setFault("http_status", "500"));
    EXPECT_EQ(variant().post("/zadadirud/updata/updata.asp", "dir=1"), QString());
}

TEST_F(FormPostServer, FrameUploadArrivesWholeAndIsMeasured)
{
    // The editor's photo upload: frame header + file bytes as one raw body, then the size query.
    QByteArray photo(70000, '\0');
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char((i * 131) % 251);
    const QString remote = QStringLiteral("2019-1-7\\20190107001\\photo\\封面 1+1.jpg");
    const QByteArray body = uploadFrameHeader(photo.size(), gbk::encode(remote)) + photo;
    HttpClient client("Atrium.exe");
    qint64 at = 0;
    const HttpResult r = client.postRaw(s_shop->host(), s_shop->httpPort(), "/zadadirud/clientupload/dbupload.asp",
                                        body.size(), [&](char *buf, qint64 max) {
                                            const qint64 n = qMin<qint64>(qMin<qint64>(max, 256), body.size() - at);
                                            memcpy(buf, body.constData() + at, size_t(n));
                                            at += n;
                                            return n;
                                        });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(FormPost::contains(gbk::decode(r.body), "status=0")) << r.body.constData();
    // devshop stores it under the remote name, backslashes as folders, the name's GBK bytes kept.
    QByteArray stored;
    const QByteArray onDisk = QFile::encodeName(s_shop->ftpRoot()) + "/2019-1-7/20190107001/photo/" +
                              gbk::encode(QStringLiteral("封面 1+1.jpg"));
    if (FILE *f = std::fopen(onDisk.constData(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            stored.append(buf, qsizetype(n));
        std::fclose(f);
    }
    EXPECT_EQ(stored, photo);

    // The shop decodes the form as any form decoder does: a raw "+" is a blank, so the name goes
    // escaped ("%2B" comes back as "+").
    const FormPost editor = FormPost::editor(s_shop->host(), s_shop->httpPort());
    const QString reply =
        editor.post("/zadadirud/clientupload/getfilesize.asp", "filename=" + FormPost::escape(remote));
    EXPECT_TRUE(FormPost::contains(reply, "status=")) << reply.toStdString();
    EXPECT_EQ(FormPost::value(reply, "filelong="), QString::number(photo.size()));
    const QString raw = editor.post("/zadadirud/clientupload/getfilesize.asp", "filename=" + remote);
    EXPECT_EQ(FormPost::value(raw, "filelong="), QStringLiteral("0"));
}

} // namespace
