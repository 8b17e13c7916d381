// The progress panel's figures: the amount and percentage of the package, and the speed average
// with its three wordings.
#include "speedmeter.h"

#include "testfiles.h"

#include <gtest/gtest.h>

namespace {

QString good(const char *n)
{
    return QStringLiteral("上传速度:%1kb/秒(网速好)").arg(QLatin1String(n));
}
QString medium(const char *n)
{
    return QStringLiteral("上传速度:%1kb/秒(网速中等)").arg(QLatin1String(n));
}
QString poor(const char *n)
{
    return QStringLiteral("上传速度:%1kb/秒(网速差!网络电视,下载都有影响!)").arg(QLatin1String(n));
}

// 36 KB a second reads 39.60 (the average times 1.1) on a good line; then nothing moves, and
// the average halves each second until it falls below 0.1, where it is 0.
TEST(SpeedMeter, AverageRisesAtOnceAndHalvesWhenTheBytesStop)
{
    SpeedMeter m;
    m.start(10000000);
    m.add(20000);
    m.add(16000);
    ASSERT_TRUE(m.tick());
    EXPECT_DOUBLE_EQ(m.average(), 36);
    EXPECT_EQ(m.speedText(), good("39.60"));

    const QString expected[] = {medium("19.80"), poor("9.90"), poor("4.95"), poor("2.48"), poor("1.24"),
                                poor("0.62"),    poor("0.31"), poor("0.15"), poor("0.00")};
    for (const QString &text : expected) {
        ASSERT_TRUE(m.tick());
        EXPECT_EQ(m.speedText(), text);
    }
    EXPECT_EQ(m.average(), 0);

    // A faster second takes the average at once, a slower one halves the way down.
    m.add(50000);
    m.tick();
    EXPECT_EQ(m.speedText(), good("55.00"));
    m.add(10000);
    m.tick();
    EXPECT_EQ(m.speedText(), medium("33.00"));
}

TEST(SpeedMeter, WordingsChangeAt35And15)
{
    const std::pair<double, QString> cases[] = {{35, good("38.50")},
                                                {34.99, medium("38.49")},
                                                {15, medium("16.50")},
                                                {14.99, poor("16.49")},
                                                {0, poor("0.00")}};
    for (const auto &[average, text] : cases)
        EXPECT_EQ(SpeedMeter::speedText(average), text) << average;
}

// done starts with what the server holds already; 1 KB is 1000 bytes here.
TEST(SpeedMeter, AmountAndPercentOfThePackage)
{
    SpeedMeter m;
    m.start(100000);
    EXPECT_EQ(m.amountText(), QStringLiteral("完成:0.000KB/100.000KB"));
    EXPECT_EQ(m.statusText(), QStringLiteral("上传..0%"));
    m.add(30000); // on the server already
    m.add(7999);
    EXPECT_EQ(m.percent(), 37);
    EXPECT_EQ(m.statusText(), QStringLiteral("上传..37%"));
    EXPECT_EQ(m.amountText(), QStringLiteral("完成:37.999KB/100.000KB"));
    m.add(62001);
    EXPECT_EQ(m.percent(), 100);
    m.add(5000); // more than the file: the bar stays full
    EXPECT_EQ(m.percent(), 100);

    m.stop();
    EXPECT_FALSE(m.isRunning());
    EXPECT_EQ(m.done(), 0);
    EXPECT_EQ(m.total(), 0);
    EXPECT_EQ(m.percent(), 0);
    EXPECT_EQ(m.average(), 0);
}

// Two minutes without a byte stop the display; a byte in between starts the count again.
TEST(SpeedMeter, TwoMinutesWithoutBytesStopTheDisplay)
{
    SpeedMeter m;
    m.start(1000);
    for (int s = 1; s < 120; ++s)
        ASSERT_TRUE(m.tick()) << s;
    m.add(1);
    ASSERT_TRUE(m.tick());
    for (int s = 1; s < 120; ++s)
        ASSERT_TRUE(m.tick()) << s;
    EXPECT_FALSE(m.tick());
    EXPECT_FALSE(m.isRunning());
}

} // namespace
