// Order confirmation of an uploaded package: the order in which the reply is tested, the message
// of each outcome, and both posts against devshop.
#include "orderconfirmation.h"
#include "protocoltest.h"

#include <gtest/gtest.h>

using namespace protocoltest;

namespace {

using Outcome = OrderConfirmation::Outcome;

TEST(OrderConfirmationReply, StatusesAreTestedInTheirOrder)
{
    const struct
    {
        const char *reply;
        Outcome outcome;
    } cases[] = {
        {"status=1%", Outcome::Confirmed},
        {"status=0%", Outcome::UnknownError},
        {"status=3%", Outcome::NoBalance},
        {"status=2%", Outcome::DataError},
        // "status=0" is tested first, then 3, then 2, and 1 last.
        {"status=1%status=0%", Outcome::UnknownError},
        {"status=0%status=1%", Outcome::UnknownError},
        {"status=1%status=3%", Outcome::NoBalance},
        {"status=2%status=3%", Outcome::NoBalance},
        {"status=1%status=2%", Outcome::DataError},
        {"msg=ok%status=1%", Outcome::Confirmed},
        {"status=5%", Outcome::UnknownError},
        {"status%", Outcome::UnknownError},
        {"", Outcome::UnknownError},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrderConfirmation::fromReply(QString::fromLatin1(c.reply)), c.outcome) << c.reply;
}

TEST(OrderConfirmationReply, EachFailureHasItsMessage)
{
    EXPECT_TRUE(OrderConfirmation::message(Outcome::Confirmed).isEmpty());
    EXPECT_EQ(OrderConfirmation::message(Outcome::UnknownError), QStringLiteral("不知名的订单数据错误!"));
    EXPECT_EQ(OrderConfirmation::message(Outcome::NoBalance),
              QStringLiteral("扣款失败,卡内余额不足!\r\n如需继续传输,请立刻冲值!"));
    EXPECT_EQ(OrderConfirmation::message(Outcome::DataError), QStringLiteral("订单数据错误!"));
}

class OrderConfirmationShop : public DevShopTest
{
protected:
    static FormPost post() { return FormPost::uploadQueue(s_shop->host(), s_shop->httpPort()); }
};

TEST_F(OrderConfirmationShop, ConfirmPostsTheRunNumber)
{
    EXPECT_EQ(OrderConfirmation::confirm(post(), QStringLiteral("20190107000001")), Outcome::Confirmed);
    EXPECT_EQ(s_shop->lastRequest(QStringLiteral("/zadadirud/webif/selffiletoorder.asp")).value("body_text").toString(),
              QStringLiteral("orderid=20190107000001"));
    const struct
    {
        const char *status;
        Outcome outcome;
    } forced[] = {{"0", Outcome::UnknownError}, {"2", Outcome::DataError}, {"3", Outcome::NoBalance}};
    for (const auto &f : forced) {
        ASSERT_TRUE(s_shop->setFault("order_status", f.status));
        EXPECT_EQ(OrderConfirmation::confirm(post(), QStringLiteral("20190107000001")), f.outcome) << f.status;
    }
    s_shop->clearFaults();
    ASSERT_TRUE(s_shop->setFault("http_status", "500"));
    EXPECT_EQ(OrderConfirmation::confirm(post(), QStringLiteral("20190107000001")), Outcome::UnknownError);
}

TEST_F(OrderConfirmationShop, DownloadCopyOfTheUploadedFile)
{
    const QByteArray data = randomBytes(5000, 21);
    const QString remote = QStringLiteral("2019-1-7\\20190107000002\\包 1+1.zip");
    ASSERT_TRUE(writeRaw(uploadedPath(*s_shop, remote), data));
    EXPECT_TRUE(OrderConfirmation::createDownloadFile(post(), remote, QStringLiteral("2019-1-7\\20190107000002\\")));
    EXPECT_EQ(readRaw(QFile::encodeName(s_shop->root()) + "/download/2019-1-7/20190107000002/" +
                      gbk::encode(QStringLiteral("包 1+1.zip"))),
              data);
    EXPECT_FALSE(OrderConfirmation::createDownloadFile(post(), QStringLiteral("2019-1-7\\20190107000002\\none.zip"),
                                                       QStringLiteral("2019-1-7\\20190107000002\\")));
}

} // namespace
