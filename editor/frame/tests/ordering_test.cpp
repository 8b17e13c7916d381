// A customer's order through the real editor frame against devshop: a calendar filled with photos,
// a second product added through the shop's product page, the order management page switching
// between them, the memo and copies set in their dialog, and the order sent through the shop's
// login pages in the real browser, ending in the success dialog. Then an order left on an
// earlier day is found at start-up and continued.
#include "browserview.h"
#include "caddproductdlg.h"
#include "cedittopbar.h"
#include "clibtabbar.h"
#include "cmemoquantitydlg.h"
#include "cordermanagedlg.h"
#include "cordersuccessdlg.h"
#include "datadir.h"
#include "editsession.h"
#include "loginaddress.h"
#include "onmodal.h"
#include "orderindex.h"
#include "orderlogindlg.h"
#include "pageeditor.h"
#include "pagesnapshot.h"
#include "pageviewwnd.h"
#include "profile.h"
#include "scripteduser.h"
#include "scriptwait.h"
#include "shopfiles.h"
#include "shopframe.h"
#include "testphotos.h"
#include "unfinishedorderdlg.h"

#include <QApplication>
#include <QDate>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <gtest/gtest.h>

using shopfiles::waitUntil;

namespace {

// A run number of a day some days back, as the shop gives them.
QString runOf(int daysAgo, int serial)
{
    return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
}

std::vector<PageSnapshot> pagesOf(const EditSession &s)
{
    std::vector<PageSnapshot> v;
    for (int n = 1; n <= s.pageCount(); ++n)
        v.push_back(PageSnapshot::take(*s.pages().page(n)));
    return v;
}

// Waits until the browser shows a page of `pathPart` holding the element `id`.
bool waitShown(BrowserView *browser, const QString &pathPart, const QString &id)
{
    return waitUntil(
        [&] {
            return browser->url().toString().contains(pathPart) &&
                   scriptwait::answer(browser->page(), scriptwait::holds(id)).toBool();
        },
        20000);
}

// Waits until the browser shows a page of `pathPart` holding the element `id`, then clicks it.
bool clickWhenShown(BrowserView *browser, const QString &pathPart, const QString &id)
{
    const bool shown = waitShown(browser, pathPart, id);
    if (shown)
        browser->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
    return shown;
}

class OrderingTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        ASSERT_TRUE(DataDir(m_data.data()).createLayout());
        ASSERT_TRUE(s_shop->reset());
        for (int i = 0; i < 2; ++i)
            m_photos << writePhoto(m_data.base() + QStringLiteral("/photos/p%1.jpg").arg(i), 1024, 768, quint32(i + 1));
    }
    // With LV_ORDER_SHOTS naming a folder, the screen is saved there at the steps worth looking at.
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("LV_ORDER_SHOTS");
        if (dir.isEmpty())
            return;
        QApplication::processEvents();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    CPageViewWnd *view() const { return parts().pageView(); }
    COrderManageDlg *orderPage() const { return m_frame->findChild<COrderManageDlg *>(); }

    // The calendar, every frame of its thirteen pages holding a photo.
    void openFullCalendar(const QString &run)
    {
        ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P03"), run, 12, 8, QStringLiteral("T3001"),
                                           QStringLiteral("12寸台历"), QStringLiteral("4"), QStringLiteral("calendar"),
                                           QString()));
        for (int n = 1; n <= session()->pageCount(); ++n) {
            m_frame->DropPhotos(m_photos);
            m_frame->handleMessage(MSG_NEXT_PAGE);
        }
        m_frame->handleMessage(MSG_FIRST_PAGE);
        ASSERT_TRUE(session()->isOpenProductComplete());
    }
    void addSingleAlbum()
    {
        OnModal<CAddProductDlg> pick([](CAddProductDlg *dlg) {
            EXPECT_TRUE(clickWhenShown(dlg->browser(), QStringLiteral("mainproduct.asp"), QStringLiteral("prod-P01")));
        });
        m_frame->handleMessage(MSG_ADD_PRODUCT);
        ASSERT_EQ(pick.seen(), 1);
    }
    QStringList rowsShown() const
    {
        QStringList rows;
        QTreeWidget *list = orderPage()->findChild<QTreeWidget *>(QStringLiteral("list6037"));
        for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            rows << cells.join(u'|');
        }
        return rows;
    }
    void selectRow(int row)
    {
        QTreeWidget *list = orderPage()->findChild<QTreeWidget *>(QStringLiteral("list6037"));
        ASSERT_NE(list, nullptr);
        list->setCurrentItem(list->topLevelItem(row));
    }
    void clickOrderPage(const char *text)
    {
        for (QPushButton *b : orderPage()->findChildren<QPushButton *>())
            if (b->text() == QString::fromUtf8(text)) {
                b->click();
                return;
            }
        FAIL() << "no button " << text;
    }

    ScopedUser m_user;
    QStringList m_photos;
};

TEST_F(OrderingTest, BasketOfTwoProductsSentThroughTheShopLogin)
{
    const QString run = runOf(0, 123);
    openFullCalendar(run);
    const std::vector<PageSnapshot> calendar = pagesOf(*session());
    ASSERT_EQ(rowsShown(), QStringList({QStringLiteral("12寸台历|1|0|正在编辑|T3001")}));

    // A second product from the shop's product page joins the order.
    addSingleAlbum();
    ASSERT_EQ(session()->basket().size(), 2u);
    EXPECT_EQ(session()->runNumber(), run);
    EXPECT_EQ(session()->pcode(), QStringLiteral("P01"));
    EXPECT_EQ(rowsShown(), QStringList({QStringLiteral("12寸台历|1|0|编辑完成|T3001"),
                                        QStringLiteral("10寸单页相册|1|1|正在编辑|T1001")}));

    // Back to the calendar from the order management page: the album has empty frames, so the
    // customer is asked first; No stays, Yes drops the album.
    selectRow(0);
    m_user.prompter.queue(Prompter::No);
    clickOrderPage("编辑选中的产品");
    EXPECT_EQ(session()->pcode(), QStringLiteral("P01"));
    m_user.prompter.queue(Prompter::Yes);
    clickOrderPage("编辑选中的产品");
    ASSERT_EQ(m_user.prompter.asked.size(), 2);
    EXPECT_EQ(m_user.prompter.asked[1].text, QStringLiteral("尚未完成当前产品编辑,选择放弃请点'是'!"));
    EXPECT_EQ(session()->pcode(), QStringLiteral("P03"));
    EXPECT_EQ(session()->basket()[1]->bvalue, 0);
    EXPECT_TRUE(pagesOf(*session()) == calendar);
    EXPECT_EQ(rowsShown(), QStringList({QStringLiteral("12寸台历|1|0|正在编辑|T3001")}));
    // The only product on the list is not deleted.
    selectRow(0);
    clickOrderPage("删除选中的产品");
    EXPECT_EQ(session()->basket()[0]->bvalue, 1);

    // Memo and copies through their dialog.
    const QString memo = QStringLiteral("a&b#c%d+e=f 春节");
    OnModal<CMemoQuantityDlg> typeMemo([&](CMemoQuantityDlg *dlg) {
        dlg->memoEdit()->setPlainText(memo);
        dlg->okButton()->click();
    });
    m_frame->handleMessage(MSG_MEMO);
    OnModal<CMemoQuantityDlg> typeCopies([](CMemoQuantityDlg *dlg) {
        dlg->quantityEdit()->setText(QStringLiteral("2"));
        dlg->okButton()->click();
    });
    m_frame->handleMessage(MSG_QUANTITY);
    EXPECT_EQ(session()->memo(), memo);
    EXPECT_EQ(session()->quantity(), 2);
    Profile::forgetAll();
    EXPECT_EQ(m_data.entry(session()->orderDate(), session()->indexId(), "memo"), memo);
    EXPECT_EQ(m_data.entry(session()->orderDate(), session()->indexId(), "plist"), QStringLiteral("12寸台历:2;"));

    // The order: the upload wait, then the shop's login and confirmation pages in the browser,
    // clicked through as the customer does, then the success dialog.
    const QString date = session()->orderDate();
    const int entry = session()->indexId();
    QSize confirmSize;
    OnModal<COrderLoginDlg> login([&](COrderLoginDlg *dlg) {
        // The page is on show before the picture is taken, then the customer logs in.
        EXPECT_TRUE(waitShown(dlg->browser(), QStringLiteral("userlogin.asp"), QStringLiteral("submit")));
        shot("login-dialog");
        EXPECT_TRUE(clickWhenShown(dlg->browser(), QStringLiteral("userlogin.asp"), QStringLiteral("submit")));
        waitUntil([&] { return dlg->size() == QSize(750, 600); }, 20000);
        confirmSize = dlg->size();
        EXPECT_TRUE(waitShown(dlg->browser(), QStringLiteral("sendorder.asp"), QStringLiteral("toorder")));
        shot("login-confirmation");
        EXPECT_TRUE(clickWhenShown(dlg->browser(), QStringLiteral("sendorder.asp"), QStringLiteral("toorder")));
    });
    QStringList shown;
    OnModal<COrderSuccessDlg> success([&](COrderSuccessDlg *dlg) {
        for (QLineEdit *e : dlg->findChildren<QLineEdit *>())
            shown << e->objectName() + u'=' + e->text();
        for (QPlainTextEdit *e : dlg->findChildren<QPlainTextEdit *>())
            shown << e->objectName() + u'=' + e->toPlainText();
        shot("order-success");
        dlg->okButton()->click();
    });
    m_frame->handleMessage(MSG_ORDER);
    ASSERT_EQ(login.seen(), 1);
    ASSERT_EQ(success.seen(), 1) << m_user.prompter.texts().join(u'\n').toStdString();
    EXPECT_EQ(confirmSize, QSize(750, 600));

    // What reached the shop: the statistics, the mode, the run number and the memo with the
    // login's replacements (the blank became ","), every character as typed.
    const QJsonObject request = s_shop->lastRequest(QStringLiteral("/zadadirud/webif/userlogin.asp"));
    EXPECT_EQ(DevShop::queryField(request, QStringLiteral("ptlist")), QStringLiteral("P03:2:26|"));
    EXPECT_EQ(DevShop::queryField(request, QStringLiteral("editmode")), QStringLiteral("0"));
    EXPECT_EQ(DevShop::queryField(request, QStringLiteral("runno")), run);
    EXPECT_EQ(DevShop::queryField(request, QStringLiteral("memo")), QStringLiteral("a&b#c%d+e=f,春节"));
    EXPECT_EQ(DevShop::queryField(s_shop->lastRequest(QStringLiteral("/zadadirud/webif/sendorder.asp")),
                                  QStringLiteral("memo")),
              QStringLiteral("a&b#c%d+e=f,春节"));

    // The success dialog's texts; the order is sent, the editor is home with an empty basket.
    const QString shownText = shown.join(u'\n');
    EXPECT_TRUE(shownText.contains(run)) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("25.00(RMB)"))) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("tester"))) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("物流快递"))) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("(产品:12寸台历页数:13)(数量:2)"))) << shownText.toStdString();
    Profile::forgetAll();
    EXPECT_EQ(m_data.entry(date, entry, "status"), QStringLiteral("2"));
    EXPECT_TRUE(session()->basket().empty());
    EXPECT_EQ(session()->memo(), QString());
    EXPECT_TRUE(sent(UM_GO_HOME));
}

TEST_F(OrderingTest, RefusedLoginKeepsTheOrderOpen)
{
    openFullCalendar(runOf(0, 124));
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("auto_login"), QStringLiteral("1")));
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("login_status"), QStringLiteral("3")));
    m_frame->handleMessage(MSG_ORDER);
    EXPECT_EQ(m_user.prompter.texts(), QStringList({QStringLiteral("提示!: 卡内余额不足!")}));
    Profile::forgetAll();
    EXPECT_EQ(m_data.entry(session()->orderDate(), session()->indexId(), "status"), QStringLiteral("1"));
    EXPECT_EQ(session()->basket().size(), 1u);
    EXPECT_FALSE(sent(UM_GO_HOME));
    // The order's files are no longer waiting for upload; the photos are.
    for (const auto &r : session()->uploadList())
        EXPECT_NE(r->FileClass, 4);
    EXPECT_FALSE(session()->uploadList().empty());
}

// The album's template cannot be fetched: the calendar comes back as it was, the editor stays.
TEST_F(OrderingTest, ProductThatFailsToJoinGivesBackTheOneBefore)
{
    openFullCalendar(runOf(0, 125));
    const std::vector<PageSnapshot> calendar = pagesOf(*session());
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("http_status"), QStringLiteral("404"),
                                 QStringLiteral("/zadadirud/templet/album/T1001.zip")));
    addSingleAlbum();
    EXPECT_FALSE(m_user.prompter.asked.isEmpty()); // the failure was told
    EXPECT_EQ(session()->pcode(), QStringLiteral("P03"));
    EXPECT_TRUE(pagesOf(*session()) == calendar);
    EXPECT_EQ(rowsShown(), QStringList({QStringLiteral("12寸台历|1|0|正在编辑|T3001")}));
    EXPECT_FALSE(sent(UM_GO_HOME));
    EXPECT_TRUE(view()->isVisible());
}

// "追加产品" cancelled: the product's pages are on show again as they were, and its memo stays.
TEST_F(OrderingTest, AddProductCancelledShowsThePagesAgain)
{
    openFullCalendar(runOf(0, 126));
    session()->setMemo(QStringLiteral("加急"));
    const std::vector<PageSnapshot> calendar = pagesOf(*session());
    PageEditor *left = view()->editor(CPageViewWnd::kLeftWndId);
    ASSERT_TRUE(left && left->hasPage());
    const int layers = left->layerCount();
    OnModal<CAddProductDlg> cancel([](CAddProductDlg *dlg) { dlg->reject(); });
    m_frame->handleMessage(MSG_ADD_PRODUCT);
    ASSERT_EQ(cancel.seen(), 1);
    EXPECT_TRUE(view()->isVisible());
    ASSERT_TRUE(left->hasPage());
    EXPECT_EQ(left->layerCount(), layers);
    EXPECT_TRUE(pagesOf(*session()) == calendar);
    EXPECT_EQ(rowsShown(), QStringList({QStringLiteral("12寸台历|1|0|正在编辑|T3001")}));
    EXPECT_EQ(session()->memo(), QStringLiteral("加急"));
    shot("add-product-cancelled");
    // The next page still turns.
    m_frame->handleMessage(MSG_NEXT_PAGE);
    EXPECT_EQ(session()->currentPage(), 2);
}

// The page-count question of a product added to the order is asked under that product's name.
TEST_F(OrderingTest, PageCountIsAskedUnderTheProductsName)
{
    struct Labelled : ScriptedPrompter
    {
        CEditTopBar *bar = nullptr;
        QStringList labels;
        std::optional<PageCountAnswer> askPageCount(const PageCountQuestion &q) override
        {
            labels << bar->labelText();
            return ScriptedPrompter::askPageCount(q);
        }
    } labelled;
    labelled.bar = parts().topBar();
    ASSERT_NE(labelled.bar, nullptr);
    openFullCalendar(runOf(0, 127));
    EXPECT_EQ(labelled.bar->labelText(), QStringLiteral("正在编辑:12寸台历"));
    setPrompter(&labelled);
    labelled.queuePageCount(6);
    OnModal<CAddProductDlg> pick([](CAddProductDlg *dlg) {
        EXPECT_TRUE(clickWhenShown(dlg->browser(), QStringLiteral("mainproduct.asp"), QStringLiteral("prod-P02")));
    });
    m_frame->handleMessage(MSG_ADD_PRODUCT);
    setPrompter(&m_user.prompter);
    ASSERT_EQ(pick.seen(), 1);
    EXPECT_EQ(labelled.labels, QStringList({QStringLiteral("正在编辑:8寸对开相册")}));
    EXPECT_EQ(session()->pcode(), QStringLiteral("P02"));
}

TEST_F(OrderingTest, OrderLeftOnAnEarlierDayIsContinued)
{
    // Designed three days ago, kept, then the program closed.
    const QString run = runOf(3, 77);
    openFullCalendar(run);
    m_frame->handleMessage(MSG_NEXT_PAGE);
    const std::vector<PageSnapshot> calendar = pagesOf(*session());
    std::vector<CProductRecord> basket;
    for (const auto &p : session()->basket())
        basket.push_back(*p);
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame->handleMessage(UM_GO_HOME);
    ASSERT_TRUE(session()->basket().empty());
    Profile::forgetAll();

    // At start-up the list offers it; it is continued.
    QStringList listed;
    OnModal<CUnfinishedOrderDlg> choose([&](CUnfinishedOrderDlg *dlg) {
        for (int i = 0; i < dlg->list()->topLevelItemCount(); ++i)
            listed << dlg->list()->topLevelItem(i)->text(0) + u'|' + dlg->list()->topLevelItem(i)->text(1);
        dlg->list()->setCurrentItem(dlg->list()->topLevelItem(0));
        shot("unfinished-orders");
        dlg->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
    });
    m_frame->ShowHOList();
    ASSERT_EQ(choose.seen(), 1);
    EXPECT_EQ(listed, QStringList({run + QStringLiteral("|12寸台历:1;")}));
    EXPECT_EQ(session()->runNumber(), run);
    EXPECT_EQ(session()->orderDate(), DataDir::dateFolderFromRunNumber(run));
    EXPECT_EQ(session()->pcode(), QStringLiteral("P03"));
    EXPECT_TRUE(pagesOf(*session()) == calendar);
    std::vector<CProductRecord> now;
    for (const auto &p : session()->basket())
        now.push_back(*p);
    EXPECT_EQ(now, basket);
    EXPECT_TRUE(view()->isVisible());
    shot("continued-order");
}

} // namespace
