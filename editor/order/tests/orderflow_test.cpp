// The order and basket flow without a window: the session is real (templates from devshop), the
// customer's answers and the shop's dialogs are scripted. Adding a product (cancelled, joining,
// a print product as an order of its own), ordering (sent, refused, cancelled), leaving and
// continuing a print order.
#include "devshoptest.h"
#include "directtemplatesource.h"
#include "editsession.h"
#include "orderflow.h"
#include "scripteduser.h"
#include "tempdatadir.h"
#include "testphotos.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};
const QString kDay = QStringLiteral("2019-1-7");
const QString kRun = QStringLiteral("20190107000123");

// The windows, scripted: answers are queued, what the flow did to the views is recorded.
class ScriptedWindows : public OrderWindows
{
public:
    explicit ScriptedWindows(EditSession &session) : m_session(session) {}

    std::optional<ProductLink> chosen;
    std::optional<MemoAnswer> memoAnswer;
    bool waitAnswer = true;
    std::optional<LoginResult> loginAnswer;
    QList<PrintPhotoEntry> photos; // the print window's
    QString printList;

    QList<LoginParams> logins;
    QStringList details;
    QStringList calls;

    std::optional<ProductLink> chooseProduct() override
    {
        calls << QStringLiteral("choose");
        return chosen;
    }
    std::optional<MemoAnswer> askMemo(const QString &, const QString &, int, MemoMode, bool) override
    {
        return memoAnswer;
    }
    bool waitForOrderFiles() override
    {
        calls << QStringLiteral("wait");
        return waitAnswer;
    }
    std::optional<LoginResult> login(const LoginParams &params) override
    {
        logins << params;
        return loginAnswer;
    }
    void showSuccess(const LoginResult &, const QString &detail) override { details << detail; }
    std::optional<FoundOrder> chooseUnfinished(const QString &, const QList<FoundOrder> &found) override
    {
        offered = found;
        for (const FoundOrder &f : found)
            if (f.runNumber == continueRun)
                return f;
        return std::nullopt;
    }
    QList<FoundOrder> offered;
    QString continueRun;
    bool ready() const override { return true; }
    void saveShownPages() override {}
    void reshowPages() override { calls << QStringLiteral("reshow"); }
    void releaseShownPages() override { calls << QStringLiteral("release"); }
    bool openProduct(const ProductLink &link, bool homeOnFailure) override
    {
        calls << QStringLiteral("open");
        const bool opened = m_session.openProduct(link) == EditSession::OpenResult::Opened;
        if (!opened && homeOnFailure)
            goHome();
        return opened;
    }
    void showOpenProduct() override
    {
        calls << QStringLiteral("show");
        if (m_session.isPrintProduct())
            photos = m_session.savedPrintPhotos();
    }
    QList<PrintPhotoEntry> printPhotos() const override { return photos; }
    QString printListString() const override { return printList; }
    void refreshBasket() override {}
    void closeGuideLines() override {}
    void goHome() override { calls << QStringLiteral("home"); }
    void pauseUpload() override { calls << QStringLiteral("pause"); }
    void resumeUpload() override { calls << QStringLiteral("resume"); }
    void showUploadMemo(const QString &) override {}
    void uploadSmallView() override {}
    void uploadLargeView() override {}
    void dropOrderFiles() override { calls << QStringLiteral("drop"); }

private:
    EditSession &m_session;
};

ProductLink calendar(const QString &run = QString())
{
    return {QStringLiteral("P03"),
            run,
            12,
            8,
            QStringLiteral("T3001"),
            QStringLiteral("12寸台历"),
            QStringLiteral("4"),
            QStringLiteral("calendar"),
            QString()};
}

ProductLink prints(const QString &run)
{
    return {QStringLiteral("PR01"), run,       1,        1, QStringLiteral("PR01"), QStringLiteral("照片冲印"),
            QStringLiteral("0001"), QString(), QString()};
}

LoginResult success(const QString &run)
{
    return *LoginResult::parse(QStringLiteral("#toorder|%1|1|12.50|tester|2|2019-01-07%2010:11:12|0|").arg(run));
}

class OrderFlowTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_data.isValid());
        m_session.setDataPath(m_data.data());
        m_session.setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        m_session.setTemplateSource(&m_templates);
        m_photo = m_data.path(QStringLiteral("p.jpg"));
        QFile f(m_photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The calendar as the order's first product, every frame filled.
    void openCalendar(const QString &run = kRun)
    {
        ASSERT_EQ(m_session.openProduct(calendar(run)), EditSession::OpenResult::Opened);
        fill();
    }
    void fill()
    {
        for (int n = 1; n <= m_session.pageCount(); ++n)
            for (auto &l : m_session.pages().page(n)->layers)
                if (l->photofile.isEmpty())
                    l->photofile = m_photo;
        ASSERT_TRUE(m_session.isOpenProductComplete());
    }
    PrintPhotoEntry printPhoto(int number) const
    {
        PrintPhotoEntry p;
        p.srcfile = m_photo;
        p.productid = QStringLiteral("A6");
        p.number = number;
        p.rcDst = {0, 25, 600, 425};
        return p;
    }

    TempDataDir m_data;
    ScopedUser m_user;
    DirectTemplateSource m_templates{kFast};
    EditSession m_session;
    ScriptedWindows m_windows{m_session};
    OrderFlow m_flow{&m_session, &m_windows};
    QString m_photo;
};

TEST_F(OrderFlowTest, AddProductCancelledShowsTheProductAgainWithItsMemo)
{
    openCalendar();
    m_session.setMemo(QStringLiteral("加急"));
    m_flow.addProduct();
    EXPECT_EQ(m_windows.calls, QStringList({"pause", "choose", "reshow", "resume"}));
    EXPECT_EQ(m_session.basket().size(), 1u);
    EXPECT_EQ(m_session.openProductRecord()->current, 1);
    EXPECT_EQ(m_session.openProductRecord()->bvalue, 1);
    EXPECT_EQ(m_session.memo(), QStringLiteral("加急"));
}

TEST_F(OrderFlowTest, AddedProductJoinsTheOrderAndTheMemoStays)
{
    openCalendar();
    m_session.setMemo(QStringLiteral("加急"));
    m_windows.chosen = calendar(QStringLiteral("20190107000999")); // the page's own run number is not taken
    m_flow.addProduct();
    EXPECT_EQ(m_session.runNumber(), kRun);
    EXPECT_EQ(m_session.basket().size(), 2u);
    EXPECT_EQ(m_session.memo(), QStringLiteral("加急"));
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
}

// Prints and other products are separate orders, from either side: the customer is told, the
// order left is kept for continuing, the chosen product starts its own order.
TEST_F(OrderFlowTest, PrintsAndOtherProductsStartSeparateOrders)
{
    struct Case
    {
        bool printFirst;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        const QString first = c.printFirst ? QStringLiteral("20190107000201") : QStringLiteral("20190107000301");
        const QString second = c.printFirst ? QStringLiteral("20190107000202") : QStringLiteral("20190107000302");
        if (c.printFirst) {
            ASSERT_EQ(m_session.openProduct(prints(first)), EditSession::OpenResult::Opened);
            m_windows.photos = {printPhoto(2), printPhoto(5)};
        } else {
            openCalendar(first);
        }
        const int entry = m_session.indexId();
        m_user.prompter.asked.clear();
        m_windows.chosen = c.printFirst ? calendar(second) : prints(second);
        m_flow.addProduct();

        ASSERT_EQ(m_user.prompter.asked.size(), 1) << c.printFirst;
        EXPECT_EQ(m_user.prompter.asked[0].text, OrderFlow::separateOrderText());
        EXPECT_EQ(m_session.runNumber(), second);
        ASSERT_EQ(m_session.basket().size(), 1u);
        EXPECT_EQ(m_session.isPrintProduct(), !c.printFirst);
        // The order left is still one being designed, with what it held.
        EXPECT_EQ(m_data.entry(kDay, entry, "status"), QStringLiteral("1")) << c.printFirst;
        EXPECT_FALSE(m_data.entry(kDay, entry, "plist").isEmpty());
        if (c.printFirst) {
            ASSERT_TRUE(m_session.continueOrder(first, entry, QString()));
            EXPECT_TRUE(m_session.isPrintProduct());
            ASSERT_EQ(m_session.savedPrintPhotos().size(), 2);
            EXPECT_EQ(m_session.savedPrintPhotos()[1].number, 5);
        }
        m_user.prompter.queueLeave(LeaveChoice::Discard);
        ASSERT_TRUE(m_flow.leave());
        m_windows.calls.clear();
    }
}

// Switching to another basket product and deleting one: an incomplete open product is dropped
// only after Yes, a product not open only after Yes to its own question.
TEST_F(OrderFlowTest, SwitchAndDeleteAskFirst)
{
    openCalendar();
    m_windows.chosen = ProductLink{QStringLiteral("P01"),
                                   QString(),
                                   10,
                                   8,
                                   QStringLiteral("T1001"),
                                   QStringLiteral("10寸单页相册"),
                                   QStringLiteral("1000"),
                                   QStringLiteral("album"),
                                   QString()};
    m_flow.addProduct();
    ASSERT_EQ(m_session.pcode(), QStringLiteral("P01"));
    ASSERT_FALSE(m_session.isOpenProductComplete()); // the album's frames are empty

    m_user.prompter.queue(Prompter::No);
    m_flow.switchTo(0, 0);
    EXPECT_EQ(m_session.pcode(), QStringLiteral("P01"));
    m_user.prompter.queue(Prompter::Yes);
    m_flow.switchTo(0, 0);
    EXPECT_EQ(m_session.pcode(), QStringLiteral("P03"));
    EXPECT_EQ(m_session.basket()[1]->bvalue, 0);
    ASSERT_EQ(m_user.prompter.asked.size(), 2);
    EXPECT_EQ(m_user.prompter.asked[1].text, QStringLiteral("尚未完成当前产品编辑,选择放弃请点'是'!"));
    EXPECT_EQ(m_user.prompter.asked[1].defaultAnswer, Prompter::No);

    // A third product; deleting the calendar (not open) asks, No keeps it, Yes drops it.
    m_windows.chosen = calendar();
    m_flow.addProduct();
    ASSERT_EQ(m_session.basket().size(), 3u);
    m_user.prompter.queue(Prompter::No);
    m_flow.deleteFromList(0);
    EXPECT_EQ(m_session.basket()[0]->bvalue, 1);
    m_user.prompter.queue(Prompter::Yes);
    m_flow.deleteFromList(0);
    EXPECT_EQ(m_session.basket()[0]->bvalue, 0);
    EXPECT_EQ(m_user.prompter.asked.last().text, QStringLiteral("选择删除产品请点'是'!"));
    // The open product, as the only one kept, is not deleted.
    m_flow.deleteFromList(2);
    EXPECT_EQ(m_session.basket()[2]->bvalue, 1);
}

TEST_F(OrderFlowTest, MemoAndCopiesFromTheirDialog)
{
    openCalendar();
    m_flow.memo(OrderWindows::MemoMode::Quantity); // cancelled
    EXPECT_EQ(m_session.quantity(), 1);
    m_windows.memoAnswer = OrderWindows::MemoAnswer{QStringLiteral("加急"), 3};
    m_flow.memo(OrderWindows::MemoMode::Quantity);
    EXPECT_EQ(m_session.quantity(), 3);
    EXPECT_EQ(m_session.openProductRecord()->num, 3);
    EXPECT_EQ(m_session.memo(), QStringLiteral("加急"));
    // The order index has them at once, whatever the windows show.
    EXPECT_EQ(m_data.entry(kDay, m_session.indexId(), "plist"), QStringLiteral("12寸台历:3;"));
    EXPECT_EQ(m_data.entry(kDay, m_session.indexId(), "memo"), QStringLiteral("加急"));
}

TEST_F(OrderFlowTest, OrderSentRefusedOrCancelled)
{
    struct Case
    {
        bool wait;
        bool loggedIn;
        bool sent;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
    int serial = 400;
    for (const Case &c : cases) {
        const QString run = QStringLiteral("20190107000%1").arg(++serial);
        openCalendar(run);
        m_session.setQuantity(2);
        m_session.setMemo(QStringLiteral("a;b c"));
        m_windows.waitAnswer = c.wait;
        m_windows.loginAnswer = c.loggedIn ? std::optional<LoginResult>(success(run)) : std::nullopt;
        m_windows.logins.clear();
        m_windows.details.clear();
        m_windows.calls.clear();
        const int entry = m_session.indexId();
        EXPECT_EQ(m_flow.order(), c.sent) << serial;
        EXPECT_EQ(m_windows.logins.size(), c.wait ? 1 : 0) << serial;
        if (c.wait) {
            const LoginParams &p = m_windows.logins[0];
            EXPECT_EQ(p.ptlist, QStringLiteral("P03:2:26|")); // 13 pages, 2 copies
            EXPECT_EQ(p.editmode, 0);
            EXPECT_EQ(p.runno, run);
            EXPECT_EQ(p.memo, QStringLiteral("a,b,c"));
        }
        if (c.sent) {
            EXPECT_EQ(m_windows.details, QStringList({QStringLiteral("(产品:12寸台历页数:13)(数量:2)")}));
            EXPECT_EQ(m_data.entry(kDay, entry, "status"), QStringLiteral("2"));
            EXPECT_TRUE(m_windows.calls.contains(QStringLiteral("home")));
            EXPECT_TRUE(m_session.basket().empty());
        } else {
            EXPECT_EQ(m_windows.calls.contains(QStringLiteral("drop")), c.wait) << serial;
            EXPECT_FALSE(m_windows.calls.contains(QStringLiteral("home")));
            EXPECT_EQ(m_session.basket().size(), 1u);
            m_user.prompter.queueLeave(LeaveChoice::Discard);
            ASSERT_TRUE(m_flow.leave());
        }
    }
}

TEST_F(OrderFlowTest, PrintOrderCarriesItsPrintListAndItsDetail)
{
    ASSERT_EQ(m_session.openProduct(prints(kRun)), EditSession::OpenResult::Opened);
    m_windows.photos = {printPhoto(2), printPhoto(2), printPhoto(5)};
    m_windows.printList = QStringLiteral("A6PR01:9:0|");
    m_windows.loginAnswer = success(kRun);
    ASSERT_TRUE(m_flow.order());
    ASSERT_EQ(m_windows.logins.size(), 1);
    EXPECT_EQ(m_windows.logins[0].ptlist, QStringLiteral("A6PR01:9:0|"));
    EXPECT_EQ(m_windows.logins[0].editmode, 1);
    EXPECT_EQ(m_windows.details, QStringList({QStringLiteral("(产品:照片冲印)(照片:3张)(数量:9)")}));
}

// An order that came to hold prints and designed products (kept before they were separate
// orders) is not sent with either left out.
TEST_F(OrderFlowTest, OrderHoldingPrintsAndDesignsIsNotSent)
{
    openCalendar();
    ASSERT_EQ(m_session.openProduct(prints(QString())), EditSession::OpenResult::Opened); // joined as before
    m_windows.photos = {printPhoto(3)};
    m_windows.printList = QStringLiteral("A6PR01:3:0|");
    m_windows.loginAnswer = success(kRun);
    EXPECT_FALSE(m_flow.order());
    EXPECT_EQ(m_user.prompter.texts(), QStringList({QStringLiteral("提示!: ") + OrderFlow::mixedOrderText()}));
    EXPECT_TRUE(m_windows.logins.isEmpty());
}

// The unfinished orders are offered (not the one open now) and the chosen one is continued.
TEST_F(OrderFlowTest, UnfinishedOrderChosenIsContinued)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString yesterday = now.addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000601");
    const QString today = now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000602");
    openCalendar(yesterday);
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    ASSERT_TRUE(m_flow.leave());
    openCalendar(today);
    EXPECT_FALSE(m_flow.offerUnfinishedOrders(now)); // none chosen
    ASSERT_EQ(m_windows.offered.size(), 1);
    EXPECT_EQ(m_windows.offered[0].runNumber, yesterday);
    m_windows.continueRun = yesterday;
    EXPECT_TRUE(m_flow.offerUnfinishedOrders(now));
    EXPECT_EQ(m_session.runNumber(), yesterday);
    EXPECT_EQ(m_session.pcode(), QStringLiteral("P03"));
    EXPECT_TRUE(m_windows.calls.contains(QStringLiteral("show")));
}

TEST_F(OrderFlowTest, APrintTooSmallForItsSizeIsListedBeforeAnythingIsSent)
{
    // 500 x 340 pixels cut to 6 x 4 inches: 83 pixels an inch.
    ASSERT_EQ(m_session.openProduct(prints(kRun)), EditSession::OpenResult::Opened);
    PrintPhotoEntry soft = printPhoto(1);
    soft.srcfile = writePhoto(m_data.path(QStringLiteral("soft.jpg")), 500, 340);
    soft.SizeW = 6;
    soft.SizeH = 4;
    m_windows.photos = {soft};
    m_windows.printList = QStringLiteral("A6PR01:1:0|");
    m_windows.loginAnswer = success(kRun);

    FaultChoice fix;
    fix.orderAnyway = false;
    m_user.prompter.queueFaultChoice(fix);
    EXPECT_FALSE(m_flow.order());
    ASSERT_EQ(m_user.prompter.faultsShown.size(), 1);
    ASSERT_EQ(m_user.prompter.faultsShown[0].size(), 1);
    EXPECT_EQ(m_user.prompter.faultsShown[0][0].kind, PreflightFault::LowResolution);
    EXPECT_EQ(m_user.prompter.faultsShown[0][0].ppi, 83);
    EXPECT_FALSE(m_windows.calls.contains(QStringLiteral("wait")));
    EXPECT_TRUE(m_windows.logins.isEmpty());

    // "仍然下单": sent as it is.
    m_user.prompter.queueFaultChoice(FaultChoice());
    EXPECT_TRUE(m_flow.order());
    EXPECT_EQ(m_user.prompter.faultsShown.size(), 2);
    EXPECT_EQ(m_windows.logins.size(), 1);
}

TEST_F(OrderFlowTest, NothingToOrderIsSaidAndNothingIsSent)
{
    ASSERT_EQ(m_session.openProduct(prints(kRun)), EditSession::OpenResult::Opened);
    EXPECT_FALSE(m_flow.order());
    EXPECT_EQ(m_user.prompter.texts(), QStringList({QStringLiteral("提示!: 没有提交任何实际的产品")}));
    EXPECT_TRUE(m_windows.logins.isEmpty());
    EXPECT_FALSE(m_windows.calls.contains(QStringLiteral("wait")));
}

} // namespace
