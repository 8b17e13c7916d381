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
    // The table is shared by every thread.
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

// ---- one code page 936 table, both ways --------------------------------------------------------

TEST(Gbk, SingleBytesAndMarkedCodes)
{
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"\u20ac", "\x80"},     // euro sign: one byte in code page 936
        {"\uf8f5", "\xff"},     // the other single byte above ASCII
        {"\u3000", "\xa1\xa1"}, // full-width space
        {"\u00b7", "\xa1\xa4"}, // middle dot
        {"\u2014", "\xa1\xaa"}, // em dash
        {"\ue000", "\xaa\xa1"}, // first character of the user-defined area
        {"中", "\xd6\xd0"},
        {"\u4e02", "\x81\x40"}, // first two-byte code
        {"\u20ac1\u20ac", "\x80"
                          "1\x80"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gbk::encode(c.text), c.bytes) << c.bytes.toHex().constData();
        EXPECT_EQ(gbk::decode(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(gbk::byteLength(c.text), c.bytes.size());
    }
}

// Every character of the basic plane: one that the code page has reads back as itself, any other is
// written as '?'. Every two-byte code reads as one character that is written back as that code.
TEST(Gbk, EncodeAndDecodeAgreeOnEveryCharacter)
{
    QString all, expected;
    int encodable = 0;
    for (char16_t c = 0x80; c != 0; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString one(QChar{c});
        const QByteArray bytes = gbk::encode(one);
        ASSERT_FALSE(bytes.isEmpty());
        if (bytes == "?") {
            expected.append(u'?');
        } else {
            ASSERT_EQ(gbk::decode(bytes), one) << int(c);
            ASSERT_EQ(gbk::byteLength(one), bytes.size());
            expected.append(one);
            ++encodable;
        }
        all.append(one);
    }
    EXPECT_GE(encodable, 21886); // GBK's characters at least (with the euro sign and the user areas more)
    EXPECT_EQ(gbk::decode(gbk::encode(all)), expected);

    QByteArray codes;
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0x40; trail <= 0xfe; ++trail) {
            if (trail == 0x7f)
                continue;
            const QByteArray code = QByteArray(1, char(lead)) + char(trail);
            const QString text = gbk::decode(code);
            ASSERT_EQ(text.size(), 1) << code.toHex().constData();
            if (text != u"?") {
                ASSERT_EQ(gbk::encode(text), code) << code.toHex().constData();
            }
            codes.append(code).append('|');
        }
    }
    EXPECT_EQ(gbk::encode(gbk::decode(codes)).size(), codes.size());
}

TEST(Gbk, BytesThatStartNoCharacterReadAsQuestionMarks)
{
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\xcc", "?"},                      // a lead byte at the end
        {"\xcc\xe1\xcc", "提?"},            // the same after a whole character
        {"\x81\x30\x81\x30", "?0?0"},       // four-byte codes are not code page 936
        {"\xcc\x7f", "?\x7f"},              // a lead byte before a byte that is no trail
        {"\xcc\n\xe1", "?\n?"},             // a broken character keeps the line break after it
        {"ab\x81\x30\xcc\xe1z", "ab?0提z"}, // two-byte codes after it still decode
    };
    for (const auto &c : cases)
        EXPECT_EQ(gbk::decode(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(Gbk, CharactersWithoutACodeBecomeQuestionMarks)
{
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"a" + emoji + "b", "a?b"},                   // one '?' for the pair
        {QString(QChar(0xd800)) + "b", "?b"},         // a lone high surrogate
        {"a" + QString(QChar(0xdc00)), "a?"},         // a lone low surrogate
        {QString(QChar(0x0e3f)) + "中", "?\xd6\xd0"}, // Thai baht sign
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gbk::encode(c.text), c.bytes) << c.bytes.constData();
        EXPECT_EQ(gbk::byteLength(c.text), c.bytes.size()) << c.bytes.constData();
    }
}

// ASCII runs are copied in blocks and other characters looked up: whatever the mix, the bytes are
// those of the characters one by one.
TEST(Gbk, MixedTextAtEveryBoundary)
{
    const QString others[] = {QStringLiteral("中"),
                              QStringLiteral("相册文字"),
                              QStringLiteral("é"),
                              QStringLiteral("\u20ac"),
                              QString::fromUtf8("\xf0\x9f\x98\x80"),
                              QString(QChar(0xd800))};
    for (const QString &other : others) {
        const QByteArray otherBytes = gbk::encode(other);
        for (int before = 0; before <= 9; ++before) {
            for (int after = 0; after <= 9; ++after) {
                const QString text = QString(before, u'a') + other + QString(after, u'b') + other;
                const QByteArray bytes = gbk::encode(text);
                ASSERT_EQ(bytes, QByteArray(before, 'a') + otherBytes + QByteArray(after, 'b') + otherBytes)
                    << before << "/" << after;
                EXPECT_EQ(gbk::byteLength(text), bytes.size());
                QByteArray appended("x");
                gbk::appendEncoded(appended, text);
                EXPECT_EQ(appended, "x" + bytes);
                EXPECT_EQ(gbk::decode(bytes), QString(before, u'a') + gbk::decode(otherBytes) + QString(after, u'b') +
                                                  gbk::decode(otherBytes));
            }
        }
    }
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
    // Many characters, met by four threads at once.
    QString text;
    for (char16_t c = 0x5000; c < 0x5800; ++c)
        text.append(QChar(c));
    const QByteArray expected = gbk::encode(text);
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

// The characters a GBK file cannot hold, found before the text is written: each once, an emoji as
// one character, and the text without them is what encodes without a '?'.
TEST(Gbk, FindsTheCharactersItCannotWrite)
{
    struct Case
    {
        QString text;
        QStringList missing;
        QString kept;
    };
    const Case cases[] = {
        {QStringLiteral("快乐健康🎉❤️"),
         {QStringLiteral("🎉"), QStringLiteral("❤"), QString(QChar(0xfe0f))},
         QStringLiteral("快乐健康")},
        {QStringLiteral("© 2019"), {QStringLiteral("©")}, QStringLiteral(" 2019")},
        {QStringLiteral("宝宝😊满月😊"), {QStringLiteral("😊")}, QStringLiteral("宝宝满月")},
        {QStringLiteral("春节快乐 a?b €"), {}, QStringLiteral("春节快乐 a?b €")},
        {QStringLiteral("plain ascii"), {}, QStringLiteral("plain ascii")},
        {QString(QChar(0xd800)) + QStringLiteral("x"), {QString(QChar(0xd800))}, QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(gbk::unencodable(c.text), c.missing);
        const QString kept = gbk::encodableOnly(c.text);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(gbk::decode(gbk::encode(kept)), kept);
    }
}
