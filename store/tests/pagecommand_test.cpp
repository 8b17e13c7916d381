// Page commands: which command a link address carries and how "openframe" is read.
#include "pagecommand.h"

#include <gtest/gtest.h>

namespace {

struct CommandCase
{
    const char *name;
    QString address;
    QList<PageCommand::Kind> kinds;
};
void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageCommandMatch : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(PageCommandMatch, RunsTheCommandsOfTheAddress)
{
    const CommandCase &c = GetParam();
    EXPECT_EQ(PageCommand::match(PageCommand::commandOf(c.address)), c.kinds);
}

const QString kPage = QStringLiteral("http://shop/zadadirud/clientproduct/mainproduct.asp");

INSTANTIATE_TEST_SUITE_P(
    Table, PageCommandMatch,
    ::testing::Values(
        CommandCase{"openframe",
                    kPage + QStringLiteral("#openframe|P01|R1|8|10|T01|Album|1001|album|big|"),
                    {PageCommand::OpenFrame}},
        CommandCase{"openfram_does_nothing", kPage + QStringLiteral("#openfram"), {}},
        CommandCase{"openframe_bare", kPage + QStringLiteral("#openframe"), {PageCommand::OpenFrame}},
        CommandCase{"about", kPage + QStringLiteral("#about"), {PageCommand::About}},
        CommandCase{"aboutus_first_five", kPage + QStringLiteral("#aboutus"), {PageCommand::About}},
        CommandCase{"abou_too_short", kPage + QStringLiteral("#abou"), {}},
        CommandCase{"case_matters", kPage + QStringLiteral("#About"), {}},
        CommandCase{"two_hashes_last_wins", kPage + QStringLiteral("#about#systemset"), {PageCommand::SystemSet}},
        CommandCase{"two_hashes_first_ignored", kPage + QStringLiteral("#systemset#nothing"), {}},
        CommandCase{"localorder", kPage + QStringLiteral("#localorder"), {PageCommand::LocalOrder}},
        CommandCase{"delhdata", kPage + QStringLiteral("#delhdata"), {PageCommand::DelHData}},
        CommandCase{"selfupfile", kPage + QStringLiteral("#selfupfile|x|P01:1;"), {PageCommand::SelfUpFile}},
        CommandCase{"uploadselffile", kPage + QStringLiteral("#uploadselffile"), {PageCommand::UploadSelfFile}},
        CommandCase{"uploadselffil_too_short", kPage + QStringLiteral("#uploadselffil"), {}},
        CommandCase{"systemset", kPage + QStringLiteral("#systemset"), {PageCommand::SystemSet}},
        CommandCase{"no_hash_whole_address", QStringLiteral("about:blank"), {PageCommand::About}},
        CommandCase{"plain_page", kPage, {}}, CommandCase{"empty_fragment", kPage + QStringLiteral("#"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct OpenFrameCase
{
    const char *name;
    QString command;
    OpenFrameArgs expected;
};
void PrintTo(const OpenFrameCase &c, std::ostream *os)
{
    *os << c.name;
}

class OpenFrameParse : public ::testing::TestWithParam<OpenFrameCase>
{
};

TEST_P(OpenFrameParse, ReadsTheNineFields)
{
    const OpenFrameCase &c = GetParam();
    const OpenFrameArgs a = PageCommand::parseOpenFrame(c.command);
    const OpenFrameArgs &e = c.expected;
    EXPECT_EQ(a.pcode, e.pcode);
    EXPECT_EQ(a.runNumber, e.runNumber);
    EXPECT_FLOAT_EQ(a.width, e.width);
    EXPECT_FLOAT_EQ(a.height, e.height);
    EXPECT_EQ(a.tpid, e.tpid);
    EXPECT_EQ(a.pname, e.pname);
    EXPECT_EQ(a.productKind, e.productKind);
    EXPECT_EQ(a.templetPath, e.templetPath);
    EXPECT_EQ(a.templetSubPath, e.templetSubPath);
}

OpenFrameArgs args(const char16_t *pcode, const char16_t *run, float w, float h, const char16_t *tpid,
                   const char16_t *pname, const char16_t *kind, const char16_t *path, const char16_t *sub)
{
    return OpenFrameArgs{QString::fromUtf16(pcode),
                         QString::fromUtf16(run),
                         w,
                         h,
                         QString::fromUtf16(tpid),
                         QString::fromUtf16(pname),
                         QString::fromUtf16(kind),
                         QString::fromUtf16(path),
                         QString::fromUtf16(sub)};
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFrameParse,
    ::testing::Values(
        OpenFrameCase{"full", QStringLiteral("openframe|P01|R1|8|10|T01|Album|1001|album|big|"),
                      args(u"P01", u"R1", 8, 10, u"T01", u"Album", u"1001", u"album", u"big")},
        OpenFrameCase{"empty_code_takes_template_id", QStringLiteral("openframe||R1|8|10|T01|Album|1001|album|big|"),
                      args(u"T01", u"R1", 8, 10, u"T01", u"Album", u"1001", u"album", u"big")},
        OpenFrameCase{"no_bars_all_empty", QStringLiteral("openframe"), args(u"", u"", 0, 0, u"", u"", u"", u"", u"")},
        OpenFrameCase{"last_field_without_bar_is_empty",
                      QStringLiteral("openframe|P01|R1|8|10|T01|Album|1001|album|big"),
                      args(u"P01", u"R1", 8, 10, u"T01", u"Album", u"1001", u"album", u"")},
        OpenFrameCase{"short_link", QStringLiteral("openframe|P01|R1|8"),
                      args(u"P01", u"R1", 0, 0, u"", u"", u"", u"", u"")},
        OpenFrameCase{"fractions_and_non_numbers", QStringLiteral("openframe|P|R|8.5cm|abc|T|N|0001|p||"),
                      args(u"P", u"R", 8.5f, 0, u"T", u"N", u"0001", u"p", u"")},
        OpenFrameCase{"chinese_name", QStringLiteral("openframe|P02||10|12|T02|10寸20页白金相册|1000|album||"),
                      args(u"P02", u"", 10, 12, u"T02", u"10寸20页白金相册", u"1000", u"album", u"")},
        OpenFrameCase{"extra_fields_ignored", QStringLiteral("openframe|a|b|1|2|c|d|e|f|g|h|i|"),
                      args(u"a", u"b", 1, 2, u"c", u"d", u"e", u"f", u"g")},
        OpenFrameCase{"infinite_width_reads_zero", QStringLiteral("openframe|a|b|inf|nan|c|d|e|f|g|"),
                      args(u"a", u"b", 0, 0, u"c", u"d", u"e", u"f", u"g")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PageCommand, SelfUpFileProductListIsTheTextAfterTheSecondBar)
{
    EXPECT_EQ(PageCommand::selfUpFileProductList(QStringLiteral("selfupfile|x|P01:1;P02:2;")),
              QStringLiteral("P01:1;P02:2;"));
    EXPECT_EQ(PageCommand::selfUpFileProductList(QStringLiteral("selfupfile|x|a|b")), QStringLiteral("a|b"));
    EXPECT_EQ(PageCommand::selfUpFileProductList(QStringLiteral("selfupfile|x")), QString());
    EXPECT_EQ(PageCommand::selfUpFileProductList(QStringLiteral("selfupfile")), QString());
}

} // namespace

namespace {

TEST(PageCommand, AddProductDialogKeepsAnEmptyProductCode)
{
    const OpenFrameArgs a =
        PageCommand::parseOpenFrame(QStringLiteral("openframe||R1|8|10|T01|Album|1001|album|big|"), false);
    EXPECT_EQ(a.pcode, QString());
    EXPECT_EQ(a.tpid, QStringLiteral("T01"));
    EXPECT_EQ(a.runNumber, QStringLiteral("R1"));
}

} // namespace

TEST(PageCommandSource, OnlyTheShopsPagesGiveCommands)
{
    const QString host = QStringLiteral("shop.example.cn");
    const QUrl shop(QStringLiteral("http://shop.example.cn/zadadirud/clientproduct/mainproduct.asp#delhdata"));
    const QUrl origin(QStringLiteral("http://shop.example.cn"));
    struct Case
    {
        const char *what;
        QUrl target, frame, top;
        int port;
        bool taken;
    };
    const Case cases[] = {
        {"the shop's page", shop, origin, origin, 80, true},
        {"the program's own load", shop, {}, {}, 80, true},
        {"host in capitals", QUrl(QStringLiteral("http://SHOP.example.cn/#about")), origin, origin, 80, true},
        {"https on its port", QUrl(QStringLiteral("https://shop.example.cn:8443/#about")),
         QUrl(QStringLiteral("https://shop.example.cn:8443")), QUrl(QStringLiteral("https://shop.example.cn:8443")),
         8443, true},
        {"another port", QUrl(QStringLiteral("http://shop.example.cn:8080/#about")),
         QUrl(QStringLiteral("http://shop.example.cn:8080")), QUrl(QStringLiteral("http://shop.example.cn:8080")), 80,
         false},
        {"an outside frame", shop, QUrl(QStringLiteral("http://ads.example.com")), origin, 80, false},
        {"an outside top", shop, origin, QUrl(QStringLiteral("http://other.example.com")), 80, false},
        {"an outside target", QUrl(QStringLiteral("http://other.example.com/#delhdata")), origin, origin, 80, false},
        {"a frame of unknown origin", shop, QUrl(QStringLiteral("about:unknown")), origin, 80, false},
        {"an opaque origin", shop, QUrl(QStringLiteral("null")), origin, 80, false},
        {"a local file", QUrl(QStringLiteral("file:///tmp/p.html#delhdata")), {}, {}, 80, false},
        {"a host that only begins like the shop's",
         QUrl(QStringLiteral("http://shop.example.cn.evil.com/#about")),
         {},
         {},
         80,
         false},
        {"no shop host", shop, {}, {}, 80, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageCommand::takenFrom(c.target, c.frame, c.top,
                                         QByteArray(c.what) == "no shop host" ? QString() : host, c.port),
                  c.taken)
            << c.what;
}
