// Reading a library category's index file: the counts, the name limit, damaged and hostile files.
#include "gbk.h"
#include "libraryindex.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes text with bare "\n" only; a "\r\n" already in it would become "\r\r\n". The result is GBK,
// the encoding the index is read in.
QByteArray crlf(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return gbk::encode(t);
}

class LibraryIndexTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    // Each call writes a new file (cat1.ini, cat2.ini and so on), so cases cannot disturb each
    // other. EXPECT is used because ASSERT does not compile in a function that returns a value.
    QString write(const QByteArray &data)
    {
        const QString path = m_tmp.path() + QStringLiteral("/cat%1.ini").arg(++m_files);
        EXPECT_TRUE(writeFile(path, data));
        return path;
    }
    QTemporaryDir m_tmp;
    int m_files = 0;
};

TEST_F(LibraryIndexTest, ReadsTheEntriesTheFileDeclares)
{
    using Items = QList<LibraryItem>;
    // declared is the fc value, with missing and negative ones read as 0. skipped counts declared
    // sections that gave no item: fc=4 with only [1] and [3] present gives two items and 2
    // skipped. A missing size is 0, and "12abc" reads as 12.
    const struct
    {
        const char *what;
        QString text;
        Items items;
        int declared, skipped;
    } cases[] = {
        {"two entries",
         "[main]\nfc=2\n[1]\nfn=st01\nss=1234\nbs=99999\n[2]\nfn=节日\nss=7\nbs=8\n",
         {{"st01", 1234, 99999}, {"节日", 7, 8}},
         2,
         0},
        {"fc 0", "[main]\nfc=0\n[1]\nfn=st01\nss=1\nbs=1\n", {}, 0, 0},
        {"no fc", "[1]\nfn=st01\nss=1\nbs=1\n", {}, 0, 0},
        {"negative fc", "[main]\nfc=-3\n[1]\nfn=st01\n", {}, 0, 0},
        {"25-character name: the first 19",
         "[main]\nfc=1\n[1]\nfn=abcdefghijklmnopqrstuvwxy\nss=5\nbs=6\n",
         {{"abcdefghijklmnopqrs", 5, 6}},
         1,
         0},
        // 19 bytes of GBK hold nine Chinese characters, never half of the tenth.
        {"Chinese name cut at 19 bytes",
         "[main]\nfc=1\n[1]\nfn=一二三四五六七八九十\nss=5\n",
         {{"一二三四五六七八九", 5, 0}},
         1,
         0},
        {"fc beyond the sections (short file)",
         "[main]\nfc=4\n[1]\nfn=a1\nss=3\n[3]\nfn=a3\n",
         {{"a1", 3, 0}, {"a3", 0, 0}},
         4,
         2},
        {"keys any case, values with blanks and quotes",
         "[MAIN]\nFC = 1 \n[1]\nFn = \"b 1\" \nSS=12abc\n",
         {{"b 1", 12, 0}},
         1,
         0},
        {"a section cut in the middle", "[main]\nfc=2\n[1]\nfn=a1\nss=4\n[2]\nfn=a", {{"a1", 4, 0}, {"a", 0, 0}}, 2, 0},
    };
    for (const auto &c : cases) {
        const LibraryIndex index = LibraryIndex::read(write(crlf(c.text)));
        EXPECT_EQ(index.items, c.items) << c.what;
        EXPECT_EQ(index.declaredCount, c.declared) << c.what;
        EXPECT_EQ(index.skipped, c.skipped) << c.what;
    }
}

TEST_F(LibraryIndexTest, NamesThatCouldLeaveTheFolderAreSkipped)
{
    // The string with \x01 is split in two because the hex escape would otherwise take the
    // following "b" as another digit.
    const QStringList hostile = {"..",
                                 "../up",
                                 "a/b",
                                 "a\\b",
                                 "C:",
                                 "c:x",
                                 "x:stream",
                                 "a\tb",
                                 "a\x01"
                                 "b",
                                 "a?b",
                                 "a*b",
                                 "a|b",
                                 "<a>",
                                 "a\"b",
                                 "..\\..\\win"};
    // Two good entries enclose the 15 hostile ones, so fc is 17: [1] is good, [2] to [16] are
    // hostile, [17] is good. Finding the last one shows that a skipped entry does not end the
    // reading.
    QString text = QStringLiteral("[main]\nfc=%1\n").arg(hostile.size() + 2);
    text += QStringLiteral("[1]\nfn=first\nss=1\n");
    for (int i = 0; i < hostile.size(); ++i)
        text += QStringLiteral("[%1]\nfn=%2\nss=2\n").arg(i + 2).arg(hostile[i]);
    text += QStringLiteral("[%1]\nfn=last.one\nss=3\n").arg(hostile.size() + 2);
    const LibraryIndex index = LibraryIndex::read(write(crlf(text)));
    EXPECT_EQ(index.items, (QList<LibraryItem>{{"first", 1, 0}, {"last.one", 3, 0}}));
    EXPECT_EQ(index.skipped, hostile.size());
    for (const QString &name : hostile)
        EXPECT_FALSE(LibraryIndex::isSafeName(name)) << name.toStdString();
    // Dots inside a name, blanks and Chinese characters are allowed; the rule must not shut out
    // ordinary names.
    for (const char *name : {"yjf-0", "scenery_m", "节日", "a.b", "black01", "a b"})
        EXPECT_TRUE(LibraryIndex::isSafeName(QString::fromUtf8(name))) << name;
}

TEST_F(LibraryIndexTest, DamagedFilesListNothingAndStayBounded)
{
    // The count is capped: a huge "fc" costs kMaxItems lookups, not two billion.
    {
        const LibraryIndex index = LibraryIndex::read(write(crlf("[main]\nfc=2147483647\n[1]\nfn=a\nss=1\n")));
        EXPECT_EQ(index.items, (QList<LibraryItem>{{"a", 1, 0}}));
        // declaredCount keeps the number from the file, while skipped counts only the sections
        // looked up: kMaxItems less the one found.
        EXPECT_EQ(index.declaredCount, 2147483647);
        EXPECT_EQ(index.skipped, LibraryIndex::kMaxItems - 1);
    }
    {
        // Five real sections more than the limit. The first kMaxItems are kept, and the surplus at
        // the end is dropped.
        QString text = QStringLiteral("[main]\nfc=%1\n").arg(LibraryIndex::kMaxItems + 5);
        for (int i = 1; i <= LibraryIndex::kMaxItems + 5; ++i)
            text += QStringLiteral("[%1]\nfn=n%1\nss=%1\n").arg(i);
        const LibraryIndex index = LibraryIndex::read(write(crlf(text)));
        ASSERT_EQ(index.items.size(), LibraryIndex::kMaxItems);
        EXPECT_EQ(index.items.last().name, QStringLiteral("n%1").arg(LibraryIndex::kMaxItems));
    }
    // Oversized, binary, missing, a folder, a FIFO: no items and no hang.
    QByteArray big = crlf("[main]\nfc=1\n[1]\nfn=a\nss=1\n");
    // The text before the filler is a valid index with one item, so an empty result shows that the
    // file was refused for its size.
    big.append(QByteArray(LibraryIndex::kMaxFileBytes, ';'));
    const QString folder = m_tmp.path() + QStringLiteral("/folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = m_tmp.path() + QStringLiteral("/fifo.ini");
    // Opening a FIFO for reading normally blocks until someone writes, so read() has to recognise
    // it beforehand. The check is left out where none can be made.
    const bool haveFifo = makeFifo(fifo);
    const QString damaged[] = {write(big), write(randomBytes(4000, 3)), write(QByteArray()),
                               m_tmp.path() + QStringLiteral("/missing.ini"), folder};
    for (const QString &path : damaged)
        EXPECT_TRUE(LibraryIndex::read(path).items.isEmpty()) << path.toStdString();
    if (haveFifo) {
        EXPECT_TRUE(LibraryIndex::read(fifo).items.isEmpty());
    }
}

} // namespace
