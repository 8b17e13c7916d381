// The FTP client against a second server, vsftpd, started on loopback by the test (beside
// devshop's pyftpdlib, which the other FTP tests use): resume, size look-up, names that a Unix
// LIST would read as patterns, folders, and a server restart in the middle of an upload.
// Left out (skipped) where vsftpd is not installed; CI installs it (scripts/deps --ftp).
#include "eventwait.h"
#include "ftpclient.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char kVsftpd[] = "/usr/sbin/vsftpd";

// A free port of the loopback address (taken, then given back).
int freePort(const QHostAddress &address)
{
    QTcpServer s;
    return s.listen(address) ? s.serverPort() : 0;
}

// vsftpd with anonymous writes into "up/" of a folder of its own, on free ports of a loopback
// address (IPv4's or IPv6's).
class VsFtpd
{
public:
    explicit VsFtpd(const QString &address = QStringLiteral("127.0.0.1")) : m_address(address)
    {
        QDir().mkpath(root() + QStringLiteral("up"));
        QDir().mkpath(m_dir.path() + QStringLiteral("/empty"));
        QFile::setPermissions(root() + QStringLiteral("up"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                 QFile::ReadOther | QFile::WriteOther |
                                                                 QFile::ExeOther);
    }
    ~VsFtpd() { stop(); }

    QString root() const { return m_dir.path() + QStringLiteral("/root/"); }
    QString up() const { return root() + QStringLiteral("up/"); }
    int port() const { return m_port; }
    FtpAccount account() const { return {m_address, m_port, QStringLiteral("anonymous"), "x"}; }

    // Starts the server (on the port it had before, when restarted) and waits for its greeting.
    bool start()
    {
        const QHostAddress address(m_address);
        const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
        if (!m_port)
            m_port = freePort(address);
        const int pasv = freePort(address);
        QFile conf(m_dir.path() + QStringLiteral("/vsftpd.conf"));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // On IPv6 the client asks for the data port by EPSV, which needs no address.
        const QString listen =
            v6 ? QStringLiteral("listen=NO\nlisten_ipv6=YES\nlisten_address6=%1\n").arg(m_address)
               : QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=%1\npasv_address=%1\n").arg(m_address);
        conf.write(
            (listen + QStringLiteral("listen_port=%1\n"
                                     "background=NO\nrun_as_launching_user=YES\nanonymous_enable=YES\n"
                                     "no_anon_password=YES\nanon_root=%2\nanon_upload_enable=YES\n"
                                     "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                                     "anon_world_readable_only=NO\nanon_umask=022\nwrite_enable=YES\nlocal_enable=NO\n"
                                     "pasv_enable=YES\npasv_min_port=%3\npasv_max_port=%3\n"
                                     "secure_chroot_dir=%4/empty\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
                                     "xferlog_enable=NO\ndirmessage_enable=NO\n")
                          .arg(m_port)
                          .arg(root())
                          .arg(pasv)
                          .arg(m_dir.path()))
                .toUtf8());
        conf.close();
        m_process.start(QString::fromLatin1(kVsftpd), {conf.fileName()});
        if (!m_process.waitForStarted(5000))
            return false;
        // Ready once it greets a connection (or gone, when it could not start).
        bool greeted = false;
        uiwait::waitFor(
            [&] {
                QTcpSocket s;
                s.connectToHost(address, quint16(m_port));
                greeted = s.waitForConnected(100) && s.waitForReadyRead(1000) && s.readAll().startsWith("220");
                return greeted || m_process.state() != QProcess::Running;
            },
            10000);
        return greeted;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QString m_address;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

class VsftpdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(QString::fromLatin1(kVsftpd)).isExecutable())
            GTEST_SKIP() << "vsftpd is not installed (scripts/deps --ftp)";
        ASSERT_TRUE(m_server.start());
    }
    VsFtpd m_server;
    QTemporaryDir m_tmp;
};

TEST_F(VsftpdTest, StoreThenAppendResumesToAnIdenticalFile)
{
    const QByteArray data = randomBytes(3 * 65536 + 1234, 6);
    const QString full = m_tmp.filePath("full.zip");
    const QString part = m_tmp.filePath("part.zip");
    ASSERT_TRUE(writeFile(full, data));
    ASSERT_TRUE(writeFile(part, data.left(10000)));
    FtpClient ftp(m_server.account());
    qint64 sent = -1;
    ASSERT_TRUE(ftp.upload("up/resume.zip", part, 0, &sent)) << ftp.lastError().toStdString();
    EXPECT_EQ(sent, 10000);
    EXPECT_EQ(ftp.remoteSize("up/resume.zip"), 10000);
    ASSERT_TRUE(ftp.upload("up/resume.zip", full, 10000, &sent)) << ftp.lastError().toStdString();
    EXPECT_EQ(ftp.lastCommand(), QStringLiteral("APPE up/resume.zip"));
    EXPECT_EQ(sent, data.size() - 10000);
    EXPECT_EQ(ftp.remoteSize("/up/resume.zip"), data.size());
    EXPECT_EQ(readFile(m_server.up() + "resume.zip"), data);
    // STOR from 0 replaces a larger remote file.
    ASSERT_TRUE(ftp.upload("up/resume.zip", part, 0));
    EXPECT_EQ(readFile(m_server.up() + "resume.zip"), data.left(10000));
}

TEST_F(VsftpdTest, LookUpFindsTheWholeNameOnlyAndFoldersHoldFiles)
{
    // Names vsftpd's LIST would read as patterns, beside the files those patterns match.
    const QList<QPair<QString, qsizetype>> files = {{"x{1,2}.jpg", 101}, {"x1.jpg", 11},    {"[a].jpg", 102},
                                                    {"a.jpg", 12},       {"a*b?.jpg", 103}, {"my file {1}.zip", 104}};
    for (const auto &f : files)
        ASSERT_TRUE(writeFile(m_server.up() + f.first, QByteArray(f.second, 'x'))) << f.first.toStdString();
    FtpClient ftp(m_server.account());
    for (const auto &f : files) {
        SCOPED_TRACE(f.first.toStdString());
        bool exists = false;
        qint64 size = 0;
        ASSERT_TRUE(ftp.lookUp("up/" + f.first, &exists, &size)) << ftp.lastError().toStdString();
        EXPECT_TRUE(exists);
        EXPECT_EQ(size, f.second);
    }
    EXPECT_EQ(ftp.remoteSize("up/x{3,4}.jpg"), -1);
    EXPECT_EQ(ftp.remoteSize("up/nofolder/a.jpg"), -1);

    // Folders, a file with such a name sent into one, and deletion.
    const QString local = m_tmp.filePath("a.bin");
    ASSERT_TRUE(writeFile(local, randomBytes(777, 8)));
    EXPECT_TRUE(ftp.makeDirectory("/up/dirs"));
    EXPECT_TRUE(ftp.makeDirectory("up/dirs")); // already there: no error
    EXPECT_TRUE(ftp.makeDirectory("up/dirs/sub [1]"));
    EXPECT_TRUE(QFileInfo(m_server.up() + "dirs/sub [1]").isDir());
    ASSERT_TRUE(ftp.upload("up/dirs/sub [1]/q {2} *?.bin", local, 0)) << ftp.lastError().toStdString();
    EXPECT_EQ(ftp.remoteSize("up/dirs/sub [1]/q {2} *?.bin"), 777);
    EXPECT_EQ(ftp.remoteSize("up/dirs/sub [1]"), -1); // a folder is no file
    EXPECT_TRUE(ftp.remove("up/dirs/sub [1]/q {2} *?.bin"));
    EXPECT_EQ(ftp.remoteSize("up/dirs/sub [1]/q {2} *?.bin"), -1);
}

TEST_F(VsftpdTest, AnUploadCutByARestartResumesToAnIdenticalFile)
{
    const QByteArray data = randomBytes(8 << 20, 12);
    const QString local = m_tmp.filePath("order.zip");
    ASSERT_TRUE(writeFile(local, data));
    FtpClient ftp(m_server.account());
    ftp.setIdleTimeoutMs(5000);
    // The server goes away once it has written a part of the file.
    bool stopped = false;
    const QString remote = m_server.up() + "restarted.zip";
    ftp.setProgress([&](qint64) {
        if (!stopped && QFileInfo(remote).size() >= (256 << 10)) {
            stopped = true;
            m_server.stop();
        }
        return true;
    });
    EXPECT_FALSE(ftp.upload("up/restarted.zip", local, 0));
    ASSERT_TRUE(stopped);
    ftp.setProgress({});
    ASSERT_TRUE(m_server.start());

    const qint64 partial = ftp.remoteSize("up/restarted.zip");
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, data.size());
    qint64 sent = 0;
    ASSERT_TRUE(ftp.upload("up/restarted.zip", local, partial, &sent)) << ftp.lastError().toStdString();
    EXPECT_EQ(sent, data.size() - partial);
    EXPECT_EQ(readFile(m_server.up() + "restarted.zip"), data);
}

// An account whose host is an IPv6 literal (as the shop's account reply may give it) reaches
// vsftpd on IPv6's loopback address: the address goes in brackets. Skipped where the machine has
// no IPv6 loopback.
TEST(VsftpdOnIpv6Test, AnIpv6LiteralHostTakesUploadsAndLookUps)
{
    if (!QFileInfo(QString::fromLatin1(kVsftpd)).isExecutable())
        GTEST_SKIP() << "vsftpd is not installed (scripts/deps --ftp)";
    if (!freePort(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "no IPv6 loopback address";
    VsFtpd server(QStringLiteral("::1"));
    ASSERT_TRUE(server.start());
    QTemporaryDir tmp;
    const QByteArray data = randomBytes(70000, 14);
    const QString local = tmp.filePath("v6.zip");
    ASSERT_TRUE(writeFile(local, data));
    FtpClient ftp(server.account());
    ASSERT_TRUE(ftp.upload("up/v6.zip", local, 0)) << ftp.lastError().toStdString();
    bool exists = false;
    qint64 size = 0;
    ASSERT_TRUE(ftp.lookUp("up/v6.zip", &exists, &size)) << ftp.lastError().toStdString();
    EXPECT_TRUE(exists);
    EXPECT_EQ(size, data.size());
    EXPECT_EQ(readFile(server.up() + "v6.zip"), data);
}

} // namespace
