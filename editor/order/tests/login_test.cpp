// The order login's address and its result: what the client puts into the shop's login address,
// and what it reads from the address the shop's last page navigates to.
#include "gbk.h"
#include "loginaddress.h"
#include "loginresult.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

struct Pair
{
    const char *in;
    const char *out;
};

// The query of an address split as a server does: at '&', then at the first '=', each value
// percent-decoded and read as GBK.
QList<std::pair<QString, QString>> serverFields(const QString &address)
{
    QList<std::pair<QString, QString>> fields;
    const QString query = address.mid(address.indexOf(u'?') + 1);
    for (const QString &part : query.split(u'&')) {
        const qsizetype eq = part.indexOf(u'=');
        fields.append({part.left(eq), gbk::decode(QByteArray::fromPercentEncoding(part.mid(eq + 1).toLatin1()))});
    }
    return fields;
}

TEST(LoginAddress, MemoReplacements)
{
    const Pair cases[] = {
        {"a;b c--d", "a,b,c|d"},
        {"x*/y/*z", "x|y|z"},
        {"a&b#c%d+e=f 春节", "a&b#c%d+e=f,春节"},
        {"---", "|-"},
        {"", ""},
    };
    for (const Pair &c : cases)
        EXPECT_EQ(LoginAddress::replaceMemo(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(LoginAddress, ValuesReachTheServerAsGiven)
{
    const LoginParams params{QStringLiteral("P03:2:26|P01:1:4|"), LoginAddress::kEditModeDesigned,
                             QStringLiteral("20240315000123"), QStringLiteral("a&b#c%d+e=f,春节?x/y")};
    const QString address = LoginAddress::address(ServerAddress(QStringLiteral("127.0.0.1"), 8080), params);
    EXPECT_TRUE(address.startsWith(QStringLiteral("http://127.0.0.1:8080/zadadirud/webif/userlogin.asp?ptlist=")))
        << address.toStdString();
    // Nothing but the five parameters, in their order, each value as it was given.
    const QList<std::pair<QString, QString>> expected = {{QStringLiteral("ptlist"), params.ptlist},
                                                         {QStringLiteral("editmode"), QStringLiteral("0")},
                                                         {QStringLiteral("runno"), params.runno},
                                                         {QStringLiteral("memo"), params.memo},
                                                         {QStringLiteral("errorstatus"), QStringLiteral("0")}};
    EXPECT_EQ(serverFields(address), expected);
    // The address is plain ASCII and a URL parser keeps it whole: no fragment, no extra field.
    EXPECT_TRUE(gbk::isAscii(address));
    const QUrl url(address);
    EXPECT_FALSE(url.hasFragment());
    EXPECT_EQ(QUrlQuery(url).queryItems().size(), 5);
    // Chinese text travels as its GBK bytes.
    EXPECT_TRUE(address.contains(QStringLiteral("%B4%BA%BD%DA"))) << address.toStdString(); // 春节
}

TEST(LoginAddress, PackageProductListToPtList)
{
    const Pair cases[] = {
        {"p1:x:3|p2:y:1|", "p1:3:20|p2:1:20|"},
        {"a:b:c:d|", "a:c:d:20|"},     // only the first two ':' separate
        {"p1:x:3|p2:y:1", "p1:3:20|"}, // a remainder without its '|' is no item
        {"p1:x|p2:y:1|", "p2:1:20|"},  // an item with one ':' is left out
        {"|||", ""},
        {"", ""},
        {"设计包:照片书:2|", "设计包:2:20|"},
    };
    for (const Pair &c : cases)
        EXPECT_EQ(LoginAddress::packagePtList(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // A long damaged list ends, with one item per '|'.
    const QString longList = QStringLiteral("p:x:1|").repeated(20000) + QStringLiteral("p:x");
    EXPECT_EQ(LoginAddress::packagePtList(longList), QStringLiteral("p:1:20|").repeated(20000));

    const LoginParams package = LoginAddress::package(QStringLiteral("p1:x:3|"));
    EXPECT_EQ(package,
              (LoginParams{QStringLiteral("p1:3:20|"), 8, QStringLiteral("00"), QStringLiteral("设计包上传")}));
}

TEST(LoginResult, ParsesTheResultAddress)
{
    const auto r = LoginResult::parse(
        QStringLiteral("http://shop/zadadirud/webif/sendorder.asp?a=1#toorder|R|x|12.50|u|2|2018-12-03%2010:11:12|0|"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->runNumber, QStringLiteral("R"));
    EXPECT_EQ(r->serial, QStringLiteral("x"));
    EXPECT_EQ(r->amountText(), QStringLiteral("12.50(RMB)"));
    EXPECT_EQ(r->account, QStringLiteral("u"));
    EXPECT_EQ(r->deliveryText(), QStringLiteral("物流快递"));
    EXPECT_EQ(r->orderTime, QStringLiteral("2018-12-03 10:11:12"));
    EXPECT_TRUE(r->succeeded());
    EXPECT_EQ(r->failureMessage(), QString());

    // Only the text after the last '#' counts, and it must begin with "toorder".
    EXPECT_TRUE(LoginResult::parse(QStringLiteral("a#b#toorder|R|x|1|u|1|t|0|")));
    EXPECT_FALSE(LoginResult::parse(QStringLiteral("a#toorder|R|x|1|u|1|t|0|#top")));
    EXPECT_FALSE(LoginResult::parse(QStringLiteral("http://shop/x.asp#xtoorder|R|")));
    EXPECT_FALSE(LoginResult::parse(QStringLiteral("http://shop/toorder.asp")));
    EXPECT_TRUE(LoginResult::parse(QStringLiteral("toorder|R|x|1|u|1|t|0|"))); // no '#' at all
    // Fields cut short read as empty, and so as a failure of unknown cause.
    const auto bare = LoginResult::parse(QStringLiteral("#toorder"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, LoginResult{});
    EXPECT_EQ(bare->failureMessage(), QStringLiteral("无法确定的错误!"));
}

TEST(LoginResult, StatusAndDeliveryCodes)
{
    const Pair statuses[] = {
        {"0|", ""},
        {"1|", "用户名密码错误!"},
        {"2|", "产品统计记数出错!"},
        {"3|", "卡内余额不足!"},
        {"4|", "订单号生成出错!"},
        {"5|", "无法确定的错误!"},
        {"0", "无法确定的错误!"}, // the status without its final '|'
        {"|", "无法确定的错误!"},
        {"00|", "无法确定的错误!"},
    };
    for (const Pair &c : statuses) {
        const auto r = LoginResult::parse(QStringLiteral("#toorder|R|x|1.00|u|1|t|") + QString::fromUtf8(c.in));
        ASSERT_TRUE(r) << c.in;
        EXPECT_EQ(r->failureMessage(), QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(r->succeeded(), *c.out == 0) << c.in;
    }
    const Pair deliveries[] = {{"1", "EMS邮政快递"}, {"2", "物流快递"}, {"3", "普通邮递"},
                               {"4", "到店自取"},    {"5", ""},         {"", ""}};
    for (const Pair &c : deliveries) {
        LoginResult r;
        r.deliveryCode = QString::fromUtf8(c.in);
        EXPECT_EQ(r.deliveryText(), QString::fromUtf8(c.out)) << c.in;
    }
}

} // namespace
