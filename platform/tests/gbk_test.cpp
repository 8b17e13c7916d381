// The codec module: GBK bytes on disk, QString in memory, limits in GBK bytes.
#include "gbk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Gbk, RoundTripsChineseText)
{
    const QString text = QStringLiteral("提示! 相册A4");
    const QByteArray bytes = gbk::encode(text);
    EXPECT_EQ(bytes, QByteArray("\xcc\xe1\xca\xbe! \xcf\xe0\xb2\xe1"
                                "A4"));
    EXPECT_EQ(gbk::decode(bytes), text);
    EXPECT_EQ(gbk::byteLength(text), bytes.size());
}

TEST(Gbk, DecodesPlainAsciiAsIs)
{
    EXPECT_EQ(gbk::decode("status=1&x=2"), QStringLiteral("status=1&x=2"));
    EXPECT_EQ(gbk::encode(QStringLiteral("abc")), QByteArray("abc"));
}

TEST(Gbk, TruncatesWithoutSplittingACharacter)
{
    struct Case
    {
        QString text;
        int maxBytes;
        QString expected;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"a中文", 2, "a"},
        {"a中文", 3, "a中"},
        {"中文", 1, ""},
        {"中文", 0, ""},
        {"abc", -1, ""},
        {"中文字", 100, "中文字"},
        {QString::fromUtf8("a\xf0\x9f\x98\x80"
                           "b"),
         1, "a"}, // never half of a surrogate pair
    };
    for (const Case &c : cases) {
        const QString cut = gbk::truncateToBytes(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected) << c.text.toStdString() << " / " << c.maxBytes;
        EXPECT_LE(gbk::byteLength(cut), qMax(0, c.maxBytes));
    }
}

TEST(Gbk, WorksFromSeveralThreads)
{
    // Each thread has its own converter; a shared one would garble text under load.
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (gbk::decode(gbk::encode(QStringLiteral("订单%1").arg(i))) != QStringLiteral("订单%1").arg(i))
                    ++bad;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(bad, 0);
}

} // namespace
