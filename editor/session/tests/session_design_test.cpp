// Designed products through the edit session against devshop, without a window: the template
// package is downloaded and unpacked, its pages are loaded, the page-count question is answered,
// and the order is registered; then saving and leaving.
#include "devshoptest.h"
#include "directtemplatesource.h"
#include "editsession.h"
#include "orderindex.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "tempdatadir.h"
#include "testfiles.h"
#include "zipbuilder.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using shopfiles::serve;

namespace {

// The first eight digits of a run number are the order's day and the whole number names its
// folder, so 20190107000123 lands in orderpath/2019-1-7/20190107000123/.
constexpr const char *kRun = "20190107000123";
// The day as folders and the index spell it, without leading zeros: 20190107 becomes 2019-1-7.
const QString kDay = QStringLiteral("2019-1-7");
const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};

// GoogleTest builds a new fixture for each test, so each one starts with an empty data directory,
// an empty basket and day counts not yet written. The session is handed a pointer to m_templates;
// as members are destroyed in reverse order, m_session must stay declared after it.
class SessionDesignTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so without this
        // check the lines below would go on with a server that may not have started.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_data.isValid());
        m_session.setDataPath(m_data.data());
        m_session.setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        m_session.setTemplateSource(&m_templates);
    }

    // Starts a new order under the given run number. The low two bits of the kind decide what is
    // asked: 1003 has both set, so this opening asks for page count and colour. A test that wants
    // pages added must queue the answer first.
    EditSession::OpenResult openAlbum(const QString &run = QString::fromLatin1(kRun))
    {
        return m_session.openProduct({QStringLiteral("P02"), run, 8, 8, QStringLiteral("T2001"),
                                      QStringLiteral("8寸对开相册"), QStringLiteral("1003"), QStringLiteral("album"),
                                      QStringLiteral("spread")});
    }
    // The empty run number means "join the order that is open", so openAlbum has to succeed before
    // this is called. Kind 1000 has neither question bit set and asks nothing.
    EditSession::OpenResult openSingle()
    {
        return m_session.openProduct({QStringLiteral("P01"), QString(), 10, 8, QStringLiteral("T1001"),
                                      QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                      QString()});
    }
    // Spells out kRun and kDay as a literal, so it must change together with them. The closing
    // slash matters: tests append file names directly.
    QString folder() const { return m_data.path(QStringLiteral("orderpath/2019-1-7/20190107000123/")); }
    QString entry(const char *key) const { return m_data.entry(kDay, 1, key); }
    // Added to failed expectations, so that a question the test did not foresee shows its text in
    // the failure output.
    QString unexpectedQuestions() const { return m_user.prompter.texts().join(u'\n'); }

    TempDataDir m_data;
    ScopedUser m_user;
    DirectTemplateSource m_templates{kFast};
    EditSession m_session;
};

TEST_F(SessionDesignTest, SampleAlbumOpensWithItsPagesAndOrder)
{
    // A spy records only what is emitted after its construction, so it has to exist before the
    // product is opened.
    QSignalSpy stages(&m_session, &EditSession::openingStage);
    // The question comes up inside openProduct, so the answer must be waiting beforehand. Ten
    // pages against a template of six means 10 - 6 = 4 blank pages.
    m_user.prompter.queuePageCount(10);
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened) << unexpectedQuestions().toStdString();
    EXPECT_TRUE(m_user.prompter.asked.isEmpty()) << unexpectedQuestions().toStdString();

    // The stages the windows follow, in order.
    ASSERT_EQ(stages.count(), 3);
    // The fatal check on the count above protects the indexing here; with fewer signals these
    // lines would read past the end of the list.
    EXPECT_EQ(stages[0][0].value<EditSession::OpenStage>(), EditSession::OpenStage::FetchingTemplate);
    EXPECT_EQ(stages[1][0].value<EditSession::OpenStage>(), EditSession::OpenStage::LoadingPages);
    EXPECT_EQ(stages[2][0].value<EditSession::OpenStage>(), EditSession::OpenStage::PagesSized);

    // Downloaded and unpacked (member names with backslashes end up in sub-folders).
    EXPECT_TRUE(QFileInfo(m_data.path("templet/T2001.zip")).isFile());
    EXPECT_TRUE(QFileInfo(m_data.path("templet/T2001/frameini.ini")).isFile());
    EXPECT_TRUE(QFileInfo(m_data.path("templet/T2001/left.bmp")).isFile());

    // The page-count question: kind 1003 asks for pages and colour, starting at 2 x 6.
    ASSERT_EQ(m_user.prompter.pageCountAsked.size(), 1);
    const PageCountQuestion &q = m_user.prompter.pageCountAsked[0];
    EXPECT_TRUE(q.asksPageCount);
    EXPECT_TRUE(q.asksColour);
    // The suggestion is twice the template's own six pages, independent of the ten the scripted
    // customer then answers.
    EXPECT_EQ(q.initialPageCount, 12);

    // Pages in memory: 6 template pages and 4 blank ones after the cover.
    ASSERT_EQ(m_session.pageCount(), 10);
    // Pages count from 1. The cover stays page 1, the four blanks become pages 2 to 5, and the
    // template's second page moves to 6. A blank page is recognised by its empty tpfile.
    EXPECT_FALSE(m_session.pages().page(1)->tpfile.isEmpty());
    EXPECT_TRUE(m_session.pages().page(2)->tpfile.isEmpty());
    EXPECT_FALSE(m_session.pages().page(6)->tpfile.isEmpty());
    EXPECT_GT(m_session.pages().page(1)->layerCount(), 0);
    // Still the template's own count: inserting blank pages changes pageCount() but not this.
    EXPECT_EQ(m_session.templatePageCount(), 6);
    EXPECT_EQ(m_session.templateMain().pagestyle, 2);
    EXPECT_EQ(m_session.currentPage(), 1);
    EXPECT_FALSE(m_session.isPrintProduct());
    EXPECT_EQ(m_session.templateFolder() + QStringLiteral("/frameini.ini"), m_session.frameIniPath());

    // The order folder and its entry: the keys of an order being designed, nothing else.
    for (const char *sub : {"mi", "photo", "photobk"})
        EXPECT_TRUE(QFileInfo(folder() + QString::fromLatin1(sub)).isDir()) << sub;
    EXPECT_EQ(entry("runnumber"), QString::fromLatin1(kRun));
    EXPECT_EQ(entry("status"), QStringLiteral("1"));
    // Comparing the complete key list, not just two values, makes the test fail if opening starts
    // to write a further key into the entry.
    EXPECT_EQ(Profile::keyNames(m_data.orderIndex(kDay), QStringLiteral("1")),
              QStringList({QStringLiteral("runnumber"), QStringLiteral("status")}));
    EXPECT_EQ(OrderIndex(m_data.orderIndex(kDay)).select(OrderIndex::isDesigning), QList<int>({1}));
    EXPECT_EQ(m_session.indexId(), 1);
    EXPECT_EQ(m_session.makeNumber(), 1);
    // The shared upload file comes first, then one edit file per product, named from product code
    // and make number: P02 with make number 1 gives P02_1.spf.
    EXPECT_EQ(m_session.orderFileList(), QStringList({folder() + "upload.spf", folder() + "P02_1.spf"}));

    // The basket record; its page count follows the blank pages so that the order is restored
    // and counted with all of them.
    ASSERT_EQ(m_session.basket().size(), 1u);
    // The basket holds pointers, so the size is asserted first; front() on an empty basket would
    // be undefined.
    const CProductRecord &p = *m_session.basket().front();
    EXPECT_FLOAT_EQ(p.width, 8.0f);
    EXPECT_FLOAT_EQ(p.height, 8.0f);
    EXPECT_EQ(p.pagenum, 10);
    EXPECT_EQ(p.current, 1);
    EXPECT_EQ(p.pcode, QStringLiteral("P02"));
    EXPECT_EQ(p.makeid, QStringLiteral("1"));
    EXPECT_EQ(p.tpid, QStringLiteral("T2001"));
}

// No answer is queued, which the scripted prompter treats as the dialog being closed. The question
// is still asked once, but no blank page is inserted and the record keeps the template's six.
TEST_F(SessionDesignTest, PageCountClosedWithoutOkKeepsTheTemplatePages)
{
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened);
    EXPECT_EQ(m_user.prompter.pageCountAsked.size(), 1);
    EXPECT_EQ(m_session.pageCount(), 6);
    EXPECT_EQ(m_session.basket().front()->pagenum, 6);
}

TEST_F(SessionDesignTest, SecondProductJoinsTheOrderWithoutPageCountQuestion)
{
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened);
    // Drops the album's question, so that the list being empty below speaks for the second product
    // alone.
    m_user.prompter.pageCountAsked.clear();
    ASSERT_EQ(openSingle(), EditSession::OpenResult::Opened);
    EXPECT_TRUE(m_user.prompter.pageCountAsked.isEmpty()); // kind 1000
    EXPECT_EQ(m_session.indexId(), 1);
    // The order keeps its index entry, while each product takes the next make number; that number
    // also ends up in the file name P01_2.spf.
    EXPECT_EQ(m_session.makeNumber(), 2);
    ASSERT_EQ(m_session.basket().size(), 2u);
    // At most one record is current: opening the second product has to reset the flag on the
    // first.
    EXPECT_EQ(m_session.basket()[0]->current, 0);
    EXPECT_EQ(m_session.basket()[1]->current, 1);
    EXPECT_EQ(m_session.basket()[1]->pagenum, 4);
    // The session holds the pages of the open product only, so the single-page template's four
    // replace the album's six instead of adding to them.
    EXPECT_EQ(m_session.pageCount(), 4);
    EXPECT_EQ(m_session.templateMain().pagestyle, 1);
    EXPECT_EQ(m_session.orderFileList(),
              QStringList({folder() + "upload.spf", folder() + "P02_1.spf", folder() + "P01_2.spf"}));
}

TEST_F(SessionDesignTest, LeavingWithDiscardOnAOneProductBasketAbandonsTheOrder)
{
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened);
    m_user.prompter.queueLeave(LeaveChoice::Discard);
    EXPECT_TRUE(m_session.leave());
    EXPECT_EQ(m_user.prompter.leaveAsked, 1);
    EXPECT_EQ(entry("status"), QStringLiteral("0"));
    EXPECT_TRUE(m_session.basket().empty());
    EXPECT_EQ(m_session.pageCount(), 0);
    // The order summary is not written on discard.
    EXPECT_FALSE(QFileInfo::exists(folder() + "orderinfo.spf"));
}

TEST_F(SessionDesignTest, LeavingWithDiscardOfOneOfTwoProductsKeepsTheOrderOpenForLater)
{
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened);
    ASSERT_EQ(openSingle(), EditSession::OpenResult::Opened);
    m_user.prompter.queueLeave(LeaveChoice::Discard);
    EXPECT_TRUE(m_session.leave());
    EXPECT_EQ(entry("status"), QStringLiteral("1"));
}

// A false return from leave() means the editor stays open, so basket, pages and status must all be
// untouched.
TEST_F(SessionDesignTest, StayingLeavesEverythingAsItWas)
{
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened);
    EXPECT_FALSE(m_session.leave()); // nothing queued: the customer stays
    EXPECT_EQ(m_session.basket().size(), 1u);
    EXPECT_EQ(m_session.pageCount(), 6);
    EXPECT_EQ(entry("status"), QStringLiteral("1"));
}

TEST_F(SessionDesignTest, LeavingWithKeepSavesThePagesAndTheSummary)
{
    m_user.prompter.queuePageCount(10);
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened);
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    EXPECT_TRUE(m_session.leave());
    EXPECT_TRUE(QFileInfo(folder() + "orderinfo.spf").isFile());
    EXPECT_TRUE(QFileInfo(folder() + "P02_1.spf").isFile());
    Profile::forget(folder() + "orderinfo.spf");
    EXPECT_EQ(Profile::readInt(folder() + "orderinfo.spf", QStringLiteral("1"), QStringLiteral("pagenum")), 10);
    EXPECT_EQ(entry("status"), QStringLiteral("1"));
    EXPECT_TRUE(m_session.basket().empty());
}

TEST_F(SessionDesignTest, KeepThatCannotBeSavedStaysInTheEditor)
{
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened);
    // A folder where the product's edit file should be written.
    ASSERT_TRUE(QDir().mkpath(folder() + "P02_1.spf"));
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    EXPECT_FALSE(m_session.leave());
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_TRUE(m_user.prompter.asked[0].text.contains(QStringLiteral("保存失败")));
    EXPECT_EQ(m_session.basket().size(), 1u);
    EXPECT_EQ(m_session.pageCount(), 6);
}

TEST_F(SessionDesignTest, SavedPagesAndSummaryReadBack)
{
    ASSERT_EQ(openAlbum(), EditSession::OpenResult::Opened);
    EXPECT_TRUE(m_session.savePages());
    EXPECT_TRUE(m_session.saveOrderSummary());
    Profile::forgetAll();
    EXPECT_EQ(Profile::readString(folder() + "orderinfo.spf", QStringLiteral("1"), QStringLiteral("pcode")),
              QStringLiteral("P02"));
    // One section per page of the product.
    EXPECT_TRUE(Profile::hasSection(folder() + "P02_1.spf", QStringLiteral("06f")));
    EXPECT_FALSE(Profile::hasSection(folder() + "P02_1.spf", QStringLiteral("07f")));
}

// The template is fetched before a make number is taken, so a failed download leaves no gap in the
// day's numbering.
TEST_F(SessionDesignTest, MissingPackageOpensNothingAndTakesNoMakeNumber)
{
    const EditSession::OpenResult r = m_session.openProduct(
        {QStringLiteral("P09"), QString::fromLatin1(kRun), 8, 8, QStringLiteral("T9999"), QStringLiteral("没有的相册"),
         QStringLiteral("1000"), QStringLiteral("album"), QString()});
    EXPECT_EQ(r, EditSession::OpenResult::NotFetched);
    EXPECT_TRUE(m_session.basket().empty());
    // The download told the customer.
    EXPECT_EQ(m_user.prompter.asked.size(), 1);
    // Only the folders and the index entry of the new order exist; no make number was taken.
    EXPECT_EQ(entry("runnumber"), QStringLiteral("<none>"));
    // idmax holds the next free entry number: 2 means that number 1 was handed out, even though no
    // run number can be read under it.
    EXPECT_EQ(m_data.idcount(kDay, "idmax"), 2);
    // A count that was never written reads as -1; taking the first make number of the day would
    // have left 2.
    EXPECT_EQ(m_data.idcount(kDay, "makecount"), -1);
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(SessionDesignTest, PackageWithoutPagesIsRefusedWithThePackageMessage)
{
    // A package whose definition gives no page count: opening it would show an empty product.
    const QString zip = m_data.base() + QStringLiteral("/T0.zip");
    ASSERT_TRUE(makeZip(zip, {{"frameini.ini", "[main]\r\npagestyle=1\r\n"}, {"01.jpg", "x"}}));
    // The path is built from the opening's arguments, the type album and the template id T0. If
    // they did not match, the result would be NotFetched and the package check would never be
    // reached.
    ASSERT_TRUE(serve(*s_shop, QStringLiteral("/zadadirud/templet/album/T0.zip"), readFile(zip)));
    const EditSession::OpenResult r =
        m_session.openProduct({QStringLiteral("P09"), QString::fromLatin1(kRun), 8, 8, QStringLiteral("T0"),
                               QStringLiteral("空相册"), QStringLiteral("1000"), QStringLiteral("album"), QString()});
    EXPECT_EQ(r, EditSession::OpenResult::NotUnpacked);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("数据解包失败-特别提示!"));
    EXPECT_TRUE(m_session.basket().empty());
    EXPECT_EQ(m_data.idcount(kDay, "makecount"), -1);
}

TEST_F(SessionDesignTest, TemplateBeyondTheLimitsIsRefusedBeforeAnythingIsRecorded)
{
    // A page definition that asks for a layer far larger than any page: refused as a damaged package,
    // without a make number, a basket entry or pages.
    const QString zip = m_data.base() + QStringLiteral("/T50.zip");
    // Unlike the package in the previous test this one does give a page count, so the refusal has
    // to come from the layer: section 02f_1 is layer 1 of page 2, at 50000 by 50000.
    ASSERT_TRUE(makeZip(zip, {{"frameini.ini", "[main]\r\npagecount=2\r\n[02f]\r\nframecount=1\r\n"
                                               "[02f_1]\r\nx=0\r\ny=0\r\nwidth=50000\r\nheight=50000\r\n"},
                              {"01.jpg", "x"}}));
    ASSERT_TRUE(serve(*s_shop, QStringLiteral("/zadadirud/templet/album/T50.zip"), readFile(zip)));
    const EditSession::OpenResult r =
        m_session.openProduct({QStringLiteral("P09"), QString::fromLatin1(kRun), 8, 8, QStringLiteral("T50"),
                               QStringLiteral("大相册"), QStringLiteral("1000"), QStringLiteral("album"), QString()});
    EXPECT_EQ(r, EditSession::OpenResult::NotUnpacked);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("数据解包失败-特别提示!"));
    EXPECT_TRUE(m_session.basket().empty());
    // Page 1 has no oversized layer, so this also shows that a definition failing on a later page
    // leaves no earlier page behind.
    EXPECT_EQ(m_session.pageCount(), 0);
    EXPECT_EQ(m_data.idcount(kDay, "makecount"), -1);
}

} // namespace
