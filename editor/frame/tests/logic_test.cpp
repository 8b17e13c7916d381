// Plain rules of opening a product: addresses, kind codes and the font list file.
#include "editorstate.h"
#include "sysfontlist.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "gbk.h"

namespace {

// Port 80 is left out of the address, while 8081 is written after the host. A sub folder that is
// not empty becomes one more step between the album folder and the zip name.
TEST(EditorState, PackageAddress)
{
    struct Case
    {
        int port;
        QString sub;
        QString url;
    };
    const Case cases[] = {
        {80, QString(), QStringLiteral("http://shop.example/zadadirud/templet/album/T01.zip")},
        {80, QStringLiteral("big"), QStringLiteral("http://shop.example/zadadirud/templet/album/big/T01.zip")},
        {8081, QString(), QStringLiteral("http://shop.example:8081/zadadirud/templet/album/T01.zip")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorState::packageUrl(QStringLiteral("shop.example"), c.port, QStringLiteral("album"), c.sub,
                                          QStringLiteral("T01")),
                  c.url);
    // setDataPath supplies the closing slash and derives templateRoot from the result. The local
    // package name is built from templateRoot and tpid and takes in neither host nor sub folder.
    EditorState s;
    s.setDataPath(QStringLiteral("/d/lumivane"));
    s.tpid = QStringLiteral("T01");
    EXPECT_EQ(s.dataPath, QStringLiteral("/d/lumivane/"));
    EXPECT_EQ(s.templateRoot, QStringLiteral("/d/lumivane/templet/"));
    EXPECT_EQ(s.localPackageFile(), QStringLiteral("/d/lumivane/templet/T01.zip"));
}

TEST(EditorState, KindCodes)
{
    struct Case
    {
        const char *code;
        bool print;
        int value;
    };
    // The print test has to look at the text, not at the number: "000" and "00" both have the
    // value 0, yet only the first is a print kind. The value comes from the leading digits, so
    // "12abc" gives 12 and "abc" gives 0.
    const Case cases[] = {{"0001", true, 1},     {"000", true, 0},     {"1001", false, 1001},
                          {"1000", false, 1000}, {"4", false, 4},      {"00", false, 0},
                          {"", false, 0},        {"12abc", false, 12}, {"abc", false, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(EditorState::isPrintKind(QString::fromLatin1(c.code)), c.print) << c.code;
        EXPECT_EQ(EditorState::kindValue(QString::fromLatin1(c.code)), c.value) << c.code;
    }
}

TEST(EditorState, BeginProductResetsMemoAndQuantity)
{
    // The fields start with values that differ from the expected ones, so a field beginProduct
    // leaves alone shows up as a failure.
    EditorState s;
    s.memo = QStringLiteral("old");
    s.quantity = 5;
    s.templatePageCount = 9;
    s.beginProduct(QStringLiteral("P01"), QStringLiteral("T01"), QStringLiteral("相册"), QStringLiteral("1001"));
    EXPECT_TRUE(s.memo.isEmpty());
    EXPECT_EQ(s.quantity, 1);
    EXPECT_EQ(s.templatePageCount, 0);
    EXPECT_EQ(s.productKind, 1001);
}

TEST(SysFontList, OnlyBracketedInstalledFamilies)
{
    // The order of this list decides the order of the result. In the second check below the text
    // names 黑体 first, yet 宋体 comes out first; the name that is not installed is dropped.
    const QStringList installed = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("Arial")};
    EXPECT_EQ(SysFontList::filter(QStringLiteral("[宋体]"), installed), QStringList{QStringLiteral("宋体")});
    EXPECT_EQ(SysFontList::filter(QStringLiteral("xx[黑体], [宋体]\r\n[Missing]"), installed),
              QStringList({QStringLiteral("宋体"), QStringLiteral("黑体")}));
    // A name without brackets, or a longer bracketed name, is no match.
    EXPECT_TRUE(SysFontList::filter(QStringLiteral("宋体 [Arial Black]"), installed).isEmpty());
}

TEST(SysFontList, ReadsTheGbkFileOfTheProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList installed = {QStringLiteral("宋体"), QStringLiteral("黑体")};
    // A marker entry, which shows whether a failed read has cleared or replaced the caller's list.
    QStringList list = {QStringLiteral("kept")};

    // Missing or empty file: false, list unchanged.
    EXPECT_FALSE(SysFontList::read(dir.path(), installed, &list));
    // Opening for writing and closing at once creates the file with zero bytes, the second of the
    // two failing cases.
    QFile f(dir.filePath("fontsys.zel"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(SysFontList::read(dir.path(), installed, &list));
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});

    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Longer than one read chunk of the original, so that the whole text counts.
    f.write(QByteArray(3000, ' ') + gbk::encode(QStringLiteral("[宋体]")));
    f.close();
    // Emptied so that the comparison below sees just the names this read brought in.
    list.clear();
    EXPECT_TRUE(SysFontList::read(dir.path(), installed, &list));
    EXPECT_EQ(list, QStringList{QStringLiteral("宋体")});
}

} // namespace
