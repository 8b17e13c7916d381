// The edit session without a server: photo-print products open without a template, so the order
// folders, the index entry, the make numbers, the basket and leaving run against a data
// directory alone. Also the rules the openings rely on: kind codes, the page-count choice and the
// font list file.
#include "editsession.h"
#include "gbk.h"
#include "pagecountchoice.h"
#include "recordprinters.h"
#include "scripteduser.h"
#include "sysfontlist.h"
#include "tempdatadir.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString kDay = QStringLiteral("2019-1-7");

// No template source is set, because opening a print product fetches nothing. The data directory
// is new for each test, so entry and make numbers start at 1 every time.
class SessionOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_session.setDataPath(m_data.data());
        m_session.setServer(ServerAddress(QStringLiteral("shop.example")));
    }
    // The kind 0001 begins with three zeros, which is what makes this a print product. A filled
    // run number starts a new order, an empty one adds to the order that is open.
    EditSession::OpenResult openPrint(const QString &pcode, const QString &run)
    {
        return m_session.openProduct({pcode, run, 6, 4, QStringLiteral("T9"), QStringLiteral("冲印"),
                                      QStringLiteral("0001"), QStringLiteral("print"), QString()});
    }
    // The day is fixed, so this fits only run numbers that begin with 20190107.
    QString folder(const QString &run) const { return m_data.path(QStringLiteral("orderpath/2019-1-7/") + run + u'/'); }

    TempDataDir m_data;
    ScopedUser m_user;
    EditSession m_session;
};

TEST_F(SessionOrderTest, NewOrderRegistersFoldersIndexEntryAndMakeNumber)
{
    // Connected before the opening, as signals emitted earlier would not be counted.
    QSignalSpy basket(&m_session, &EditSession::basketChanged);
    ASSERT_EQ(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")), EditSession::OpenResult::Opened);

    EXPECT_EQ(m_session.orderDate(), kDay);
    EXPECT_EQ(m_session.orderDatePath(), m_data.path(QStringLiteral("orderpath/2019-1-7/")));
    EXPECT_EQ(m_session.runNumber(), QStringLiteral("20190107123"));
    // The first order of the day: entry 1, make number 1.
    EXPECT_EQ(m_session.indexId(), 1);
    // Both counters hold the next free number, not the last one used: after entry 1 and make
    // number 1 they each read 2.
    EXPECT_EQ(m_data.idcount(kDay, "idmax"), 2);
    EXPECT_EQ(m_session.makeNumber(), 1);
    EXPECT_EQ(m_data.idcount(kDay, "makecount"), 2);
    EXPECT_EQ(m_data.entry(kDay, 1, "runnumber"), QStringLiteral("20190107123"));
    // A print order writes no status (the editor's orders being designed are status 1).
    EXPECT_EQ(m_data.entry(kDay, 1, "status"), QStringLiteral("<none>"));

    const QString f = folder(QStringLiteral("20190107123"));
    EXPECT_TRUE(QFileInfo(f + "photo").isDir());
    EXPECT_EQ(m_session.orderFileList(), QStringList({f + "upload.spf", f + "P01_1.spf"}));
    EXPECT_EQ(m_session.orderInfoPath(), f + "orderinfo.spf");
    EXPECT_TRUE(m_session.isPrintProduct());

    // The basket record of a print product.
    CProductRecord expected;
    // Width and height are 1 although the product was opened as 6 by 4: a print record does not
    // take over the size from the link.
    expected.width = 1.0f;
    expected.height = 1.0f;
    expected.num = 1;
    expected.bvalue = 1;
    expected.pagenum = 1;
    expected.bfinish = 0;
    expected.current = 1;
    expected.pcode = QStringLiteral("P01");
    expected.makeid = QStringLiteral("1");
    expected.pname = QStringLiteral("冲印");
    expected.tpid = QStringLiteral("T9");
    ASSERT_EQ(m_session.basket().size(), 1u);
    // Compares whole records by value. Fields not set above keep their defaults in the expected
    // record, so an unexpected value in one the comparison covers fails as well.
    EXPECT_EQ(*m_session.basket().front(), expected);
    // Compares addresses: the open product is the very object in the basket, not a copy, so a
    // change through one is seen through the other.
    EXPECT_EQ(m_session.openProductRecord(), m_session.basket().front().get());
    // Only a lower bound, so that an opening may announce the basket more than once without
    // breaking the test.
    EXPECT_GE(basket.count(), 1);
    EXPECT_TRUE(m_user.prompter.asked.isEmpty()) << m_user.prompter.texts().join(u'\n').toStdString();
}

TEST_F(SessionOrderTest, EmptyRunNumberAddsTheProductToTheOpenOrder)
{
    ASSERT_EQ(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")), EditSession::OpenResult::Opened);
    // Taken before the second opening, because afterwards the session could only be compared with
    // itself.
    const QString infoPath = m_session.orderInfoPath();
    ASSERT_EQ(openPrint(QStringLiteral("P02"), QString()), EditSession::OpenResult::Opened);

    // Same order, same entry; the next make number of the day.
    EXPECT_EQ(m_session.indexId(), 1);
    EXPECT_EQ(m_data.idcount(kDay, "idmax"), 2);
    EXPECT_EQ(m_session.makeNumber(), 2);
    // The entry counter stays at 2 because no order was added, while the make counter moves from 2
    // to 3 for the second product.
    EXPECT_EQ(m_data.idcount(kDay, "makecount"), 3);
    EXPECT_EQ(m_session.runNumber(), QStringLiteral("20190107123"));
    // Only the new edit file joins the file list; the summary path stays.
    const QString f = folder(QStringLiteral("20190107123"));
    EXPECT_EQ(m_session.orderFileList(), QStringList({f + "upload.spf", f + "P01_1.spf", f + "P02_2.spf"}));
    EXPECT_EQ(m_session.orderInfoPath(), infoPath);

    ASSERT_EQ(m_session.basket().size(), 2u);
    // The earlier record gives up the current flag when the next product opens, so one product
    // remains the open one.
    EXPECT_EQ(m_session.basket()[0]->current, 0);
    EXPECT_EQ(m_session.basket()[1]->current, 1);
    EXPECT_EQ(m_session.basket()[1]->makeid, QStringLiteral("2"));
}

// Entries count orders and make numbers count products, both per day. Two products in the first
// order and one in the second give entry 2 but make number 3, so edit files of one day never share
// a number here.
TEST_F(SessionOrderTest, TwoOrdersOfOneDayShareTheMakeCount)
{
    ASSERT_EQ(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")), EditSession::OpenResult::Opened);
    ASSERT_EQ(openPrint(QStringLiteral("P02"), QString()), EditSession::OpenResult::Opened);
    // A filled run number starts another order without leave() being called first.
    ASSERT_EQ(openPrint(QStringLiteral("P03"), QStringLiteral("20190107999")), EditSession::OpenResult::Opened);

    EXPECT_EQ(m_session.indexId(), 2);
    EXPECT_EQ(m_data.idcount(kDay, "idmax"), 3);
    EXPECT_EQ(m_session.makeNumber(), 3);
    EXPECT_EQ(m_data.entry(kDay, 2, "runnumber"), QStringLiteral("20190107999"));
    // A new order starts a new file list.
    const QString f = folder(QStringLiteral("20190107999"));
    EXPECT_EQ(m_session.orderFileList(), QStringList({f + "upload.spf", f + "P03_3.spf"}));

    // Another day counts on its own.
    ASSERT_EQ(openPrint(QStringLiteral("P04"), QStringLiteral("20190108001")), EditSession::OpenResult::Opened);
    // The day comes from the run number, not from the clock: 20190108001 goes to 2019-1-8, whose
    // counters are still unused and start at 1 again.
    EXPECT_EQ(m_session.orderDate(), QStringLiteral("2019-1-8"));
    EXPECT_EQ(m_session.indexId(), 1);
    EXPECT_EQ(m_session.makeNumber(), 1);
}

// Run number and product code become parts of folder and file names, so both are checked before
// anything is created. All cases share one session, which works only because a refused opening
// leaves no order behind.
TEST_F(SessionOrderTest, RefusedLinksTellTheCustomerWhyAndWriteNothing)
{
    struct Case
    {
        const char *name;
        QString pcode, run, message;
    };
    const Case cases[] = {
        {"no order open yet", QStringLiteral("P01"), QString(), QStringLiteral("当前没有正在编辑的订单")},
        {"run number leaves its folder", QStringLiteral("P01"), QStringLiteral(".."), QStringLiteral("订单号有误")},
        {"run number with a separator", QStringLiteral("P01"), QStringLiteral("2019/0107"),
         QStringLiteral("订单号有误")},
        {"run number of no date", QStringLiteral("P01"), QStringLiteral("20199999000123"),
         QStringLiteral("订单号有误")},
        {"run number too short for a date", QStringLiteral("P01"), QStringLiteral("2019"),
         QStringLiteral("订单号有误")},
        {"product code with a separator", QStringLiteral("../P01"), QStringLiteral("20190107123"),
         QStringLiteral("产品链接有误")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The prompter collects messages across the loop; without clearing, the count of one would
        // fail from the second case on.
        m_user.prompter.asked.clear();
        EXPECT_EQ(openPrint(c.pcode, c.run), EditSession::OpenResult::Refused);
        ASSERT_EQ(m_user.prompter.asked.size(), 1);
        EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("提示"));
        EXPECT_TRUE(m_user.prompter.asked[0].text.contains(c.message)) << m_user.prompter.asked[0].text.toStdString();
        EXPECT_TRUE(m_session.basket().empty());
        // Looks for the day's folder, one level above the order's, so that even a partly created
        // path is noticed.
        EXPECT_FALSE(QFileInfo::exists(m_data.path(QStringLiteral("orderpath/2019-1-7"))));
    }
}

TEST_F(SessionOrderTest, WithoutADataDirectoryNothingOpens)
{
    // A separate session is needed because the fixture's already has its data path. The scripted
    // user is not handed to either session, yet receives the questions of both.
    EditSession session;
    EXPECT_EQ(session.openProduct({QStringLiteral("P01"), QStringLiteral("20190107123"), 6, 4, QStringLiteral("T9"),
                                   QStringLiteral("冲印"), QStringLiteral("0001"), QStringLiteral("print"), QString()}),
              EditSession::OpenResult::Refused);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_TRUE(m_user.prompter.asked[0].text.contains(QStringLiteral("编辑数据存放目录")));
}

TEST_F(SessionOrderTest, AnIndexThatCannotBeWrittenOpensNothing)
{
    // A folder where the day's index file should be.
    ASSERT_TRUE(QDir().mkpath(m_data.orderIndex(kDay)));
    // NotRecorded is kept apart from Refused: the link itself was valid, but the order could not
    // be entered. Without an entry the order could not be found again, so the session must not
    // hold on to it.
    EXPECT_EQ(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")), EditSession::OpenResult::NotRecorded);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_TRUE(m_session.basket().empty());
    EXPECT_FALSE(m_session.hasOrder());
}

// A print product is work as a designed one is: leaving asks to keep or discard it. Kept, the
// order stays one being designed (listed for continuing) with its print photos; discarded, it is
// abandoned.
TEST_F(SessionOrderTest, LeavingAPrintProductAsksToKeepOrDiscard)
{
    struct Case
    {
        LeaveChoice choice;
        bool left;
        const char *status;
    };
    const Case cases[] = {
        {LeaveChoice::Stay, false, "<none>"}, {LeaveChoice::Keep, true, "1"}, {LeaveChoice::Discard, true, "0"}};
    int serial = 0;
    for (const Case &c : cases) {
        const QString run = QStringLiteral("20190107%1").arg(++serial, 3, 10, QLatin1Char('0'));
        ASSERT_EQ(openPrint(QStringLiteral("P01"), run), EditSession::OpenResult::Opened);
        const int entry = m_session.indexId();
        PrintPhotoEntry photo;
        photo.srcfile = m_data.path(QStringLiteral("p.jpg"));
        photo.productid = QStringLiteral("A6");
        photo.number = 5;
        ASSERT_TRUE(m_session.savePrintPhotos({photo}));
        const QString editFile = m_session.productEditPath();
        QSignalSpy released(&m_session, &EditSession::released);
        m_user.prompter.queueLeave(c.choice);
        const int asked = m_user.prompter.leaveAsked;
        EXPECT_EQ(m_session.leave(), c.left) << serial;
        EXPECT_EQ(m_user.prompter.leaveAsked, asked + 1) << serial;
        EXPECT_EQ(released.count(), c.left ? 1 : 0) << serial;
        EXPECT_EQ(m_session.basket().empty(), c.left) << serial;
        EXPECT_EQ(m_data.entry(kDay, entry, "status"), QString::fromLatin1(c.status)) << serial;
        if (!c.left) {
            EXPECT_TRUE(m_session.isPrintProduct());
            m_user.prompter.queueLeave(LeaveChoice::Discard);
            ASSERT_TRUE(m_session.leave());
            continue;
        }
        if (c.choice != LeaveChoice::Keep)
            continue;
        // Kept: the order continues with its print product and its photos.
        ASSERT_TRUE(m_session.continueOrder(run, entry, QString()));
        EXPECT_TRUE(m_session.isPrintProduct());
        EXPECT_EQ(m_session.productEditPath(), editFile);
        const QList<PrintPhotoEntry> back = m_session.savedPrintPhotos();
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(back[0].number, 5);
        EXPECT_EQ(back[0].productid, QStringLiteral("A6"));
        m_user.prompter.queueLeave(LeaveChoice::Discard);
        ASSERT_TRUE(m_session.leave());
    }
}

// Whether a code means print is decided on its text, not its value: 000 and 00 both have the value
// 0, but only the one with three leading zeros is print. The value is read from the leading
// digits, so 12abc gives 12 and abc gives 0.
TEST(EditSessionRules, KindCodes)
{
    struct Case
    {
        const char *code;
        bool print;
        int value;
    };
    const Case cases[] = {{"0001", true, 1},     {"000", true, 0},     {"1001", false, 1001},
                          {"1000", false, 1000}, {"4", false, 4},      {"00", false, 0},
                          {"", false, 0},        {"12abc", false, 12}, {"abc", false, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(EditSession::isPrintKind(QString::fromLatin1(c.code)), c.print) << c.code;
        EXPECT_EQ(EditSession::kindValue(QString::fromLatin1(c.code)), c.value) << c.code;
    }
}

// Bit 0 of the kind asks for the page count and bit 1 for the colour; higher bits ask nothing. So
// 1001 behaves like 1, while 4 and 1000 have both low bits clear and bring up no question.
TEST(PageCountChoice, KindBitsDecideWhatIsAsked)
{
    struct Case
    {
        int kind;
        bool wanted, pages, colour;
    };
    const Case cases[] = {
        {1001, true, true, false}, {1000, false, false, false}, {4, false, false, false},
        {1, true, true, false},    {2, true, false, true},      {3, true, true, true},
    };
    for (const Case &c : cases) {
        const PageCountChoice choice(c.kind, 10);
        EXPECT_EQ(choice.wanted(), c.wanted) << c.kind;
        // The static form answers without a template page count; it has to agree with the object's
        // own answer for the same kind.
        EXPECT_EQ(PageCountChoice::wanted(c.kind), c.wanted) << c.kind;
        EXPECT_EQ(choice.question().asksPageCount, c.pages) << c.kind;
        EXPECT_EQ(choice.question().asksColour, c.colour) << c.kind;
    }
}

// The maximum is 400 or the template's own count if that is larger, and the suggestion is twice
// the template's pages, capped at that maximum. For 250 pages, 500 is cut to 400; for 450, both
// are 450. Blanks are the answer minus the template's pages: 14 - 10 = 4.
TEST(PageCountChoice, StartsAtTwicePagesAndInsertsTheExcess)
{
    struct Case
    {
        int kind, templatePages, initial, max, answer, blanks;
    };
    const Case cases[] = {
        {1, 10, 20, 400, 14, 4},
        {1, 10, 20, 400, 10, 0},
        {1, 10, 20, 400, 8, 0},
        {1, 10, 20, 400, 0, 0},
        // Only the colour is asked: the count is not the customer's, no page is added.
        {2, 10, 20, 400, 20, 0},
        // A template of more than 200 pages starts within the range, and its own count is allowed.
        {1, 250, 400, 400, 400, 150},
        {1, 450, 450, 450, 450, 0},
        {1, 450, 450, 450, 999, 0},
    };
    for (const Case &c : cases) {
        const PageCountChoice choice(c.kind, c.templatePages);
        const PageCountQuestion q = choice.question();
        EXPECT_EQ(q.initialPageCount, c.initial) << c.templatePages;
        EXPECT_EQ(q.maxPages, c.max) << c.templatePages;
        // The suggested count must itself be accepted, or a customer who simply confirms the
        // dialog would get the range message.
        EXPECT_TRUE(q.parse(QString::number(q.initialPageCount)).has_value()) << c.templatePages;
        // Never negative: an answer of 8 for ten pages removes nothing. An answer above the
        // maximum, such as 999 against 450, adds nothing either.
        EXPECT_EQ(choice.blankPagesFor(PageCountAnswer{c.answer, true}), c.blanks) << c.kind << " " << c.answer;
    }
}

// Both ends of the range are allowed and surrounding blanks are ignored, but trailing letters are
// not. The eleven-digit number does not fit a 32-bit int and must be rejected, not wrapped into
// some count in range.
TEST(PageCountChoice, ParsesOnlyCountsInRange)
{
    struct Case
    {
        const char *text;
        std::optional<int> value;
    };
    const Case cases[] = {{"0", 0},   {"400", 400},       {" 14 ", 14},          {"401", std::nullopt},
                          {"-1", {}}, {"", std::nullopt}, {"12a", std::nullopt}, {"99999999999", std::nullopt}};
    // Ten template pages are well under 400, so the upper limit is the usual 400, which the
    // message below names too.
    const PageCountQuestion q = PageCountChoice(1, 10).question();
    for (const Case &c : cases)
        EXPECT_EQ(q.parse(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(q.rangeMessage(), QStringLiteral("请输入一个介于 0 和 400 之间的整数。"));
}

TEST(SysFontList, OnlyBracketedInstalledFamilies)
{
    const QStringList installed = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("Arial")};
    EXPECT_EQ(SysFontList::filter(QStringLiteral("[宋体]"), installed), QStringList{QStringLiteral("宋体")});
    // The result follows the order of the installed list, not of the text: the file names 黑体
    // first, yet 宋体 comes out first. Text between the brackets is skipped, and a family that is
    // not installed is dropped.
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
    // A marker entry: if a failed read cleared or filled the list, the comparison below would
    // notice.
    QStringList list = {QStringLiteral("kept")};

    // Missing or empty file: false, list unchanged.
    EXPECT_FALSE(SysFontList::read(dir.path(), installed, &list));
    ASSERT_TRUE(writeFile(dir.filePath("fontsys.zel"), QByteArray()));
    EXPECT_FALSE(SysFontList::read(dir.path(), installed, &list));
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});

    // Longer than one read chunk of the original, so that the whole text counts.
    ASSERT_TRUE(writeFile(dir.filePath("fontsys.zel"), QByteArray(3000, ' ') + gbk::encode(QStringLiteral("[宋体]"))));
    // Removes the marker, so the final comparison holds whether read() replaces the list or
    // appends to it.
    list.clear();
    // The only name stands behind 3000 spaces, so reading just the start of the file would find
    // nothing. Its GBK bytes must also be decoded before they can match the installed name.
    EXPECT_TRUE(SysFontList::read(dir.path(), installed, &list));
    EXPECT_EQ(list, QStringList{QStringLiteral("宋体")});
}

} // namespace
