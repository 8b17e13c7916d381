// The account query: the reply's keys into the upload account, and the password turned back from
// the scrambled form that devshop's own scrambling gives.
#include "protocoltest.h"
#include "uploadaccount.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace protocoltest;

// Found by argument lookup: FtpAccount lives in the global namespace.
inline bool operator==(const FtpAccount &a, const FtpAccount &b)
{
    return a.host == b.host && a.port == b.port && a.user == b.user && a.password == b.password;
}

inline std::ostream &operator<<(std::ostream &os, const FtpAccount &a)
{
    return os << a.user.toStdString() << '@' << a.host.toStdString() << ':' << a.port << " pw "
              << a.password.toStdString();
}

namespace {

// The password as devshop sends it (its scramble.py, run by the interpreter the tests use).
QString shopScrambled(const QString &password)
{
    QProcess p;
    p.start(qEnvironmentVariable("LV_DEVSHOP_PYTHON"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); import scramble; "
                            "sys.stdout.write(scramble.scramble(sys.argv[2]))"),
             QDir(qEnvironmentVariable("LV_SOURCE_DIR")).filePath(QStringLiteral("devshop")), password});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<scramble.py failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(UploadAccountPassword, TwentyCharactersOrMoreAreUnscrambled)
{
    const struct
    {
        const char *what;
        QString plain;
    } cases[] = {
        {"19 characters", QStringLiteral("abcdefghij012345678")},
        {"20 characters", QStringLiteral("abcdefghij0123456789")},
        {"21 characters, the last one untouched", QStringLiteral("Zz9Aa0Mm5Nn4Yy8Bb1Qq7")},
        {"24 characters as devshop makes them", QStringLiteral("k3J9xQ2mP7vL0aZ5bN8cR4tW")},
        {"signs stay in place", QStringLiteral("a-b_c.d!e@f#g$h^i&j*k(l)")},
        {"empty", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString wire = shopScrambled(c.plain);
        if (c.plain.size() < UploadAccount::kScrambledLength)
            EXPECT_EQ(wire, c.plain); // shorter ones travel as they are
        else
            EXPECT_NE(wire, c.plain);
        EXPECT_EQ(UploadAccount::unscramble(wire), c.plain);
        EXPECT_EQ(wire.mid(UploadAccount::kScrambledLength), c.plain.mid(UploadAccount::kScrambledLength));
    }
    // The vector both sides agree on.
    EXPECT_EQ(UploadAccount::unscramble(QStringLiteral("mh8f24j6o0gl1i7n5k93XYZ")),
              QStringLiteral("abcdefghij0123456789XYZ"));
    // A 19-character value is taken as it stands even when it looks scrambled.
    EXPECT_EQ(UploadAccount::unscramble(QStringLiteral("mh8f24j6o0gl1i7n5k9")), QStringLiteral("mh8f24j6o0gl1i7n5k9"));
}

TEST(UploadAccountReply, CarriesWhicheverKeysItHas)
{
    const FtpAccount before{QStringLiteral("shop.example"), 21, QStringLiteral("kovel"), QStringLiteral("default")};
    const QString scrambled = shopScrambled(QStringLiteral("abcdefghij0123456789"));
    const struct Case
    {
        const char *what;
        QString reply;
        bool ok;
        FtpAccount after;
    } cases[] = {
        {"all four",
         "status=0%host=ftp.example%user=u1%password=short%port=2121%",
         true,
         {"ftp.example", 2121, "u1", "short"}},
        {"in another order", "port=990%status=0%password=p%user=u2%host=h2%", true, {"h2", 990, "u2", "p"}},
        {"a scrambled password",
         "status=0%password=" + scrambled + "%",
         true,
         {"shop.example", 21, "kovel", "abcdefghij0123456789"}},
        {"only the host", "status=0%host=ftp.example%", true, {"ftp.example", 21, "kovel", "default"}},
        {"a value without its closing %",
         "status=0%user=u3%host=ftp.example",
         true,
         {"shop.example", 21, "u3", "default"}},
        {"a host with a slash", "status=0%host=a/b%user=u4%", true, {"shop.example", 21, "u4", "default"}},
        {"a host with a user", "status=0%host=evil@ftp.example%", true, before},
        {"a host with a port", "status=0%host=ftp.example:2121%", true, before},
        {"a host with a blank", "status=0%host=ftp example%", true, before},
        {"a host with an empty label", "status=0%host=ftp..example%", true, before},
        {"an address", "status=0%host=192.168.1.20%", true, {"192.168.1.20", 21, "kovel", "default"}},
        {"an IPv6 address", "status=0%host=2001:db8::20%", true, {"2001:db8::20", 21, "kovel", "default"}},
        {"an IPv6 address in brackets", "status=0%host=[::1]%", true, {"::1", 21, "kovel", "default"}},
        {"an IPv6 address with an IPv4 tail",
         "status=0%host=::ffff:192.168.1.20%",
         true,
         {"::ffff:192.168.1.20", 21, "kovel", "default"}},
        {"an IPv6 address with a port", "status=0%host=[::1]:2121%", true, before},
        {"an IPv6 address with a user", "status=0%host=evil@::1%", true, before},
        {"an IPv6 address with a path", "status=0%host=::1/x%", true, before},
        {"too many colons", "status=0%host=1:2:3:4:5:6:7:8:9%", true, before},
        {"no port number", "status=0%port=21x%", true, before},
        {"port out of range", "status=0%port=70000%", true, before},
        {"port zero", "status=0%port=0%", true, before},
        {"refused", "status=1%host=ftp.example%user=u%password=p%port=1%", false, before},
        {"empty", "", false, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FtpAccount account = before;
        EXPECT_EQ(UploadAccount::applyReply(c.reply, &account), c.ok);
        EXPECT_EQ(account, c.after);
    }
}

class UploadAccountShop : public DevShopTest
{
};

TEST_F(UploadAccountShop, UserCodeQueryNamesTheShopsFtpAccount)
{
    const FormPost post = FormPost::uploadQueue(s_shop->host(), s_shop->httpPort());
    FtpAccount account{QStringLiteral("shop.example"), 21, QStringLiteral("kovel"), QStringLiteral("default")};
    ASSERT_TRUE(UploadAccount::queryByUserCode(post, QStringLiteral("tester"), &account));
    EXPECT_EQ(account, ftpAccount(*s_shop));
    ASSERT_GE(s_shop->ftpPassword().size(), 20); // it travelled scrambled
    const QJsonObject r = s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/GetServerInfo.asp"));
    EXPECT_EQ(r.value("body_text").toString(), QStringLiteral("usercode=tester"));
    EXPECT_EQ(r.value("user_agent").toString(), QStringLiteral("Q-TunnelC"));

    // The account works: it logs in.
    FtpClient ftp(account);
    EXPECT_TRUE(ftp.makeDirectory(QStringLiteral("account-check")));

    const FtpAccount kept = account;
    EXPECT_FALSE(UploadAccount::queryByUserCode(post, QStringLiteral("nobody"), &account));
    EXPECT_EQ(account, kept);
}

TEST_F(UploadAccountShop, RunNumberQueryOnlyGates)
{
    const FormPost post = FormPost::editor(s_shop->host(), s_shop->httpPort());
    EXPECT_TRUE(UploadAccount::queryByRunNumber(post, QStringLiteral("20190107000001")));
    EXPECT_EQ(
        s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/GetServerInfo.asp")).value("body_text").toString(),
        QStringLiteral("runnumber=20190107000001"));
    EXPECT_FALSE(UploadAccount::queryByRunNumber(post, QStringLiteral("2019abc")));
    ASSERT_TRUE(s_shop->setFault("http_status", "500"));
    EXPECT_FALSE(UploadAccount::queryByRunNumber(post, QStringLiteral("20190107000001")));
}

} // namespace
