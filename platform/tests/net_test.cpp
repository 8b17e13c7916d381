// HttpClient and FtpClient against devshop on loopback, and the exact request bytes against a
// one-shot socket peer.
#include "devshoptest.h"
#include "ftpclient.h"
#include "gbk.h"
#include "httpclient.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>

namespace {

// A file named by raw bytes (a GBK name is no valid local 8-bit text for QFile).
bool writeRawPath(const QByteArray &path, const QByteArray &data)
{
    // fopen gets the bytes unchanged, so the name on disk is exactly what the caller encoded. The
    // folder must exist already, since nothing here creates it.
    FILE *f = std::fopen(path.constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data.constData(), 1, size_t(data.size()), f) == size_t(data.size());
    // fclose writes out what is still buffered, so a late write error may show only there. It
    // stands first in the expression so that the file is closed even when fwrite fell short.
    return std::fclose(f) == 0 && ok;
}

// Lets the system pick a free port and releases it again, so a connection to it is refused as long
// as nobody else takes it in the meantime. Port 1 stands in when no port could be opened.
int closedLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 1;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Takes one HTTP request on loopback while the client call runs on a thread, keeps the request's
// bytes and answers with `reply`.
class OneShotPeer
{
public:
    OneShotPeer() { m_server.listen(QHostAddress::LocalHost); }
    int port() const { return m_server.serverPort(); }

    // Runs `call` on a thread of its own, because the blocking socket waits here occupy the
    // calling thread. Once the headers and the declared body have arrived, the reply is written
    // and the connection closed. The join comes last, so whatever the call stored by reference can
    // be read as soon as serve returns. The result is the raw request, empty when no client
    // connected within 10 s.
    template <class Call> QByteArray serve(Call &&call, const QByteArray &reply)
    {
        std::thread client(std::forward<Call>(call));
        QByteArray request;
        if (m_server.waitForNewConnection(10000)) {
            QTcpSocket *s = m_server.nextPendingConnection();
            // -1 until the blank line after the headers is seen, then the size of the whole
            // request. With that line at index 120 and a Content-Length of 2000 it becomes 2000 +
            // 120 + 4 = 2124; without a Content-Length it is 124, the headers alone.
            qint64 wanted = -1;
            // Bytes can still be buffered after the client has closed, so the loop also runs while
            // any are unread. A client that sends less than it declared ends the loop by closing,
            // not by reaching `wanted`.
            while (s->state() == QAbstractSocket::ConnectedState || s->bytesAvailable()) {
                if (!s->bytesAvailable() && !s->waitForReadyRead(5000))
                    break;
                request += s->readAll();
                const qsizetype end = request.indexOf("\r\n\r\n");
                if (end >= 0 && wanted < 0) {
                    wanted = 0;
                    // Splitting at the line feed leaves a carriage return at the end of the lines,
                    // which trimmed() removes before the number is read. 15 is the length of
                    // "content-length:".
                    for (const QByteArray &line : request.left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            wanted = line.mid(15).trimmed().toLongLong();
                    wanted += end + 4;
                }
                if (wanted >= 0 && request.size() >= wanted)
                    break;
            }
            s->write(reply);
            // A client that stops reading early has closed by now.
            while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() > 0)
                if (!s->waitForBytesWritten(5000))
                    break;
            s->disconnectFromHost();
            if (s->state() != QAbstractSocket::UnconnectedState)
                s->waitForDisconnected(2000);
            delete s;
        }
        client.join();
        return request;
    }

    // Gives the value of the first header whose name matches regardless of case, without the
    // blanks around it. A missing header and an empty one both give an empty array; hasHeader
    // tells them apart.
    static QByteArray header(const QByteArray &request, const QByteArray &name)
    {
        const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    static bool hasHeader(const QByteArray &request, const QByteArray &name)
    {
        // The line feed put before the name ties the match to the start of a line, so the same
        // text inside a value or in the request line does not count.
        const QByteArray head = request.left(request.indexOf("\r\n\r\n")).toLower();
        return head.contains("\n" + name.toLower() + ":");
    }
    static QByteArray body(const QByteArray &request) { return request.mid(request.indexOf("\r\n\r\n") + 4); }

private:
    QTcpServer m_server;
};

// The declared length of 8 is the size of "status=0". Tests check both the length and the body
// against this reply, so the two must change together.
const QByteArray kOkReply = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nstatus=0";

// A loopback port whose connections the kernel completes and nobody ever reads or answers: the
// server that accepted and then went silent.
class SilentPeer
{
public:
    SilentPeer() { m_server.listen(QHostAddress::LocalHost); }
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server; // no event loop runs while a call waits, so nothing is ever accepted
};

// Runs `call` on a thread. Returns how long it took in ms, or -1 when it was still waiting after
// `limitMs`; `stop` then ends it, so a hanging call fails the test instead of stalling the suite.
qint64 timedCall(const std::function<void()> &call, const std::function<void()> &stop, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    // Without launch::async the call might be deferred until wait(), and wait_for would then never
    // report it as ready.
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::milliseconds(limitMs)) == std::future_status::ready)
        return clock.elapsed();
    // `stop` has to make the call return, because the wait after it has no limit. Only then may
    // the caller's objects, which both functions hold by reference, go out of scope.
    stop();
    done.wait();
    return -1;
}

// The %20 already in the path must not be encoded a second time, both cache headers go out without
// being asked for, and the extra header line is passed on. With no sink given, the reply's body
// lands in r.body.
TEST(HttpWire, GetAsksPastEveryCache)
{
    OneShotPeer peer;
    HttpResult r;
    const QByteArray req = peer.serve(
        [&] {
            HttpClient c("http-get-kovelzel");
            r = c.get("127.0.0.1", peer.port(), "/zadadirud/a%20b.jpg", {"X-Extra: 1"}, {}, {});
        },
        kOkReply);
    EXPECT_TRUE(req.startsWith("GET /zadadirud/a%20b.jpg HTTP/1.1\r\n")) << req.constData();
    EXPECT_EQ(OneShotPeer::header(req, "User-Agent"), QByteArray("http-get-kovelzel"));
    EXPECT_EQ(OneShotPeer::header(req, "Cache-Control"), QByteArray("no-cache"));
    EXPECT_EQ(OneShotPeer::header(req, "Pragma"), QByteArray("no-cache"));
    EXPECT_EQ(OneShotPeer::header(req, "X-Extra"), QByteArray("1"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentLength, 8);
    EXPECT_EQ(r.body, QByteArray("status=0"));
}

// A blank becomes %20 and each GBK byte above ASCII its own escape: 照片 is D5 D5 C6 AC in GBK,
// hence %D5%D5%C6%AC. The %2f in the query keeps its lower case, which shows that existing escapes
// are neither decoded nor written anew.
TEST(HttpWire, GetEncodesBlanksAndGbkBytesOfThePath)
{
    OneShotPeer peer;
    const QByteArray path = "/zadadirud/lib/a b/" + gbk::encode(QStringLiteral("照片")) + ".jpg?x=%2f";
    const QByteArray req = peer.serve(
        [&] {
            HttpClient c("http-get-kovelzel");
            c.get("127.0.0.1", peer.port(), path, {}, {}, {});
        },
        kOkReply);
    EXPECT_TRUE(req.startsWith("GET /zadadirud/lib/a%20b/%D5%D5%C6%AC.jpg?x=%2f HTTP/1.1\r\n")) << req.constData();
}

TEST(HttpWire, FormPostSendsTheBodyAsIs)
{
    // Longer than curl's 1 kB threshold for "Expect: 100-continue", which the shop never answers.
    const QByteArray body = "dstfile=2019-1-7\\R\\" + QByteArray(2000, 'a') + "&x=%2f";
    OneShotPeer peer;
    HttpResult r;
    const QByteArray req = peer.serve(
        [&] {
            HttpClient c("Q-TunnelC");
            r = c.postForm("127.0.0.1", peer.port(), "/zadadirud/clientupload/getfilemd5.php", body);
        },
        kOkReply);
    EXPECT_TRUE(req.startsWith("POST /zadadirud/clientupload/getfilemd5.php HTTP/1.1\r\n"));
    // Searched as raw bytes because there is no blank after the colon; header() would trim that
    // difference away.
    EXPECT_TRUE(req.contains("\r\nContent-Type:application/x-www-form-urlencoded\r\n")) << req.left(400).constData();
    EXPECT_EQ(OneShotPeer::header(req, "User-Agent"), QByteArray("Q-TunnelC"));
    EXPECT_EQ(OneShotPeer::header(req, "Content-Length"), QByteArray::number(body.size()));
    EXPECT_FALSE(OneShotPeer::hasHeader(req, "Expect"));
    // The backslashes and the %2f arrive unchanged, so any encoding of form values is up to the
    // caller.
    EXPECT_EQ(OneShotPeer::body(req), body);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, QByteArray("status=0"));
}

// The body comes from a reader callback that hands out at most 256 bytes at a time, so the 5256
// bytes take at least 21 calls. The server must still see one body of the declared length, and the
// progress reports must end at the full size.
TEST(HttpWire, RawPostHasDeclaredLengthAndNoContentType)
{
    const QByteArray payload = randomBytes(256 + 5000, 7);
    OneShotPeer peer;
    HttpResult r;
    QList<qint64> progress;
    const QByteArray req = peer.serve(
        [&] {
            HttpClient c("Atrium.exe");
            c.setProgress([&](qint64 done, qint64) {
                progress << done;
                return true;
            });
            qint64 at = 0;
            r = c.postRaw("127.0.0.1", peer.port(), "/zadadirud/clientupload/dbupload.asp", payload.size(),
                          [&](char *buf, qint64 max) {
                              // Three limits apply: the room offered, 256 bytes a piece, and what
                              // is left. When nothing is left the last one gives 0, which tells
                              // the client that the data has ended.
                              const qint64 n = qMin<qint64>(qMin<qint64>(max, 256), payload.size() - at);
                              memcpy(buf, payload.constData() + at, size_t(n));
                              at += n;
                              return n;
                          });
        },
        kOkReply);
    EXPECT_FALSE(OneShotPeer::hasHeader(req, "Content-Type")) << req.left(400).constData();
    EXPECT_FALSE(OneShotPeer::hasHeader(req, "Expect"));
    EXPECT_EQ(OneShotPeer::header(req, "Content-Length"), QByteArray::number(payload.size()));
    EXPECT_EQ(OneShotPeer::body(req), payload);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, QByteArray("status=0"));
    // last() must not be called on an empty list, so this check has to end the test when no
    // progress was reported.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), payload.size());
}

// Declares 1000 bytes but delivers at most 100 and then reports the end. The call must fail with
// an error text instead of waiting for the rest. The peer stops reading when the client closes, or
// after 5 s without data.
TEST(HttpWire, RawPostShorterThanDeclaredFailsWithoutHanging)
{
    OneShotPeer peer;
    HttpResult r;
    peer.serve(
        [&] {
            HttpClient c("Atrium.exe");
            bool once = false;
            r = c.postRaw("127.0.0.1", peer.port(), "/up", 1000, [&](char *buf, qint64 max) -> qint64 {
                if (once)
                    return 0; // the file ended early
                once = true;
                memset(buf, 'x', size_t(qMin<qint64>(max, 100)));
                return qMin<qint64>(max, 100);
            });
        },
        kOkReply);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

// No reply is ever received, so status keeps 0 and contentLength keeps -1, the value for an
// unknown length. A refused connection is an error and not an abort, since nobody asked for the
// stop.
TEST(HttpWire, UnreachableServerFailsAtOnce)
{
    HttpClient c("http-get-kovelzel");
    const HttpResult r = c.get("127.0.0.1", closedLoopbackPort(), "/x", {}, {}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.contentLength, -1);
}

// Connecting succeeds at once, because the kernel completes it without the server's help, so what
// ends the call must be the idle limit. The allowance is 250 + 600 = 850 ms, far below the 5000 ms
// for connecting, so a call that waited for the wrong limit fails here.
TEST(HttpWire, SilentServerEndsEveryCallWithinTheIdleTimeOut)
{
    SilentPeer peer;
    const int idleMs = 250;
    const QByteArray body(8 << 20, 'x'); // more than the socket buffers take, so the upload stalls too
    const struct
    {
        const char *what;
        std::function<HttpResult(HttpClient &)> call;
    } cases[] = {
        {"get", [&](HttpClient &c) { return c.get("127.0.0.1", peer.port(), "/a.zip", {}, {}, {}); }},
        {"form post", [&](HttpClient &c) { return c.postForm("127.0.0.1", peer.port(), "/f.asp", "dir=1"); }},
        {"raw post",
         [&](HttpClient &c) {
             qint64 at = 0;
             return c.postRaw("127.0.0.1", peer.port(), "/up.asp", body.size(), [&](char *buf, qint64 max) {
                 // The position is kept outside the reader, so a call that follows a partial read
                 // goes on where the last one stopped.
                 const qint64 n = qMin(max, body.size() - at);
                 memcpy(buf, body.constData() + at, size_t(n));
                 at += n;
                 return n;
             });
         }},
    };
    for (const auto &c : cases) {
        HttpClient client("http-get-kovelzel");
        client.setConnectTimeoutMs(5000);
        client.setIdleTimeoutMs(idleMs);
        HttpResult r;
        // timedCall returns only after the call has ended, even when it had to be stopped, so `r`
        // and `client` can be used on this thread afterwards without a lock.
        const qint64 took = timedCall([&] { r = c.call(client); }, [&] { client.abort(); }, 10000);
        ASSERT_GE(took, 0) << c.what << ": still waiting after 10 s";
        EXPECT_LT(took, idleMs + 600) << c.what;
        EXPECT_FALSE(r.ok) << c.what;
        // Past the ASSERT above, abort() has not been called, so a set flag would mean that the
        // client reports a time-out as an abort.
        EXPECT_FALSE(r.aborted) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
    }
}

// In FTP the server speaks first, so a silent one leaves the client waiting for the greeting
// before it can log in. Every operation gets stuck at that same point and must give up by the idle
// limit, whatever it was about to do.
TEST(FtpWire, SilentServerEndsEveryCallWithinTheIdleTimeOut)
{
    SilentPeer peer;
    const int idleMs = 250;
    QTemporaryDir tmp;
    const QString local = tmp.filePath("a.bin");
    // The local file has to exist, or the upload would fail for want of it and prove nothing about
    // the time-out.
    ASSERT_TRUE(writeFile(local, randomBytes(1000, 3)));
    const struct
    {
        const char *what;
        std::function<bool(FtpClient &)> call;
    } cases[] = {
        {"directory", [](FtpClient &f) { return f.makeDirectory("d"); }},
        {"look-up",
         [](FtpClient &f) {
             bool exists = false;
             qint64 size = 0;
             return f.lookUp("a.bin", &exists, &size);
         }},
        {"upload", [&](FtpClient &f) { return f.upload("a.bin", local, 0); }},
        {"delete", [](FtpClient &f) { return f.remove("a.bin"); }},
    };
    for (const auto &c : cases) {
        FtpClient ftp({QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("kovel"), QStringLiteral("pw")});
        ftp.setConnectTimeoutMs(5000);
        ftp.setIdleTimeoutMs(idleMs);
        // Starts as true, so the test passes only when the call itself reports the failure.
        bool ok = true;
        const qint64 took = timedCall([&] { ok = c.call(ftp); }, [&] { ftp.abort(); }, 10000);
        ASSERT_GE(took, 0) << c.what << ": still waiting after 10 s";
        EXPECT_LT(took, idleMs + 600) << c.what;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(ftp.lastError().isEmpty()) << c.what;
    }
}

TEST(HttpWire, TricklingReplyEndsAtTheTotalTimeOut)
{
    // One byte every 50 ms never trips the idle time-out; the whole call still has its limit.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    HttpResult r;
    std::thread client([&] {
        HttpClient c("Q-TunnelC");
        c.setIdleTimeoutMs(1000);
        // Shorter than the idle limit, and far below the roughly 10 s that 200 bytes at one per 50
        // ms would take. As the bytes keep coming, an end within the 2000 ms checked below points
        // to this limit.
        c.setTotalTimeoutMs(400);
        r = c.postForm("127.0.0.1", server.serverPort(), "/f.asp", "dir=1");
    });
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket *s = server.nextPendingConnection();
    s->waitForReadyRead(2000);
    s->write("HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n");
    QElapsedTimer clock;
    clock.start();
    // The wait of up to 50 ms for a disconnection both paces the bytes and notices the client
    // closing, which ends the loop. The 8000 ms keep the loop finite should the client never
    // close.
    while (s->state() == QAbstractSocket::ConnectedState && clock.elapsed() < 8000) {
        s->write("x");
        s->waitForBytesWritten(100);
        s->waitForDisconnected(50);
    }
    // `r` is written on the client thread, so the join has to come before the checks. The clock is
    // read after it and so covers the end of the call as well.
    client.join();
    delete s;
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.aborted);
    // Some bytes of the body had arrived by then, but a form post that fails hands out none of
    // them.
    EXPECT_TRUE(r.body.isEmpty());
}

TEST(HttpWire, FormReplyLargerThanTheCapIsAFailure)
{
    const qint64 cap = HttpClient::kReplyLimit;
    // Builds a reply whose body is exactly `size` bytes: "status=0%" takes 9 and filler makes up
    // the rest, so `size` must be at least 9. When the length is not announced, the client can
    // tell the end only by the connection closing.
    const auto reply = [](qint64 size, bool announced) {
        QByteArray r = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (announced)
            r += "Content-Length: " + QByteArray::number(size) + "\r\n";
        return r + "\r\n" + "status=0%" + QByteArray(size - 9, 'x');
    };
    const struct
    {
        qint64 size;
        bool announced, ok;
    } cases[] = {{cap, true, true},       {cap, false, true},     {cap + 1, true, false},
                 {cap + 1, false, false}, {4 * cap, true, false}, {4 * cap, false, false}};
    // A reply of exactly the cap still passes and one byte more fails. Both ways of finding out
    // are covered: an announced size can be refused from the headers, an unannounced one shows
    // only while reading.
    for (const auto &c : cases) {
        OneShotPeer peer;
        HttpResult r;
        peer.serve(
            [&] {
                HttpClient client("Q-TunnelC");
                r = client.postForm("127.0.0.1", peer.port(), "/zadadirud/clientupload/getfilemd5.php", "dstfile=a");
            },
            reply(c.size, c.announced));
        EXPECT_EQ(r.ok, c.ok) << c.size << (c.announced ? " announced" : " not announced");
        // A reply over the cap is dropped whole, not returned cut off, so a caller never parses
        // the first part of a longer answer.
        EXPECT_EQ(r.body.size(), c.ok ? c.size : 0) << c.size;
        EXPECT_LE(r.received, cap) << c.size;
    }
}

TEST(FtpListing, SizeOfTheNamedFile)
{
    struct Case
    {
        const char *what;
        QByteArray listing, name;
        qint64 size;
    };
    const QByteArray gbkName = gbk::encode(QStringLiteral("照片.zip"));
    const QList<Case> cases = {
        {"unix", "-rw-r--r--   1 kovel    kovel       12345 Jan 07 10:21 a.zip\r\n", "2019-1-7\\R\\a.zip", 12345},
        {"unix, no group", "-rw-r--r-- 1 ftp 4294967296 Dec 31  2018 a.zip\r\n", "a.zip", 4294967296LL},
        {"unix, blank in name", "-rw-r--r-- 1 u g 7 Jan  7 10:21 my file.zip\n", "/my file.zip", 7},
        {"unix, gbk name", "-rw-r--r-- 1 u g 99 Jan  7 10:21 " + gbkName + "\r\n", "D\\R\\" + gbkName, 99},
        {"unix, listed by path", "-rw-r--r-- 1 u g 5 Jan  7 10:21 D\\R\\a.zip\r\n", "D\\R\\a.zip", 5},
        {"unix, same name in another folder", "-rw-r--r-- 1 u g 5 Jan  7 10:21 X\\a.zip\r\n", "D\\R\\a.zip", -1},
        {"unix, name that looks like a pattern", "-rw-r--r-- 1 u g 6 Jan  7 10:21 x1.jpg\r\n", "x{1,2}.jpg", -1},
        {"unix, folder", "drwxr-xr-x 2 u g 4096 Jan  7 10:21 a.zip\r\n", "a.zip", -1},
        {"unix, other file", "-rw-r--r-- 1 u g 5 Jan  7 10:21 b.zip\r\n", "a.zip", -1},
        {"dos", "01-07-19  10:21AM             98765 a.zip\r\n", "D\\R\\a.zip", 98765},
        {"dos, folder", "01-07-19  10:21AM       <DIR>          a.zip\r\n", "a.zip", -1},
        {"dos, among others", "01-07-19  10:21AM  1 b.zip\r\n01-07-19  10:22PM  2 a.zip\r\n", "a.zip", 2},
        {"total line and empty", "total 0\r\n\r\n", "a.zip", -1},
        {"garbage", "550 No such file\r\n", "a.zip", -1},
        {"unix, signed size", "-rw-r--r-- 1 u g -5 Jan  7 10:21 a.zip\r\n", "a.zip", -1},
        {"unix, plus sign", "-rw-r--r-- 1 u g +5 Jan  7 10:21 a.zip\r\n", "a.zip", -1},
        {"unix, size past 64 bits", "-rw-r--r-- 1 u g 99999999999999999999 Jan  7 10:21 a.zip\r\n", "a.zip", -1},
        {"dos, size past 64 bits", "01-07-19  10:21AM  99999999999999999999 a.zip\r\n", "a.zip", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FtpClient::sizeFromListing(c.listing, c.name), c.size) << c.what;
}

// Gives the tests a way to place a file under devshop's web root and the login for its FTP side.
// Both helpers are static and work on the shared s_shop, which must be running before they are
// called.
class NetShopTest : public DevShopTest
{
protected:
    // A file served by devshop: its path on the server and its bytes.
    static QByteArray serve(const QString &name, const QByteArray &data)
    {
        const QString rel = QStringLiteral("/zadadirud/nettest/") + name;
        writeFile(s_shop->root() + QStringLiteral("/www") + rel, data);
        // toLatin1 cannot carry Chinese characters, so serve() is for plain names; the test with a
        // GBK name writes its file through writeRawPath instead.
        return rel.toLatin1();
    }
    static FtpAccount account()
    {
        return {s_shop->host(), s_shop->ftpPort(), s_shop->ftpUser(), s_shop->ftpPassword()};
    }
};

// The two callbacks check each other: the header callback finds no body bytes yet, and the sink
// finds the length already announced. Comparing the list with a single entry also proves that the
// length is reported once and not again for later pieces.
TEST_F(NetShopTest, GetReportsContentLengthBeforeTheBody)
{
    const QByteArray data = randomBytes(100000, 1);
    const QByteArray path = serve("blob.bin", data);
    HttpClient c("http-get-kovelzel");
    QList<qint64> announced;
    QByteArray got;
    const HttpResult r = c.get(
        s_shop->host(), s_shop->httpPort(), path, {},
        [&](qint64 len) {
            EXPECT_TRUE(got.isEmpty()); // no body byte before the headers
            announced << len;
            return true;
        },
        [&](const char *p, qint64 n) {
            EXPECT_EQ(announced.size(), 1);
            got.append(p, n);
            return true;
        });
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(announced, QList<qint64>{data.size()});
    EXPECT_EQ(r.contentLength, data.size());
    EXPECT_EQ(r.received, data.size());
    EXPECT_EQ(got, data);
    EXPECT_TRUE(r.body.isEmpty()); // a sink takes the body
}

// The client gets the name as raw GBK bytes with a blank in it and has to escape both, and the
// server has to turn the escapes back into the very bytes on disk.
TEST_F(NetShopTest, GetOfAGbkNameWithABlank)
{
    const QByteArray data = randomBytes(2000, 11);
    // writeRawPath cannot create folders, and the test must not depend on an earlier serve()
    // having made this one.
    ASSERT_TRUE(QDir().mkpath(s_shop->root() + "/www/zadadirud/nettest"));
    const QByteArray name = gbk::encode(QStringLiteral("边框 1.png"));
    ASSERT_TRUE(writeRawPath(QFile::encodeName(s_shop->root()) + "/www/zadadirud/nettest/" + name, data));
    HttpClient c("http-get-kovelzel");
    const HttpResult r = c.get(s_shop->host(), s_shop->httpPort(), "/zadadirud/nettest/" + name, {}, {}, {});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, data);
}

// The header callback still runs when the server names no length, with -1 in place of a size.
// `announced` starts at 0, so the -1 proves that the call was made. The whole body must arrive all
// the same.
TEST_F(NetShopTest, GetWithoutContentLength)
{
    const QByteArray data = randomBytes(30000, 2);
    const QByteArray path = serve("nolength.bin", data);
    ASSERT_TRUE(s_shop->setFault("no_content_length", "1"));
    HttpClient c("http-get-kovelzel");
    qint64 announced = 0;
    const HttpResult r = c.get(s_shop->host(), s_shop->httpPort(), path, {},
                               [&](qint64 len) {
                                   announced = len;
                                   return true;
                               },
                               {});
    EXPECT_EQ(announced, -1);
    EXPECT_EQ(r.contentLength, -1);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body, data);
}

// Returning false from the header callback turns the download down before any of the body is
// taken, and this counts as an abort. The announced length stays in the result, so a caller can
// still see how large the file was.
TEST_F(NetShopTest, GetStopsWhenTheHeadersAreRefused)
{
    const QByteArray path = serve("refused.bin", randomBytes(50000, 3));
    HttpClient c("http-get-kovelzel");
    bool sinkCalled = false;
    const HttpResult r = c.get(
        s_shop->host(), s_shop->httpPort(), path, {}, [](qint64) { return false; },
        [&](const char *, qint64) {
            sinkCalled = true;
            return true;
        });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.aborted);
    EXPECT_FALSE(sinkCalled);
    EXPECT_EQ(r.received, 0);
    EXPECT_EQ(r.contentLength, 50000);
}

// `ok` speaks for the transport alone: a complete reply with status 404 is ok, so callers have to
// look at the status as well.
TEST_F(NetShopTest, MissingFileIsAStatusNotATransportError)
{
    HttpClient c("http-get-kovelzel");
    const HttpResult r = c.get(s_shop->host(), s_shop->httpPort(), "/zadadirud/nettest/none.bin", {}, {}, {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 404);
}

TEST_F(NetShopTest, AbortFromAnotherThreadStopsMidTransfer)
{
    const QByteArray data = randomBytes(400000, 4);
    const QByteArray path = serve("slow.bin", data);
    ASSERT_TRUE(s_shop->setFault("slow_ms", "200"));
    HttpClient c("http-get-kovelzel");
    std::atomic<qint64> received{0};
    // Waits for the first body bytes, so the abort falls into a running transfer and not before
    // it. The counter is atomic because the sink adds to it while this thread reads it.
    std::thread stopper([&] {
        while (received.load() == 0)
            std::this_thread::yield();
        c.abort();
    });
    const HttpResult r = c.get(s_shop->host(), s_shop->httpPort(), path, {}, {}, [&](const char *, qint64 n) {
        received += n;
        return true;
    });
    stopper.join();
    EXPECT_TRUE(r.aborted);
    EXPECT_FALSE(r.ok);
    EXPECT_GT(r.received, 0);
    EXPECT_LT(r.received, data.size());

    // The flag holds for later calls until it is reset.
    EXPECT_TRUE(c.get(s_shop->host(), s_shop->httpPort(), path, {}, {}, {}).aborted);
    // Both are undone before the retry: with the flag still set the call would abort again, and
    // with the fault still on it would be slow.
    c.resetAbort();
    s_shop->clearFaults();
    const HttpResult again = c.get(s_shop->host(), s_shop->httpPort(), path, {}, {}, {});
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.body, data);
}

TEST_F(NetShopTest, IdleTimeOutEndsASilentTransfer)
{
    const QByteArray path = serve("silent.bin", randomBytes(10000, 13));
    ASSERT_TRUE(s_shop->setFault("slow_ms", "4000"));
    HttpClient c("http-get-kovelzel");
    // Well below the 4000 ms of the fault, so the pause in the reply outlasts the limit. The
    // result must be an error with a text and not an abort.
    c.setIdleTimeoutMs(1000);
    const HttpResult r = c.get(s_shop->host(), s_shop->httpPort(), path, {}, {}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.aborted);
    EXPECT_FALSE(r.error.isEmpty());
}

// The callback agrees to go on only while nothing has arrived, so the first report with bytes in
// it stops the transfer. A stop by the callback shows as aborted, just like abort().
TEST_F(NetShopTest, ProgressCanStopTheTransfer)
{
    const QByteArray path = serve("progress.bin", randomBytes(300000, 5));
    ASSERT_TRUE(s_shop->setFault("slow_ms", "50"));
    HttpClient c("http-get-kovelzel");
    qint64 total = 0;
    c.setProgress([&](qint64 done, qint64 all) {
        total = all;
        return done == 0;
    });
    const HttpResult r = c.get(s_shop->host(), s_shop->httpPort(), path, {}, {}, {});
    EXPECT_TRUE(r.aborted);
    EXPECT_LT(r.received, 300000);
    // The total is -1 for as long as the length is unknown, so a callback must not divide by it
    // unchecked.
    EXPECT_TRUE(total == 300000 || total == -1);
}

// Sends the first 10000 bytes as a file of their own and then resumes with the full one. The full
// file has 3 * 8192 + 1234 = 25810 bytes, so the second upload carries 15810. Offset 0 goes out as
// STOR, which replaces the remote file, and the offset of 10000 as APPE, which adds to it.
TEST_F(NetShopTest, FtpStoreThenAppendResumesToAnIdenticalFile)
{
    QTemporaryDir tmp;
    const QByteArray data = randomBytes(3 * 8192 + 1234, 6);
    const QString full = tmp.filePath("full.zip");
    const QString part = tmp.filePath("part.zip");
    ASSERT_TRUE(writeFile(full, data));
    ASSERT_TRUE(writeFile(part, data.left(10000)));

    FtpClient ftp(account());
    const QString remote = QStringLiteral("resume.zip");
    qint64 sent = -1;
    ASSERT_TRUE(ftp.upload(remote, part, 0, &sent)) << ftp.lastError().toStdString();
    EXPECT_EQ(ftp.lastCommand(), QStringLiteral("STOR resume.zip"));
    EXPECT_EQ(sent, 10000);
    EXPECT_EQ(ftp.remoteSize(remote), 10000);

    QList<qint64> progress;
    ftp.setProgress([&](qint64 done) {
        progress << done;
        return true;
    });
    ASSERT_TRUE(ftp.upload(remote, full, 10000, &sent)) << ftp.lastError().toStdString();
    EXPECT_EQ(ftp.lastCommand(), QStringLiteral("APPE resume.zip"));
    // `sent` counts the bytes of this call alone, as the progress does; a caller that shows
    // overall progress has to add the offset itself.
    EXPECT_EQ(sent, data.size() - 10000);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), data.size() - 10000);
    EXPECT_EQ(ftp.remoteSize("/" + remote), data.size()); // a leading "/" is dropped for look-ups
    EXPECT_EQ(readFile(s_shop->ftpRoot() + "/resume.zip"), data);

    // STOR from 0 replaces a remote file that is larger than the local one.
    ASSERT_TRUE(ftp.upload(remote, part, 0));
    EXPECT_EQ(ftp.remoteSize(remote), 10000);
    EXPECT_EQ(readFile(s_shop->ftpRoot() + "/resume.zip"), data.left(10000));
}

// How much the server kept before the cut is not known beforehand, so the test asks only for
// something between nothing and all. The resume then starts from the size the server reports;
// starting from a local count could leave a gap or repeat bytes.
TEST_F(NetShopTest, FtpResumeAfterADroppedConnection)
{
    QTemporaryDir tmp;
    const QByteArray data = randomBytes(100000, 12);
    const QString local = tmp.filePath("order.zip");
    ASSERT_TRUE(writeFile(local, data));
    FtpClient ftp(account());
    ASSERT_TRUE(s_shop->setFault("ftp_drop_after", "30000"));
    EXPECT_FALSE(ftp.upload("dropped.zip", local, 0));
    s_shop->clearFaults();

    const qint64 partial = ftp.remoteSize("dropped.zip");
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, data.size());
    qint64 sent = 0;
    ASSERT_TRUE(ftp.upload("dropped.zip", local, partial, &sent)) << ftp.lastError().toStdString();
    EXPECT_EQ(sent, data.size() - partial);
    EXPECT_EQ(ftp.remoteSize("dropped.zip"), data.size());
    EXPECT_EQ(readFile(s_shop->ftpRoot() + "/dropped.zip"), data);
}

TEST_F(NetShopTest, FtpLookUpDirectoriesAndDelete)
{
    QTemporaryDir tmp;
    const QString local = tmp.filePath("a.bin");
    ASSERT_TRUE(writeFile(local, randomBytes(777, 8)));
    FtpClient ftp(account());

    // Set to the opposite of what is expected, so the look-up has to write both. Its return value
    // says whether the question was answered: true with `exists` false is a definite "not there".
    bool exists = true;
    qint64 size = 0;
    EXPECT_TRUE(ftp.lookUp("nothere.zip", &exists, &size));
    EXPECT_FALSE(exists);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(ftp.remoteSize("nothere.zip"), -1);

    EXPECT_TRUE(ftp.makeDirectory("/dirs"));
    EXPECT_TRUE(ftp.makeDirectory("dirs")); // already there: no error
    EXPECT_TRUE(ftp.makeDirectory("dirs/sub"));
    EXPECT_TRUE(QFileInfo(s_shop->ftpRoot() + "/dirs/sub").isDir());

    ASSERT_TRUE(ftp.upload("dirs/sub/a.bin", local, 0));
    EXPECT_EQ(ftp.remoteSize("dirs/sub/a.bin"), 777);
    EXPECT_EQ(ftp.remoteSize("dirs/sub"), -1); // a folder is no file
    EXPECT_TRUE(ftp.remove("dirs/sub/a.bin"));
    EXPECT_EQ(ftp.remoteSize("dirs/sub/a.bin"), -1);
    // Deleting a file that is gone is a failure, whereas making a folder that already exists is
    // not.
    EXPECT_FALSE(ftp.remove("dirs/sub/a.bin"));
}

TEST_F(NetShopTest, FtpLookUpFindsTheWholeNameOnly)
{
    // Names a Unix server's LIST would read as patterns, beside the files those patterns match, and
    // a folder that holds a file of its own name.
    const QByteArray root = QFile::encodeName(s_shop->ftpRoot()) + "/look";
    ASSERT_TRUE(QDir().mkpath(s_shop->ftpRoot() + "/look/sub/box.zip"));
    const QByteArray gbkName = gbk::encode(QStringLiteral("照片 1+2.jpg"));
    const QList<QPair<QByteArray, qsizetype>> files = {
        {"x{1,2}.jpg", 101},    {"x1.jpg", 11},          {"[a].jpg", 102},   {"a.jpg", 12},
        {"a*b?.jpg", 103},      {"sub/x{1,2}.jpg", 104}, {"sub/x2.jpg", 14}, {"sub/box.zip/box.zip", 15},
        {"sub/" + gbkName, 105}};
    for (const auto &f : files)
        ASSERT_TRUE(writeRawPath(root + '/' + f.first, QByteArray(f.second, 'x'))) << f.first.constData();

    const struct
    {
        const char *remote;
        qint64 size;
    } names[] = {{"look/x{1,2}.jpg", 101},       {"look/[a].jpg", 102},         {"look/a*b?.jpg", 103},
                 {"look\\sub\\x{1,2}.jpg", 104}, {"/look/sub/x{1,2}.jpg", 104}, {"look/sub/box.zip", -1},
                 {"look\\sub\\missing.zip", -1}, {"look/nofolder/a.jpg", -1},   {"look/sub", -1}};
    // The server answers SIZE; one without SIZE lists the folder in Unix or in DOS style.
    const QList<QPair<const char *, const char *>> servers = {
        {"size", nullptr}, {"unix listing", "ftp_no_size"}, {"dos listing", "ftp_dos_list"}};
    for (const auto &server : servers) {
        ASSERT_TRUE(s_shop->clearFaults());
        if (server.second) {
            ASSERT_TRUE(s_shop->setFault("ftp_no_size", "1"));
            if (QByteArray(server.second) == "ftp_dos_list") {
                ASSERT_TRUE(s_shop->setFault("ftp_dos_list", "1"));
            }
        }
        FtpClient ftp(account());
        for (const auto &n : names) {
            bool exists = n.size < 0;
            qint64 size = 0;
            EXPECT_TRUE(ftp.lookUp(QString::fromLatin1(n.remote), &exists, &size)) << server.first << ' ' << n.remote;
            EXPECT_EQ(exists, n.size >= 0) << server.first << ' ' << n.remote;
            EXPECT_EQ(size, n.size) << server.first << ' ' << n.remote;
        }
        EXPECT_EQ(ftp.remoteSize(QStringLiteral("look/sub/照片 1+2.jpg")), 105) << server.first;
    }

    // With SIZE answered, a found file costs no listing; the listing never carries the name. The
    // look-ups share one connection, so the listing first goes back to the login folder.
    ASSERT_TRUE(s_shop->clearFaults());
    ASSERT_TRUE(s_shop->clearLog());
    FtpClient ftp(account());
    EXPECT_EQ(ftp.remoteSize("look/x{1,2}.jpg"), 101);
    EXPECT_EQ(ftp.remoteSize("look/sub/box.zip"), -1);
    QStringList commands;
    for (const QJsonObject &e : s_shop->requestLog())
        if (e.value("proto").toString() == "ftp" && e.contains("cmd"))
            commands << (e.value("cmd").toString() + ' ' + e.value("arg_text").toString()).trimmed();
    const QStringList asked = commands.filter(QRegularExpression("^(TYPE|SIZE|CWD|LIST)"));
    EXPECT_EQ(asked, QStringList({"TYPE I", "SIZE look/x{1,2}.jpg", "TYPE I", "SIZE look/sub/box.zip", "CWD /",
                                  "CWD look/sub", "TYPE A", "LIST"}));
}

TEST_F(NetShopTest, FtpGbkNameWithBackslashesStaysOneName)
{
    QTemporaryDir tmp;
    const QByteArray data = randomBytes(9000, 9);
    const QString local = tmp.filePath("p.jpg");
    ASSERT_TRUE(writeFile(local, data));
    FtpClient ftp(account());
    ASSERT_TRUE(ftp.makeDirectory("2019-1-7"));
    ASSERT_TRUE(ftp.makeDirectory("2019-1-7\\20190107001\\"));
    const QString remote = QStringLiteral("2019-1-7\\20190107001\\照片 1.jpg");
    ASSERT_TRUE(ftp.upload(remote, local, 0)) << ftp.lastError().toStdString();
    EXPECT_EQ(ftp.lastCommand(), QStringLiteral("STOR ") + remote);
    EXPECT_EQ(ftp.remoteSize(remote), data.size());
    // devshop keeps the GBK bytes of the name and turns the backslashes into folders.
    const QByteArray onDisk =
        QFile::encodeName(s_shop->ftpRoot()) + "/2019-1-7/20190107001/" + gbk::encode(QStringLiteral("照片 1.jpg"));
    EXPECT_EQ(readRaw(onDisk), data);
}

TEST_F(NetShopTest, FtpRefusals)
{
    QTemporaryDir tmp;
    const QString local = tmp.filePath("a.bin");
    ASSERT_TRUE(writeFile(local, "abc"));

    FtpAccount wrong = account();
    // An unusual text, so that finding it in the error message could only mean that the password
    // itself was written there.
    wrong.password = QStringLiteral("not-the-Password-42");
    FtpClient bad(wrong);
    EXPECT_FALSE(bad.upload("a.bin", local, 0));
    EXPECT_FALSE(bad.lastError().isEmpty());
    EXPECT_FALSE(bad.lastError().contains(wrong.password));
    bool exists = true;
    qint64 size = 0;
    EXPECT_FALSE(bad.lookUp("a.bin", &exists, &size)); // a failed look-up, not a missing file
    EXPECT_FALSE(exists);

    FtpClient ftp(account());
    // The file holds 3 bytes, so 4 is the first offset that lies past its end.
    EXPECT_FALSE(ftp.upload("a.bin", local, 4)); // offset past the end of the local file
    EXPECT_FALSE(ftp.upload("a.bin", tmp.filePath("missing.bin"), 0));
    // FTP ends a command at the line break, so the rest of such a name would be read as a command
    // of its own. The name must be refused for uploads and, with a bare line feed, for deletions
    // too.
    EXPECT_FALSE(ftp.upload("a\r\nDELE x.bin", local, 0)); // no command smuggled through a name
    EXPECT_FALSE(ftp.remove("a.bin\nQUIT"));

    FtpAccount closed = account();
    closed.port = closedLoopbackPort();
    FtpClient none(closed);
    EXPECT_FALSE(none.makeDirectory("x"));
}

// Calls abort() from inside the progress callback, while the upload is still running. The callback
// goes on returning true, so the stop must come from the flag and not from the callback's answer.
// At 4 MiB the file is large enough to be still under way at the first report.
TEST_F(NetShopTest, FtpAbortStopsTheUpload)
{
    QTemporaryDir tmp;
    const QString local = tmp.filePath("big.bin");
    ASSERT_TRUE(writeFile(local, randomBytes(4 * 1024 * 1024, 10)));
    FtpClient ftp(account());
    ftp.setProgress([&](qint64 done) {
        if (done > 0)
            ftp.abort();
        return true;
    });
    qint64 sent = 0;
    EXPECT_FALSE(ftp.upload("big.bin", local, 0, &sent));
    EXPECT_LT(sent, 4 * 1024 * 1024);
    EXPECT_FALSE(ftp.makeDirectory("later")); // stays aborted until reset
    ftp.resetAbort();
    // An empty function takes the callback away; left in place, it would set the flag again as
    // soon as a transfer reported bytes.
    ftp.setProgress({});
    EXPECT_TRUE(ftp.makeDirectory("later"));
}

} // namespace

namespace {

TEST(HttpRedirects, OnlyWithinTheHostAndNeverDownToPlainText)
{
    const auto url = [](const char *u) { return QUrl(QString::fromLatin1(u)); };
    EXPECT_TRUE(HttpClient::followsRedirect(url("http://shop.cn/a"), url("http://shop.cn/b")));
    EXPECT_TRUE(HttpClient::followsRedirect(url("http://shop.cn/a"), url("http://SHOP.cn:8080/b")));
    EXPECT_TRUE(HttpClient::followsRedirect(url("http://shop.cn/a"), url("https://shop.cn/b")));
    EXPECT_TRUE(HttpClient::followsRedirect(url("https://shop.cn/a"), url("https://shop.cn/b")));
    EXPECT_FALSE(HttpClient::followsRedirect(url("https://shop.cn/a"), url("http://shop.cn/b")));
    EXPECT_FALSE(HttpClient::followsRedirect(url("http://shop.cn/a"), url("http://other.cn/b")));
    EXPECT_FALSE(HttpClient::followsRedirect(url("http://shop.cn/a"), url("http://shop.cn.other.cn/b")));
    EXPECT_FALSE(HttpClient::followsRedirect(url("http://shop.cn/a"), url("ftp://shop.cn/b")));
    EXPECT_FALSE(HttpClient::followsRedirect(url("http://shop.cn/a"), url("file:///etc/passwd")));
}

// A redirecting peer in front of devshop: a GET goes on to the same host (another port), not to
// another host name; a post follows no redirect at all, so its body goes nowhere else.
TEST_F(NetShopTest, RedirectsAreFollowedOnlyWithinTheHostAndNeverForPosts)
{
    const QByteArray data = randomBytes(3000, 7);
    const QByteArray path = serve("moved.bin", data);
    const auto redirect = [&](const char *status, const QString &host) {
        return QByteArray("HTTP/1.1 ") + status + "\r\nLocation: http://" + host.toLatin1() + ':' +
               QByteArray::number(s_shop->httpPort()) + path + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    };
    const auto getsOfMoved = [&] {
        int n = 0;
        for (const QJsonObject &r : s_shop->requestLog())
            if (r.value("path").toString().endsWith("moved.bin"))
                ++n;
        return n;
    };
    struct Case
    {
        const char *what;
        const char *status;
        QString host;
        bool post;
        bool followed;
    };
    const Case cases[] = {
        {"get, same host", "302 Found", s_shop->host(), false, true},
        {"get, another host name", "302 Found", QStringLiteral("localhost"), false, false},
        {"post, same host, 307", "307 Temporary Redirect", s_shop->host(), true, false},
        {"post, same host, 308", "308 Permanent Redirect", s_shop->host(), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s_shop->clearLog());
        OneShotPeer peer;
        HttpResult r;
        QByteArray got;
        peer.serve(
            [&] {
                HttpClient client("http-get-kovelzel");
                if (c.post)
                    r = client.postForm("127.0.0.1", peer.port(), "/zadadirud/other/getproductini.asp",
                                        "storeid=1&password=secret");
                else
                    r = client.get(
                        "127.0.0.1", peer.port(), "/old.bin", {}, [](qint64) { return true; },
                        [&](const char *p, qint64 n) {
                            got.append(p, n);
                            return true;
                        });
            },
            redirect(c.status, c.host));
        EXPECT_EQ(getsOfMoved(), c.followed ? 1 : 0);
        if (c.followed) {
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(got, data);
        } else {
            EXPECT_TRUE(got.isEmpty());
            EXPECT_TRUE(r.body.isEmpty() || !r.body.contains("status=0"));
        }
    }
}

} // namespace
