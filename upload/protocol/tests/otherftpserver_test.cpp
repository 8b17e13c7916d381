// The account reply naming an FTP server other than the shop's own, and FTP servers that keep "\"
// as a character of names (as Unix servers do) instead of taking it for a folder separator: the
// queue's whole path (account query, folders, transfer, resume, verification through the shop)
// works with each.
#include "ftptransfer.h"
#include "protocoltest.h"
#include "uploadaccount.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace protocoltest;

namespace {

struct ServerKind
{
    const char *what;
    bool literalBackslash;
    bool noSize;
};

void PrintTo(const ServerKind &kind, std::ostream *os)
{
    *os << kind.what;
}

class OtherFtpServer : public ::testing::TestWithParam<ServerKind>
{
protected:
    void SetUp() override
    {
        const ServerKind kind = GetParam();
        if (kind.literalBackslash)
            m_ftp.setArguments({QStringLiteral("--literal-backslash")});
        ASSERT_TRUE(m_ftp.start());
        // The shop answers for the other server's files: it reads the same upload folder, and
        // reads names as that server stores them.
        QStringList shopArgs{QStringLiteral("--account-host"),     m_ftp.host(),
                             QStringLiteral("--account-port"),     QString::number(m_ftp.ftpPort()),
                             QStringLiteral("--account-user"),     m_ftp.ftpUser(),
                             QStringLiteral("--account-password"), m_ftp.ftpPassword(),
                             QStringLiteral("--upload-dir"),       m_ftp.ftpRoot()};
        if (kind.literalBackslash)
            shopArgs << QStringLiteral("--literal-backslash");
        m_shop.setArguments(shopArgs);
        ASSERT_TRUE(m_shop.start());
        if (kind.noSize) {
            ASSERT_TRUE(m_ftp.setFault(QStringLiteral("ftp_no_size"), QStringLiteral("1")));
        }
    }

    // Where the FTP server keeps a remote name: "\" as folders, or one name holding them.
    QByteArray stored(const QString &remote) const
    {
        if (!GetParam().literalBackslash)
            return uploadedPath(m_ftp, remote);
        return QFile::encodeName(m_ftp.ftpRoot()) + '/' + gbk::encode(remote);
    }

    DevShop m_ftp;
    DevShop m_shop;
    QTemporaryDir m_tmp;
};

TEST_P(OtherFtpServer, PackageGoesToTheNamedServerAndIsVerifiedByTheShop)
{
    const FormPost post = FormPost::uploadQueue(m_shop.host(), m_shop.httpPort());
    FtpAccount account{m_shop.host(), 21, QStringLiteral("kovel"), QStringLiteral("default")};
    ASSERT_TRUE(UploadAccount::queryByUserCode(post, QStringLiteral("tester"), &account));
    EXPECT_EQ(account.port, m_ftp.ftpPort());
    EXPECT_NE(account.port, m_shop.ftpPort());
    EXPECT_EQ(account.password, m_ftp.ftpPassword());

    const QByteArray data = randomBytes(3 * 8192 + 77, 31);
    const QString local = m_tmp.filePath(QStringLiteral("相册.zip"));
    ASSERT_TRUE(writeFile(local, data));
    const QString remote = QStringLiteral("2019-1-7\\20190107000201\\相册.zip");
    FtpTransfer t(account, post, UploadLog());
    ASSERT_TRUE(t.makeDirectories(QStringLiteral("2019-1-7;2019-1-7\\20190107000201\\")));
    QString md5;
    ASSERT_TRUE(t.send(local, remote, &md5));
    EXPECT_EQ(t.lastOffset(), 0);
    EXPECT_EQ(readRaw(stored(remote)), data);

    // A partial copy on that server is resumed with the rest, and a complete one is only verified.
    ASSERT_TRUE(writeRaw(stored(remote), data.left(10000)));
    ASSERT_TRUE(t.send(local, remote, &md5));
    EXPECT_EQ(t.lastOffset(), 10000);
    EXPECT_EQ(t.bytesSent(), data.size() - 10000);
    EXPECT_EQ(readRaw(stored(remote)), data);
    ASSERT_TRUE(t.send(local, remote, &md5));
    EXPECT_EQ(t.lastOffset(), -1);
    EXPECT_EQ(t.bytesSent(), 0);
    EXPECT_EQ(md5, QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

INSTANTIATE_TEST_SUITE_P(Servers, OtherFtpServer,
                         ::testing::Values(ServerKind{"BackslashFolders", false, false},
                                           ServerKind{"BackslashFoldersNoSize", false, true},
                                           ServerKind{"BackslashInNames", true, false},
                                           ServerKind{"BackslashInNamesNoSize", true, true}),
                         [](const auto &info) { return std::string(info.param.what); });

} // namespace
