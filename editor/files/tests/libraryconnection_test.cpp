// The library fetch against devshop on loopback.
#include "devshoptest.h"
#include "diskspace.h"
#include "libraryconnection.h"
#include "paths.h"
#include "shopfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace shopfiles;

namespace {

// Each test gets its own closed connection and opens it itself, because some need the closed
// state. m_local is a target path that does not exist at the start.
class LibraryConnectionTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        // Without this return, s_shop would be used after a failed base set-up.
        if (HasFatalFailure())
            return;
        clearLog(*s_shop);
        ASSERT_TRUE(m_tmp.isValid());
        m_local = m_tmp.path() + QStringLiteral("/index.ini");
    }
    void TearDown() override { DevShopTest::TearDown(); }
    bool open() { return m_conn.open(s_shop->host(), s_shop->httpPort()); }

    QTemporaryDir m_tmp;
    QString m_local;
    LibraryConnection m_conn;
};

TEST_F(LibraryConnectionTest, FetchesFilesOverOneOpenConnection)
{
    // b is empty on purpose: a body of zero bytes is a successful fetch and has to leave an empty
    // file.
    const QByteArray a = randomBytes(12000, 1), b = randomBytes(0, 2), c = randomBytes(5119, 3);
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/lib/a.jpg", a));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/lib/b.jpg", b));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/lib/缩略图.jpg", c));
    ASSERT_TRUE(open());
    EXPECT_TRUE(m_conn.isOpen());
    EXPECT_TRUE(open()); // already open: nothing changes
    const struct
    {
        QString path;
        QByteArray data;
    } cases[] = {{"/zadadirud/lib/a.jpg", a}, {"/zadadirud/lib/b.jpg", b}, {"/zadadirud/lib/缩略图.jpg", c}};
    for (const auto &cs : cases) {
        const QString local = m_tmp.path() + "/" + paths::fileName(cs.path);
        EXPECT_TRUE(m_conn.fetch(cs.path, local)) << cs.path.toStdString();
        // Checked apart from the content, because for the empty file a missing one could read the
        // same.
        EXPECT_TRUE(QFileInfo::exists(local));
        EXPECT_EQ(readAll(local), cs.data) << cs.path.toStdString();
    }
    m_conn.close();
    EXPECT_FALSE(m_conn.isOpen());

    const QList<QJsonObject> log = requests(*s_shop);
    // Three fetches, three requests: neither the first nor the repeated open() sends one of its
    // own.
    ASSERT_EQ(log.size(), 3);
    for (const QJsonObject &r : log) {
        EXPECT_EQ(r.value("user_agent").toString(), QStringLiteral("http-get-kovelzel"));
        EXPECT_EQ(header(r, "Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    }
    EXPECT_EQ(log[2].value("path_text").toString(), QStringLiteral("/zadadirud/lib/缩略图.jpg"));
}

TEST_F(LibraryConnectionTest, ClosedConnectionFetchesNothing)
{
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/lib/a.jpg", "abc"));
    EXPECT_FALSE(m_conn.fetch("/zadadirud/lib/a.jpg", m_local));
    EXPECT_FALSE(QFileInfo::exists(m_local));
    // An empty host is refused, and the connection stays closed.
    EXPECT_FALSE(m_conn.open(QString()));
    EXPECT_FALSE(m_conn.isOpen());
    EXPECT_TRUE(requests(*s_shop).isEmpty());
}

TEST_F(LibraryConnectionTest, FailedFetchWritesNothingAndKeepsAnEarlierCopy)
{
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/lib/index.ini", randomBytes(20000)));
    // The empty row means no fault; it asks for a path the shop does not have. In the other two
    // the length is not announced, or 7000 of 20000 bytes arrive, so the file cannot be known to
    // be whole.
    const struct
    {
        const char *fault, *value;
    } faults[] = {{"no_content_length", "1"}, {"cut_after", "7000"}, {"", ""}};
    ASSERT_TRUE(open());
    for (const auto &f : faults) {
        ASSERT_TRUE(s_shop->clearFaults());
        // Without a fault the path below does not exist: a 404 page is no index either.
        const QString path = f.fault[0] ? "/zadadirud/lib/index.ini" : "/zadadirud/lib/gone.ini";
        if (f.fault[0]) {
            ASSERT_TRUE(s_shop->setFault(f.fault, f.value));
        }

        QFile::remove(m_local);
        EXPECT_FALSE(m_conn.fetch(path, m_local)) << f.fault;
        EXPECT_FALSE(QFileInfo::exists(m_local)) << f.fault;

        // Second round with a file in place. It survives only if the target is left alone until
        // the complete body has arrived.
        ASSERT_TRUE(writeFile(m_local, "earlier visit"));
        EXPECT_FALSE(m_conn.fetch(path, m_local)) << f.fault;
        EXPECT_EQ(readAll(m_local), QByteArray("earlier visit")) << f.fault;
    }
}

TEST_F(LibraryConnectionTest, AbortEndsAFetchAtOnceFromAnotherThread)
{
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/lib/big.jpg", randomBytes(200000)));
    ASSERT_TRUE(s_shop->setFault("slow_ms", "50"));
    ASSERT_TRUE(open());
    std::atomic_bool done{false};
    bool ok = true;
    std::thread loader([&] {
        ok = m_conn.fetch("/zadadirud/lib/big.jpg", m_local);
        done = true;
    });
    // Under way: the shop has the request (200 blocks of 1 KB every 50 ms take ten seconds).
    EXPECT_TRUE(
        waitUntil([] { return !s_shop->lastRequest(QStringLiteral("/zadadirud/lib/big.jpg")).isEmpty(); }, 20000));
    EXPECT_FALSE(done.load());
    m_conn.abort();
    loader.join();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFileInfo::exists(m_local));
    // Reopening makes the connection usable again.
    ASSERT_TRUE(s_shop->clearFaults());
    m_conn.close();
    ASSERT_TRUE(open());
    EXPECT_TRUE(m_conn.fetch("/zadadirud/lib/big.jpg", m_local));
}

} // namespace

namespace {

TEST_F(LibraryConnectionTest, AFetchBeyondItsLimitOrTheDrivesRoomWritesNothing)
{
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/lib/big.gif", randomBytes(5000)));
    ASSERT_TRUE(open());
    // beyond the caller's limit by one byte, and beyond the default limit of a fetch
    EXPECT_FALSE(m_conn.fetch("/zadadirud/lib/big.gif", m_local, 4999));
    EXPECT_FALSE(QFileInfo::exists(m_local));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/lib/huge.gif", randomBytes(LibraryConnection::kMaxFetchBytes + 1)));
    EXPECT_FALSE(m_conn.fetch("/zadadirud/lib/huge.gif", m_local));
    EXPECT_FALSE(QFileInfo::exists(m_local));
    {
        const ScopedFreeSpace full(0);
        EXPECT_FALSE(m_conn.fetch("/zadadirud/lib/big.gif", m_local));
        EXPECT_FALSE(QFileInfo::exists(m_local));
    }
    EXPECT_TRUE(m_conn.fetch("/zadadirud/lib/big.gif", m_local, 5000));
    EXPECT_EQ(QFileInfo(m_local).size(), 5000);
}

} // namespace
