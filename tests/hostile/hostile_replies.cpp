// Odd and hostile form replies and text bytes through the reply helpers and the codec: every reply
// gives a value or the empty text, never a crash or a read past its end.
#include "formpost.h"
#include "gbk.h"

#include <gtest/gtest.h>

namespace {

TEST(HostileReplies, EveryReplyGivesItsValueOrNothing)
{
    struct Case
    {
        const char *what;
        QString reply;
        QString key;
        QString value;
    };
    const QString huge(200000, u'x');
    const Case cases[] = {
        {"ordinary", QStringLiteral("status=0%md5code=abc%"), QStringLiteral("md5code="), QStringLiteral("abc")},
        {"key without terminator", QStringLiteral("status=0%md5code=abc"), QStringLiteral("md5code="), QString()},
        {"key missing", QStringLiteral("status=0%"), QStringLiteral("md5code="), QString()},
        {"empty reply", QString(), QStringLiteral("status="), QString()},
        {"key at the very end", QStringLiteral("status="), QStringLiteral("status="), QString()},
        {"value of the first of two", QStringLiteral("a=1%a=2%"), QStringLiteral("a="), QStringLiteral("1")},
        {"long value", QStringLiteral("k=") + huge + u'%', QStringLiteral("k="), huge},
        {"NUL and controls", QString::fromUtf16(u"k=\0\r\n%", 6), QStringLiteral("k="),
         QString::fromUtf16(u"\0\r\n", 3)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormPost::value(c.reply, c.key), c.value) << c.what;
}

TEST(HostileReplies, BrokenGbkDecodesToSomethingOfBoundedSize)
{
    const QByteArray cases[] = {
        QByteArray("\x81"),            // a lead byte at the end
        QByteArray("\x81\x20", 2),     // a lead byte before a byte no trail byte can be
        QByteArray("\xff\xff\xff", 3), // bytes of no character
        QByteArray("\x80"),            // the euro sign of code page 936
        QByteArray("\0\0\x81\0", 4),   // NULs around a lead byte
        QByteArray(100000, '\x81'),    // lead bytes without end
    };
    for (const QByteArray &bytes : cases) {
        const QString text = gbk::decode(bytes);
        EXPECT_LE(text.size(), bytes.size()) << bytes.toHex().left(16).constData();
        // What is decoded encodes again without growing beyond twice the characters.
        EXPECT_LE(gbk::encode(text).size(), 2 * text.size());
    }
}

} // namespace
