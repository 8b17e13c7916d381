// The order login dialog in the real browser against devshop's login pages: the customer logs in
// and confirms, the shop's result address closes the dialog, and every failure the shop reports
// shows its message and cancels.
#include "orderlogindlg.h"

#include "browserview.h"
#include "devshoptest.h"
#include "outsidesite.h"
#include "scripteduser.h"
#include "scriptwait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

constexpr const char *kLogin = "/zadadirud/webif/userlogin.asp";
constexpr const char *kSend = "/zadadirud/webif/sendorder.asp";

class OrderLoginTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(s_shop->reset());
    }
    ServerAddress server() const { return ServerAddress(s_shop->host(), s_shop->httpPort()); }
    static LoginParams order(const QString &memo = QStringLiteral("memo"))
    {
        return {QStringLiteral("P01:1:4|"), LoginAddress::kEditModeDesigned, QStringLiteral("20240315000123"), memo};
    }
    // Clicks the element `id` once the browser shows a page of `path` holding it.
    static bool clickWhenShown(BrowserView *browser, const char *path, const char *id)
    {
        const bool shown = QTest::qWaitFor(
            [&] {
                return browser->url().path() == QLatin1String(path) &&
                       scriptwait::answer(browser->page(), scriptwait::holds(QLatin1String(id))).toBool();
            },
            20000);
        if (shown)
            browser->page()->runJavaScript(
                QStringLiteral("document.getElementById('%1').click();").arg(QLatin1String(id)));
        return shown;
    }

    ScopedUser m_user;
};

TEST_F(OrderLoginTest, CustomerLogsInAndConfirms)
{
    const QString memo = QStringLiteral("a&b#c%d+e=f,春节");
    COrderLoginDlg dlg(server(), order(memo));
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("下单登录"));
    EXPECT_EQ(dlg.browser()->objectName(), QStringLiteral("6038"));
    EXPECT_EQ(dlg.browser()->geometry(), QRect(-2, -2, dlg.width() + 20, dlg.height()));

    ASSERT_TRUE(clickWhenShown(dlg.browser(), kLogin, "submit"));
    // The confirmation page takes the larger size in the middle of the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.size() == QSize(750, 600); }, 20000));
    const QRect screen = dlg.screen()->geometry();
    EXPECT_EQ(dlg.geometry().topLeft(), QPoint((screen.width() - 750) / 2, (screen.height() - 600) / 2));
    EXPECT_EQ(dlg.browser()->geometry(), QRect(-2, -2, 820, 600));
    EXPECT_FALSE(dlg.result());
    ASSERT_TRUE(clickWhenShown(dlg.browser(), kSend, "toorder"));
    ASSERT_TRUE(accepted.wait(20000));

    ASSERT_TRUE(dlg.result());
    EXPECT_TRUE(dlg.result()->succeeded());
    EXPECT_EQ(dlg.result()->runNumber, QStringLiteral("20240315000123"));
    EXPECT_EQ(dlg.result()->amountText(), QStringLiteral("12.50(RMB)"));
    EXPECT_EQ(dlg.result()->account, QStringLiteral("tester"));
    EXPECT_EQ(dlg.result()->deliveryText(), QStringLiteral("物流快递"));
    EXPECT_FALSE(dlg.result()->orderTime.contains(QStringLiteral("%20")));
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
    // Both pages of the shop got the memo as it was given.
    EXPECT_EQ(DevShop::queryField(s_shop->lastRequest(QLatin1String(kLogin)), QStringLiteral("memo")), memo);
    EXPECT_EQ(DevShop::queryField(s_shop->lastRequest(QLatin1String(kSend)), QStringLiteral("memo")), memo);
    EXPECT_EQ(DevShop::queryField(s_shop->lastRequest(QLatin1String(kSend)), QStringLiteral("ptlist")),
              QStringLiteral("P01:1:4|"));
}

// A slow shop: the customer clicks "登录" three times while the confirmation is on its way. The
// dialog shows that it waits and the further clicks submit nothing: the shop has one order.
TEST_F(OrderLoginTest, SlowLoginTakesOneSubmission)
{
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("send_delay_ms"), QStringLiteral("4000")));
    COrderLoginDlg dlg(server(), order());
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The submit button's middle, in the dialog, once the login page shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.browser()->url().path() == QLatin1String(kLogin); }, 20000));
    const QPoint submit = scriptwait::elementCentre(dlg.browser(), &dlg, QStringLiteral("submit"));
    ASSERT_FALSE(submit.isNull());
    QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, submit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s_shop->lastRequest(QLatin1String(kSend)).isEmpty(); }, 20000));
    auto *wait = dlg.findChild<QWidget *>(QStringLiteral("loginwait"));
    EXPECT_TRUE(wait && wait->isVisible());
    QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, submit);
    QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, submit);
    // Closing now asks first; No (the default) keeps waiting.
    dlg.reject();
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].defaultAnswer, Prompter::No);
    EXPECT_TRUE(dlg.isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.size() == QSize(750, 600); }, 30000));
    EXPECT_TRUE(wait && !wait->isVisible());
    ASSERT_TRUE(clickWhenShown(dlg.browser(), kSend, "toorder"));
    ASSERT_TRUE(accepted.wait(20000));
    int sends = 0;
    for (const QJsonObject &e : s_shop->requestLog())
        if (e.value(QStringLiteral("path_text")).toString() == QLatin1String(kSend))
            ++sends;
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(QJsonDocument::fromJson(s_shop->get("/__devshop/orders").body).array().size(), 1);
}

TEST_F(OrderLoginTest, EveryFailureShowsItsMessageAndCancels)
{
    struct Case
    {
        const char *status;
        bool cutTail;
        const char *message;
    };
    const Case cases[] = {
        {"1", false, "用户名密码错误!"}, {"2", false, "产品统计记数出错!"},
        {"3", false, "卡内余额不足!"},   {"4", false, "订单号生成出错!"},
        {"5", false, "无法确定的错误!"}, {"0", true, "无法确定的错误!"}, // a success without the status's final "|"
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(s_shop->reset());
        ASSERT_TRUE(s_shop->setFault(QStringLiteral("auto_login"), QStringLiteral("1")));
        ASSERT_TRUE(s_shop->setFault(QStringLiteral("login_status"), QString::fromLatin1(c.status)));
        if (c.cutTail) {
            ASSERT_TRUE(s_shop->setFault(QStringLiteral("toorder_tail"), QStringLiteral("cut")));
        }
        m_user.prompter.asked.clear();
        COrderLoginDlg dlg(server(), order());
        QSignalSpy rejected(&dlg, &QDialog::rejected);
        dlg.show();
        ASSERT_TRUE(rejected.wait(30000)) << c.status;
        ASSERT_TRUE(dlg.result()) << c.status;
        EXPECT_FALSE(dlg.result()->succeeded()) << c.status;
        ASSERT_EQ(m_user.prompter.asked.size(), 1) << c.status;
        EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("提示!"));
        EXPECT_EQ(m_user.prompter.asked[0].text, QString::fromUtf8(c.message)) << c.status;
    }
}

// While the login runs, the window it was opened over takes no input (under X11 as well, where
// this test also runs).
TEST_F(OrderLoginTest, BlocksItsOwnerWhileItRuns)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    COrderLoginDlg dlg(server(), order(), &owner);
    QSignalSpy completed(dlg.browser(), &BrowserView::navigationCompleted);
    bool modal = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (completed.isEmpty() || !dlg.isVisible())
            return;
        probe.stop();
        modal = QTest::qWaitFor([&] { return QGuiApplication::modalWindow() == dlg.windowHandle(); }, 5000);
        dlg.reject();
    });
    probe.start(20);
    QTimer::singleShot(30000, &dlg, &QDialog::reject);
    EXPECT_EQ(dlg.exec(), int(QDialog::Rejected));
    ASSERT_FALSE(completed.isEmpty());
    EXPECT_TRUE(modal);
}

TEST_F(OrderLoginTest, ClosedWithoutAResultIsNotSent)
{
    COrderLoginDlg dlg(server(), order());
    QSignalSpy completed(dlg.browser(), &BrowserView::navigationCompleted);
    dlg.show();
    ASSERT_TRUE(completed.wait(20000));
    EXPECT_EQ(completed[0][0].toUrl().path(), QLatin1String(kLogin));
    dlg.close();
    EXPECT_EQ(dlg.result(), std::nullopt);
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
}

// Escape closes the dialog, also while the page has the keyboard: not sent.
TEST_F(OrderLoginTest, EscapeClosesIt)
{
    COrderLoginDlg dlg(server(), order());
    QSignalSpy completed(dlg.browser(), &BrowserView::navigationCompleted);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_TRUE(completed.wait(20000));
    dlg.browser()->setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dlg.browser()->focusProxy() && dlg.browser()->focusProxy()->hasFocus(); }, 5000));
    QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(rejected.count() == 1 || rejected.wait(5000));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), std::nullopt);
}

// The shop refuses a login address whose order is malformed; the dialog shows the shop's page
// and waits for the customer.
TEST_F(OrderLoginTest, MalformedOrderGetsTheShopsErrorPage)
{
    LoginParams bad = order();
    bad.runno = QStringLiteral("12");
    COrderLoginDlg dlg(server(), bad);
    QSignalSpy completed(dlg.browser(), &BrowserView::navigationCompleted);
    dlg.show();
    ASSERT_TRUE(completed.wait(20000));
    QString error;
    bool answered = false;
    dlg.browser()->page()->runJavaScript(
        QStringLiteral("(document.getElementById('shop-error') || {}).textContent || ''"), [&](const QVariant &v) {
            error = v.toString();
            answered = true;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    EXPECT_TRUE(error.contains(QStringLiteral("runno"))) << error.toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.result());
}

// Only the shop's pages report the order's result: the result link of an outside site, in a frame
// of a shop page or at the top, and the outside site's link to a shop page with a result, neither
// close the dialog nor make it wait; the shop's own result link afterwards does. The outside site
// is a second devshop on another loopback port.
TEST_F(OrderLoginTest, ResultOfAnOutsideSiteOrFrameIsNotTaken)
{
    DevShop outside;
    ASSERT_TRUE(outside.start());
    const QString result = QStringLiteral("#toorder|%1|1|0.01|evil|2|2024-03-15%2010:11:12|0|");
    const QString host = QStringLiteral("/zadadirud/clientproduct/foreign/login.htm");
    ASSERT_TRUE(outsidesite::serveClicker(outside, QStringLiteral("<a id='result' href='%1'>result</a>"
                                                                  "<a id='toshop' href='%2%1'>shop</a>")
                                                       .arg(result.arg(QStringLiteral("EVIL")), s_shop->url(host))));
    ASSERT_TRUE(outsidesite::serveFramingPage(*s_shop, host, result.arg(QStringLiteral("MINE")), outside));
    COrderLoginDlg dlg(server(), order());
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    BrowserView *browser = dlg.browser();
    outsidesite::NavigationWatch watch(browser);
    const QString evilTail = QStringLiteral("toorder|EVIL|1|0.01|evil|2|2024-03-15 10:11:12|0|");
    ASSERT_TRUE(watch.loadedAfter([&] { dlg.show(); }, QLatin1String(kLogin)));

    // At the top: its result link, and its link to a shop page (the one framing it) with a result.
    ASSERT_TRUE(
        watch.loadedAfter([&] { browser->Navigate(outside.url(outsidesite::pagePath())); }, outsidesite::pagePath()));
    ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QStringLiteral("result")), evilTail));
    ASSERT_TRUE(watch.loadedAfter(
        [&] { ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QStringLiteral("toshop")), evilTail)); }, host));
    // In a frame of that shop page.
    ASSERT_TRUE(watch.reportedAfter(outsidesite::clickInFrame(QStringLiteral("result")), evilTail));
    EXPECT_FALSE(dlg.waiting());
    EXPECT_FALSE(dlg.result());
    EXPECT_TRUE(dlg.isVisible());

    // The shop's own result link on that page is the first result taken.
    browser->page()->runJavaScript(QStringLiteral("document.getElementById('mine').click();"));
    ASSERT_TRUE(accepted.wait(20000));
    ASSERT_TRUE(dlg.result());
    EXPECT_EQ(dlg.result()->runNumber, QStringLiteral("MINE"));
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
}

} // namespace
