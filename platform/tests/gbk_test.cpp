// The codec module: GBK bytes on disk, QString in memory, limits in GBK bytes.
#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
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

// ---- fast paths against the converter ---------------------------------------------------------
// ASCII runs are copied and other characters come from a table filled from the converter; whatever
// the mix, the bytes and the text must be the converter's own.

QByteArray converterBytes(const QString &text)
{
    QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    return enc.encode(text);
}

QString converterText(const QByteArray &bytes)
{
    QStringDecoder dec("GB18030", QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

TEST(Gbk, MixedTextAtEveryBoundaryIsTheConvertersText)
{
    // ASCII runs of every length around the four-unit blocks, before, between and after other
    // characters; an emoji (no GBK code) and a lone surrogate among them.
    const QString others[] = {QStringLiteral("中"), QStringLiteral("相册文字"), QStringLiteral("é"),
                              QString::fromUtf8("\xf0\x9f\x98\x80"), QString(QChar(0xd800))};
    for (const QString &other : others) {
        for (int before = 0; before <= 9; ++before) {
            for (int after = 0; after <= 9; ++after) {
                const QString text = QString(before, u'a') + other + QString(after, u'b') + other;
                const QByteArray bytes = gbk::encode(text);
                ASSERT_EQ(bytes, converterBytes(text)) << before << "/" << after;
                EXPECT_EQ(gbk::byteLength(text), bytes.size());
                QByteArray appended("x");
                gbk::appendEncoded(appended, text);
                EXPECT_EQ(appended, "x" + bytes);
                EXPECT_EQ(gbk::decode(bytes), converterText(bytes));
            }
        }
    }
}

TEST(Gbk, EveryCharacterAndEveryTwoByteCodeAsTheConverterHasThem)
{
    QString all;
    for (char16_t c = 0x80; c != 0; ++c) {
        if (!QChar::isSurrogate(c))
            all.append(QChar(c));
    }
    // Twice: the second time every answer comes from the table.
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_EQ(gbk::encode(all), converterBytes(all));

    QByteArray codes;
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0x40; trail <= 0xfe; ++trail) {
            if (trail != 0x7f)
                codes.append(char(lead)).append(char(trail)).append('|');
        }
    }
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_EQ(gbk::decode(codes), converterText(codes));
}

TEST(Gbk, FourByteCodesAndBrokenBytesDecodeAsTheConverterDoes)
{
    const QByteArray cases[] = {
        "\x81\x30\x81\x30",                   // four-byte code (U+0080)
        "ab\xcc\xe1\x81\x30\x81\x30\xcc\xe1", // a two-byte code after it still decodes
        "\xcc",                               // a lead byte at the end
        "\xcc\xe1\xcc",                       // the same after a whole character
        "a\x80z",                             // bytes that start no character
        "a\xffz",
        "\xcc\x7f",   // a lead byte before a byte that is no trail
        "\xcc\n\xe1", // a lead byte before a line break keeps the break
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(gbk::decode(bytes), converterText(bytes)) << bytes.toHex().constData();
}

TEST(Gbk, TruncationCountsBytesAcrossMixedText)
{
    const QString text = QStringLiteral("abc中文de相册fgh");
    for (int max = 0; max <= gbk::byteLength(text) + 1; ++max) {
        const QString cut = gbk::truncateToBytes(text, max);
        EXPECT_TRUE(text.startsWith(cut));
        EXPECT_LE(gbk::byteLength(cut), max);
        // The next character would not have fitted.
        if (cut.size() < text.size()) {
            EXPECT_GT(gbk::byteLength(text.left(cut.size() + 1)), max) << max;
        }
    }
}

TEST(Gbk, ThreadsLearningTheSameCharactersAgree)
{
    // Many characters that no test used before, met by four threads at once.
    QString text;
    for (char16_t c = 0x5000; c < 0x5800; ++c)
        text.append(QChar(c));
    const QByteArray expected = converterBytes(text);
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            if (gbk::encode(text) != expected || gbk::decode(expected) != text)
                ++bad;
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(bad, 0);
}

} // namespace
