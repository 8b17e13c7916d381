// The order's windows: the memo and quantity dialog, the order management page, the success
// dialog, and (in the real browser, against devshop) the add-product dialog and the
// management page's help page.
#include "browserview.h"
#include "caddproductdlg.h"
#include "cmemoquantitydlg.h"
#include "cordermanagedlg.h"
#include "cordersuccessdlg.h"
#include "devshoptest.h"
#include "outsidesite.h"
#include "scripteduser.h"
#include "testfiles.h"
#include "testphotos.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace {

const QString kAlbum = QStringLiteral("10寸单页相册");

// ---------------------------------------------------------------- memo and quantity

TEST(MemoQuantityDlg, QuantityOutsideOneToAMillionIsRefusedAndTheDialogStaysOpen)
{
    struct Case
    {
        const char *typed;
        bool accepted;
        int quantity;
    };
    const Case cases[] = {{"0", false, 3}, {"1000001", false, 3}, {"-5", false, 3},           {"abc", false, 3},
                          {"", false, 3},  {"1", true, 1},        {"1000000", true, 1000000}, {"25", true, 25}};
    for (const Case &c : cases) {
        ScopedUser user;
        CMemoQuantityDlg dlg(kAlbum, QString(), 3, CMemoQuantityDlg::Quantity, false);
        dlg.show();
        dlg.quantityEdit()->selectAll();
        QTest::keyClick(dlg.quantityEdit(), Qt::Key_Delete);
        QTest::keyClicks(dlg.quantityEdit(), QString::fromLatin1(c.typed));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), c.accepted ? int(QDialog::Accepted) : 0) << c.typed;
        EXPECT_EQ(dlg.isVisible(), !c.accepted) << c.typed;
        EXPECT_EQ(dlg.quantity(), c.quantity) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(user.prompter.asked.isEmpty()) << c.typed;
        } else {
            ASSERT_EQ(user.prompter.asked.size(), 1) << c.typed;
            EXPECT_EQ(user.prompter.asked[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(user.prompter.asked[0].text, QStringLiteral("请输入一个介于 1 和 1000000 之间的整数。"));
            EXPECT_EQ(user.prompter.asked[0].buttons, Prompter::OkOnly);
        }
    }
}

TEST(MemoQuantityDlg, MemoAndNameLengthsAreChecked)
{
    struct Case
    {
        QString name;
        QString memo;
        QString message; // empty: accepted
    };
    const Case cases[] = {
        // The memo's limit counts its GBK bytes: 100, that is 50 Chinese characters.
        {kAlbum, QString(50, u'备'), QString()},
        {kAlbum, QString(51, u'备'), QStringLiteral("备注不能超过100个字节(50个汉字)。")},
        {kAlbum, QString(100, u'备'), QStringLiteral("备注不能超过100个字节(50个汉字)。")},
        {kAlbum, QString(49, u'备') + QString(2, u'a'), QString()},
        {kAlbum, QString(100, u'a'), QString()},
        {kAlbum, QString(101, u'a'), QStringLiteral("备注不能超过100个字节(50个汉字)。")},
        {QString(40, u'名'), QStringLiteral("加急"), QString()},
        {QString(41, u'名'), QStringLiteral("加急"), QStringLiteral("产品名称不能超过40个字符。")},
    };
    for (const Case &c : cases) {
        ScopedUser user;
        CMemoQuantityDlg dlg(c.name, QString(), 2, CMemoQuantityDlg::Memo, false);
        dlg.show();
        EXPECT_EQ(dlg.nameEdit()->text(), c.name); // shown whole, and read-only
        EXPECT_TRUE(dlg.nameEdit()->isReadOnly());
        dlg.memoEdit()->setPlainText(c.memo);
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        if (c.message.isEmpty()) {
            EXPECT_EQ(dlg.result(), int(QDialog::Accepted)) << c.memo.size();
            EXPECT_EQ(dlg.memo(), c.memo);
            EXPECT_EQ(dlg.quantity(), 2);
            EXPECT_TRUE(user.prompter.asked.isEmpty());
        } else {
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.memo(), QString()); // the values are taken only when all are in range
            ASSERT_EQ(user.prompter.asked.size(), 1);
            EXPECT_EQ(user.prompter.asked[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(user.prompter.asked[0].text, c.message);
        }
    }
}

TEST(MemoQuantityDlg, CancelKeepsTheValuesGiven)
{
    CMemoQuantityDlg dlg(kAlbum, QStringLiteral("旧备注"), 4, CMemoQuantityDlg::Quantity, false);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("备注与数量设定"));
    EXPECT_EQ(dlg.memoEdit()->toPlainText(), QStringLiteral("旧备注"));
    EXPECT_EQ(dlg.quantityEdit()->text(), QStringLiteral("4"));
    dlg.quantityEdit()->setText(QStringLiteral("9"));
    dlg.memoEdit()->insertPlainText(QStringLiteral("新"));
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_EQ(dlg.memo(), QStringLiteral("旧备注"));
    EXPECT_EQ(dlg.quantity(), 4);
}

// The memo goes to the shop in GBK: an emoji or "©" typed into it is taken out at once and named
// beside the box, so the order's memo is what the customer sees.
TEST(MemoQuantityDlg, CharactersTheShopCannotReadAreNamedAndKeptOut)
{
    ScopedUser user;
    CMemoQuantityDlg dlg(kAlbum, QStringLiteral("宝宝"), 2, CMemoQuantityDlg::Memo, false);
    dlg.show();
    EXPECT_FALSE(dlg.unprintableNote()->isVisible());
    dlg.memoEdit()->moveCursor(QTextCursor::End);
    dlg.memoEdit()->insertPlainText(QStringLiteral("😊满月©"));
    EXPECT_EQ(dlg.memoEdit()->toPlainText(), QStringLiteral("宝宝满月"));
    ASSERT_TRUE(dlg.unprintableNote()->isVisible());
    EXPECT_TRUE(dlg.unprintableNote()->text().contains(QStringLiteral("😊")));
    EXPECT_TRUE(dlg.unprintableNote()->text().contains(QStringLiteral("©")));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.memo(), QStringLiteral("宝宝满月"));
    EXPECT_TRUE(user.prompter.asked.isEmpty());
}

TEST(MemoQuantityDlg, PrintProductHasNoQuantity)
{
    ScopedUser user;
    // The copies of prints are per photo: the quantity is neither shown nor checked.
    CMemoQuantityDlg dlg(QStringLiteral("照片冲印"), QString(), 0, CMemoQuantityDlg::Quantity, true);
    dlg.show();
    EXPECT_FALSE(dlg.quantityEdit()->isVisible());
    EXPECT_FALSE(dlg.quantityLabel()->isVisible());
    EXPECT_EQ(dlg.quantityLabel()->text(), QStringLiteral("制作份数:"));
    EXPECT_TRUE(dlg.memoEdit()->isVisible());
    dlg.memoEdit()->setPlainText(QStringLiteral("光面"));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(user.prompter.asked.isEmpty());
    EXPECT_EQ(dlg.memo(), QStringLiteral("光面"));
    EXPECT_EQ(dlg.quantity(), 0);
}

TEST(MemoQuantityDlg, FocusAndCaretFollowTheMode)
{
    struct Case
    {
        CMemoQuantityDlg::Mode mode;
        bool print;
        bool quantityFocused;
    };
    const Case cases[] = {{CMemoQuantityDlg::Quantity, false, true},
                          {CMemoQuantityDlg::Memo, false, false},
                          {CMemoQuantityDlg::Quantity, true, false},
                          {CMemoQuantityDlg::Memo, true, false}};
    const QString memo = QStringLiteral("第一行\n第二行");
    for (const Case &c : cases) {
        CMemoQuantityDlg dlg(kAlbum, memo, 123456789, c.mode, c.print);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        const int n = int(&c - cases);
        if (c.quantityFocused) {
            EXPECT_EQ(QApplication::focusWidget(), dlg.quantityEdit()) << n;
            EXPECT_EQ(dlg.quantityEdit()->cursorPosition(), 8) << n;
        } else {
            EXPECT_EQ(QApplication::focusWidget(), dlg.memoEdit()) << n;
            EXPECT_EQ(dlg.memoEdit()->textCursor().position(), memo.size()) << n;
        }
    }
    // A short quantity puts the caret at its end, nothing selected: typing adds to it.
    CMemoQuantityDlg dlg(kAlbum, QString(), 1, CMemoQuantityDlg::Quantity, false);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.quantityEdit()->cursorPosition(), 1);
    EXPECT_FALSE(dlg.quantityEdit()->hasSelectedText());
    QTest::keyClick(dlg.windowHandle(), Qt::Key_3);
    EXPECT_EQ(dlg.quantityEdit()->text(), QStringLiteral("13"));
    if (const QString dir = qEnvironmentVariable("LV_ORDER_SHOTS"); !dir.isEmpty())
        dlg.grab().save(dir + QStringLiteral("/memo-quantity.png"));
}

// ---------------------------------------------------------------- order management page

QList<COrderManageDlg::Row> threeRows()
{
    return {{kAlbum, 2, 0, false, QStringLiteral("T1001")},
            {QStringLiteral("12寸台历"), 1, 2, true, QStringLiteral("T3001")},
            {QStringLiteral("8寸对开相册"), 5, 3, false, QStringLiteral("T2001")}};
}

QStringList rowTexts(QTreeWidget *list, int row)
{
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

TEST(OrderManagePage, ShowsMemoAndOneRowPerProductWithItsState)
{
    COrderManageDlg page;
    page.setMemo(QStringLiteral("加急,周五前"));
    page.setRows(threeRows());
    EXPECT_EQ(page.memoEdit()->toPlainText(), QStringLiteral("加急,周五前"));
    EXPECT_TRUE(page.memoEdit()->isReadOnly());

    QTreeWidget *list = page.list();
    EXPECT_EQ(list->objectName(), QStringLiteral("list6037"));
    const QStringList headers = {QStringLiteral("产品名称"), QStringLiteral("数量"), QStringLiteral("序号"),
                                 QStringLiteral("状态"), QStringLiteral("模板编号")};
    ASSERT_EQ(list->columnCount(), 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(list->headerItem()->text(c), headers[c]);
    EXPECT_EQ(list->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(list->font().pointSize(), 12);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(rowTexts(list, 0), (QStringList{kAlbum, "2", "0", QStringLiteral("编辑完成"), "T1001"}));
    EXPECT_EQ(rowTexts(list, 1),
              (QStringList{QStringLiteral("12寸台历"), "1", "2", QStringLiteral("正在编辑"), "T3001"}));
    EXPECT_EQ(rowTexts(list, 2),
              (QStringList{QStringLiteral("8寸对开相册"), "5", "3", QStringLiteral("编辑完成"), "T2001"}));
    EXPECT_EQ(page.selectedBasketIndex(), -1);

    // Removing a row goes by its basket index; an index without a row changes nothing.
    page.removeRow(2);
    page.removeRow(7);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(COrderManageDlg::IndexColumn), QStringLiteral("3"));
    EXPECT_EQ(page.rows().size(), 2);

    // A refresh replaces the rows and leaves nothing selected.
    page.selectBasketIndex(3);
    EXPECT_EQ(page.selectedBasketIndex(), 3);
    page.setRows({{kAlbum, 1, 4, true, QStringLiteral("T1001")}});
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(page.selectedBasketIndex(), -1);
    EXPECT_EQ(page.browser(), nullptr); // never shown: no browser
}

TEST(OrderManagePage, ButtonsReportTheSelectedRowAndNothingWithoutOne)
{
    COrderManageDlg page;
    page.resize(900, 130);
    page.setRows(threeRows());
    QSignalSpy edits(&page, &COrderManageDlg::editRequested);
    QSignalSpy deletes(&page, &COrderManageDlg::deleteRequested);
    EXPECT_EQ(page.editButton()->text(), QStringLiteral("编辑选中的产品"));
    EXPECT_EQ(page.deleteButton()->text(), QStringLiteral("删除选中的产品"));

    QTest::mouseClick(page.editButton(), Qt::LeftButton);
    QTest::mouseClick(page.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(deletes.count(), 0);

    // A click anywhere on a row selects it.
    QTreeWidget *list = page.list();
    const QRect stateCell = list->visualItemRect(list->topLevelItem(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->columnViewportPosition(COrderManageDlg::StateColumn) + 5, stateCell.center().y()));
    EXPECT_EQ(page.selectedBasketIndex(), 3);
    QTest::mouseClick(page.editButton(), Qt::LeftButton);
    QTest::mouseClick(page.deleteButton(), Qt::LeftButton);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toInt(), 3);
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes[0][0].toInt(), 3);

    // Once its row is gone, the buttons say nothing again.
    page.removeRow(3);
    EXPECT_EQ(page.selectedBasketIndex(), -1);
    QTest::mouseClick(page.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(page.browser(), nullptr);
}

// ---------------------------------------------------------------- success

TEST(OrderSuccessDlg, ShowsTheShopsAnswer)
{
    const QString detail = QStringLiteral("\r\n(产品:10寸单页相册页数:20)(数量:2)\r\n(产品:12寸台历页数:13)(数量:1)");
    COrderSuccessDlg dlg(QStringLiteral("R20190107000123"), QStringLiteral("12.50(RMB)"), QStringLiteral("u001"),
                         QStringLiteral("物流快递"), QStringLiteral("2018-12-03 10:11:12"), detail);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("下单成功!"));
    struct Case
    {
        int id;
        const char16_t *text;
    };
    const Case cases[] = {{6039, u"R20190107000123"},
                          {6040, u"12.50(RMB)"},
                          {6043, u"u001"},
                          {6044, u"物流快递"},
                          {6042, u"2018-12-03 10:11:12"}};
    for (const Case &c : cases) {
        ASSERT_NE(dlg.edit(c.id), nullptr) << c.id;
        EXPECT_EQ(dlg.edit(c.id)->text(), QString::fromUtf16(c.text)) << c.id;
        EXPECT_TRUE(dlg.edit(c.id)->isReadOnly()) << c.id;
    }
    EXPECT_EQ(dlg.edit(6037), nullptr);
    QString shown = dlg.detailEdit()->toPlainText();
    EXPECT_EQ(shown.remove(u'\r'), QString(detail).remove(u'\r'));
    EXPECT_TRUE(dlg.detailEdit()->isReadOnly());
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

// ---------------------------------------------------------------- in the browser, against devshop

class OrderBrowserTest : public DevShopTest
{
protected:
    ServerAddress server() const { return ServerAddress(s_shop->host(), s_shop->httpPort()); }
};

TEST_F(OrderBrowserTest, AddProductTakesTheFieldsOfTheProductLinkClicked)
{
    struct Case
    {
        const char *link;
        QString pcode, tpid, pname, kind, path;
        float width, height;
    };
    const Case cases[] = {
        {"prod-P03", "P03", "T3001", QStringLiteral("12寸台历"), "4", "calendar", 12, 8},
        {"prod-nocode", "", "T1001", kAlbum, "1000", "album", 10, 8}, // no code: none taken
    };
    for (const Case &c : cases) {
        CAddProductDlg dlg(server());
        QSignalSpy completed(dlg.browser(), &BrowserView::navigationCompleted);
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("选择要定制的产品套版"));
        EXPECT_EQ(dlg.size(), QSize(1000, 760));
        const QRect screen = dlg.screen()->geometry();
        EXPECT_EQ(dlg.geometry().topLeft(), QPoint((screen.width() - 1000) / 2, (screen.height() - 760) / 2));
        EXPECT_EQ(dlg.browser()->geometry(), QRect(-2, -2, 1020, 740));
        ASSERT_TRUE(completed.wait(20000)) << c.link;
        EXPECT_EQ(completed[0][0].toUrl().path(), QStringLiteral("/zadadirud/clientproduct/mainproduct.asp"));
        EXPECT_TRUE(completed[0][1].toBool());
        EXPECT_TRUE(dlg.isVisible());

        dlg.browser()->page()->runJavaScript(
            QStringLiteral("document.getElementById('%1').click();").arg(QString::fromLatin1(c.link)));
        ASSERT_TRUE(accepted.wait(20000)) << c.link;
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        const OpenFrameArgs a = dlg.link();
        EXPECT_EQ(a.pcode, c.pcode) << c.link;
        EXPECT_EQ(a.tpid, c.tpid) << c.link;
        EXPECT_EQ(a.pname, c.pname) << c.link;
        EXPECT_EQ(a.productKind, c.kind) << c.link;
        EXPECT_EQ(a.templetPath, c.path) << c.link;
        EXPECT_TRUE(a.templetSubPath.isEmpty()) << c.link;
        EXPECT_EQ(a.width, c.width) << c.link;
        EXPECT_EQ(a.height, c.height) << c.link;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}$")).match(a.runNumber).hasMatch())
            << a.runNumber.toStdString();
        EXPECT_EQ(accepted.count(), 1);
    }
}

TEST_F(OrderBrowserTest, AddProductClosedWithoutALinkIsCancelled)
{
    CAddProductDlg dlg(server());
    QSignalSpy completed(dlg.browser(), &BrowserView::navigationCompleted);
    dlg.show();
    ASSERT_TRUE(completed.wait(20000));
    // A command link that opens no product leaves the dialog open.
    QSignalSpy about(dlg.browser(), &BrowserView::navigationAboutToStart);
    dlg.browser()->page()->runJavaScript(QStringLiteral("document.getElementById('cmd-about').click();"));
    ASSERT_TRUE(about.wait(20000));
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_TRUE(dlg.link().tpid.isEmpty());
}

// Only the shop's pages open a product: the product link of an outside site, in a frame of a
// shop page or at the top, and the outside site's link to a shop page with a product, leave the
// dialog open; the shop's own link afterwards is the one taken. The outside site is a second
// devshop on another loopback port.
TEST_F(OrderBrowserTest, AddProductTakesNoProductLinkOfAnOutsideSiteOrFrame)
{
    DevShop outside;
    ASSERT_TRUE(outside.start());
    const QString product = QStringLiteral("#openframe|%1|R1|8|10|%1|相册|1000|album||");
    const QString host = QStringLiteral("/zadadirud/clientproduct/foreign/addproduct.htm");
    ASSERT_TRUE(outsidesite::serveClicker(outside, QStringLiteral("<a id='open' href='%1'>open</a>"
                                                                  "<a id='toshop' href='%2%1'>shop</a>")
                                                       .arg(product.arg(QStringLiteral("EVIL")), s_shop->url(host))));
    ASSERT_TRUE(outsidesite::serveFramingPage(*s_shop, host, product.arg(QStringLiteral("MINE")), outside));
    CAddProductDlg dlg(server());
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    BrowserView *browser = dlg.browser();
    outsidesite::NavigationWatch watch(browser);
    const auto evil = [](const QString &address) { return address.contains(u"|EVIL|"); };
    ASSERT_TRUE(watch.loadedAfter([&] { dlg.show(); }, QLatin1String(CAddProductDlg::kPagePath)));

    // At the top: its product link, and its link to a shop page (the one framing it) with a product.
    ASSERT_TRUE(
        watch.loadedAfter([&] { browser->Navigate(outside.url(outsidesite::pagePath())); }, outsidesite::pagePath()));
    ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QStringLiteral("open")), evil));
    ASSERT_TRUE(watch.loadedAfter(
        [&] { ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QStringLiteral("toshop")), evil)); }, host));
    // In a frame of that shop page.
    ASSERT_TRUE(watch.reportedAfter(outsidesite::clickInFrame(QStringLiteral("open")), evil));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.link().tpid.isEmpty());

    // The shop's own product link on that page is the one taken.
    browser->page()->runJavaScript(QStringLiteral("document.getElementById('mine').click();"));
    ASSERT_TRUE(accepted.wait(20000));
    EXPECT_EQ(dlg.link().tpid, QStringLiteral("MINE"));
}

TEST_F(OrderBrowserTest, AddProductClosesOnEscape)
{
    CAddProductDlg dlg(server());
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
    EXPECT_TRUE(dlg.link().tpid.isEmpty());
}

TEST_F(OrderBrowserTest, ManagementPageShowsTheHelpPageWhenFirstShown)
{
    QWidget host;
    host.resize(1280, 130);
    auto *page = new COrderManageDlg(&host);
    page->setGeometry(0, 0, 1280, 130);
    page->setServer(server());
    EXPECT_EQ(page->browser(), nullptr);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_NE(page->browser(), nullptr);
    QSignalSpy completed(page->browser(), &BrowserView::navigationCompleted);
    ASSERT_TRUE(completed.wait(20000));
    EXPECT_EQ(completed[0][0].toUrl().toString(), server().url(QStringLiteral("/zadadirud/help/mainhelp.asp")));
    EXPECT_TRUE(completed[0][1].toBool());
    EXPECT_GT(page->browser()->width(), 0);
}

} // namespace
