// The upload queue window as the main program uses it: its child windows and controls, the
// lists loaded at start with the unfinished-uploads dialog, new orders, the small view, the
// exit answer, the order information, and a whole order against devshop.
#include "cupfilewnd.h"

#include "corderinfodlg.h"
#include "cunuporderdlg.h"
#include "cupfiledlg.h"
#include "cupprogressdlg.h"
#include "detachedjobs.h"
#include "devshoptest.h"
#include "onmodal.h"
#include "programsettings.h"
#include "scripteduser.h"
#include "tempdatadir.h"
#include "uploadqueue.h"

#include "../queue/tests/queuetest.h"

#include <QDirIterator>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// The queue holds still: no tick comes while the test looks.
QueueDelays stillDelays()
{
    QueueDelays d = fastDelays();
    d.firstTickMs = 3600000;
    return d;
}

QStringList rowTexts(const QTableView *view, int row)
{
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        out.append(view->model()->index(row, c).data().toString());
    return out;
}

QStringList headers(const QTableView *view)
{
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        out.append(view->model()->headerData(c, Qt::Horizontal).toString());
    return out;
}

void doubleClickRow(QTableView *view, int row)
{
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid());
    // As a mouse does it: the first click, then the second one as a double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

QList<std::pair<const char *, QString>> package(const QString &run, int status, const QString &time)
{
    return {{"runnumber", run},
            {"status", QString::number(status)},
            {"bvalue", "1"},
            {"orderclass", "1"},
            {"usercode", "tester"},
            {"orderTime", time},
            {"srcfile", "/pkg/" + run + ".zip"},
            {"filename", run + ".zip"},
            {"ordercount", "12.5"},
            {"memo", "P01:10寸单页相册:1|"}};
}

class QueueWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        dir = DataDir(data.data());
        today = DataDir::todayFolder();
        yesterday = DataDir::dateFolderFromDate(QDate::currentDate().addDays(-1));
    }
    // Two waiting orders (yesterday's, today's), one uploaded, one with status 3.
    void fourOrders()
    {
        writeEntry(dir, yesterday, 1, package("10000000000001", 1, "2024-03-14 09:00:00"));
        writeEntry(dir, yesterday, 2, package("10000000000002", 3, "2024-03-14 09:30:00"));
        Profile::writeInt(dir.orderIndexPath(yesterday), "idcount", "idmax", 3);
        writeEntry(dir, today, 1, package("10000000000003", 2, "2024-03-15 08:00:00"));
        writeEntry(dir, today, 2, package("10000000000004", 1, "2024-03-15 10:00:00"));
        Profile::writeInt(dir.orderIndexPath(today), "idcount", "idmax", 3);
    }

    TempDataDir data;
    DataDir dir;
    QString today, yesterday;
    ScopedUser user;
    QWidget host;
};

TEST_F(QueueWindowTest, InitMakesTheOpenViewWithTheQueueDialogAndItsControls)
{
    CUpFileWnd wnd(stillDelays());
    EXPECT_EQ(wnd.titleText(), QStringLiteral("上传空闲"));
    EXPECT_EQ(wnd.statusText(), QStringLiteral("上传空闲"));
    EXPECT_FALSE(wnd.isSmallView());
    EXPECT_TRUE(wnd.initimage());
    EXPECT_EQ(wnd.GetUULOMCount(), 0.f);
    host.resize(400, 553);
    host.show();
    ASSERT_TRUE(wnd.init(&host, 108));
    EXPECT_EQ(wnd.parentWidget(), &host);
    EXPECT_EQ(wnd.objectName(), "108");
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.geometry(), QRect(0, 0, 400, 540));

    CUpFileDlg *dlg = wnd.queueDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->parentWidget(), &wnd);
    EXPECT_EQ(dlg->objectName(), "1000");
    EXPECT_EQ(dlg->geometry(), QRect(0, 30, 400, 510));
    EXPECT_TRUE(dlg->isVisible());

    const struct
    {
        const char *name;
        const char *text;
        bool visible;
    } buttons[] = {{"btn1000", "删   除", true},
                   {"btn1001", "停止上传", true},
                   {"btn1005", "查看文件上传进度", false},
                   {"btn1006", "查看成功上传订单", false}};
    for (const auto &b : buttons) {
        auto *w = dlg->findChild<QPushButton *>(b.name);
        ASSERT_NE(w, nullptr) << b.name;
        EXPECT_EQ(w->text(), QString::fromUtf8(b.text)) << b.name;
        EXPECT_EQ(w->isVisible(), b.visible) << b.name;
        EXPECT_FALSE(w->autoDefault()) << b.name;
    }
    const QList<QLabel *> labels = dlg->findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels[0]->text(), QStringLiteral("未上传订单如下:"));
    EXPECT_FALSE(dlg->findChild<QProgressBar *>("progress1004")->isVisible());

    auto *pending = dlg->findChild<QTableView *>("list1003");
    auto *finished = dlg->findChild<QTableView *>("list1007");
    ASSERT_TRUE(pending && finished);
    EXPECT_EQ(headers(pending), QStringList({"订单号", "处理状态", "提交时间"}));
    EXPECT_EQ(headers(finished), QStringList({"订单号", "处理状态", "完成时间"}));
    for (QTableView *v : {pending, finished}) {
        EXPECT_EQ(v->columnWidth(0), 120);
        EXPECT_EQ(v->columnWidth(1), 100);
        EXPECT_EQ(v->columnWidth(2), 160);
        EXPECT_TRUE(v->showGrid());
        EXPECT_EQ(v->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(v->selectionMode(), QAbstractItemView::SingleSelection);
    }
    EXPECT_LE(pending->geometry().bottom(), 200);
    EXPECT_GE(finished->geometry().top(), 280);

    CUpProgressDlg *panel = dlg->progressPanel();
    EXPECT_EQ(panel->objectName(), "1003");
    EXPECT_EQ(panel->geometry(), QRect(0, 200, 395, 80));
    EXPECT_EQ(panel->findChild<QLineEdit *>("edit1016")->maxLength(), 100);
    EXPECT_EQ(panel->findChild<QLineEdit *>("edit1017")->maxLength(), 50);
    EXPECT_EQ(panel->findChild<QProgressBar *>("progress1012")->maximum(), 100);
    for (const char *hidden : {"edit1013", "edit1014", "edit1018"})
        EXPECT_FALSE(panel->findChild<QLineEdit *>(hidden)->isVisible()) << hidden;
    EXPECT_FALSE(panel->findChild<QProgressBar *>("progress1015")->isVisible());
    EXPECT_EQ(panel->amountText(), QStringLiteral("目前没有数据在上传"));
    EXPECT_EQ(panel->speedText(), QStringLiteral("上传空闲"));
    EXPECT_TRUE(wnd.CanToCancel());
}

// Waiting orders bring the unfinished-uploads dialog; only its two buttons close it, and
// "继续上传" keeps every order. The lists show the last days' orders.
TEST_F(QueueWindowTest, WaitingOrdersAreShownAtStartAndContinueKeepsThem)
{
    fourOrders();
    const QByteArray before = readFile(dir.orderIndexPath(yesterday)) + readFile(dir.orderIndexPath(today));
    CUpFileWnd wnd(stillDelays());
    wnd.init(&host, 108);
    QString caption, label;
    QStringList rows;
    bool stayedOnEscape = false, stayedOnClose = false;
    OnModal<CUnUpOrderDlg> dialog([&](CUnUpOrderDlg *dlg) {
        caption = dlg->windowTitle();
        label = dlg->findChild<QLabel *>()->text();
        for (int i = 0; i < dlg->list()->topLevelItemCount(); ++i)
            rows.append(dlg->list()->topLevelItem(i)->text(0) + ' ' + dlg->list()->topLevelItem(i)->text(1));
        QTest::keyClick(dlg, Qt::Key_Escape);
        stayedOnEscape = dlg->isVisible();
        dlg->close();
        stayedOnClose = dlg->isVisible();
        QTest::mouseClick(dlg->findChild<QPushButton *>("1"), Qt::LeftButton);
    });
    wnd.SetWorkPath(data.data());
    EXPECT_EQ(dialog.seen(), 1);
    EXPECT_EQ(caption, QStringLiteral("发现没有成功上传的定单"));
    EXPECT_EQ(label, QStringLiteral("特别提示!!!"));
    EXPECT_EQ(rows, QStringList({"10000000000001 2024-03-14 09:00:00", "10000000000004 2024-03-15 10:00:00"}));
    EXPECT_TRUE(stayedOnEscape);
    EXPECT_TRUE(stayedOnClose);
    EXPECT_TRUE(user.prompter.asked.isEmpty());

    EXPECT_EQ(wnd.dataPath(), data.data());
    const CUpFileDlg *dlg = wnd.queueDialog();
    ASSERT_EQ(dlg->pendingView()->model()->rowCount(), 2);
    EXPECT_EQ(rowTexts(dlg->pendingView(), 0), QStringList({"10000000000001", "等待处理", "2024-03-14 09:00:00"}));
    EXPECT_EQ(rowTexts(dlg->pendingView(), 1), QStringList({"10000000000004", "等待处理", "2024-03-15 10:00:00"}));
    ASSERT_EQ(dlg->finishedView()->model()->rowCount(), 1);
    EXPECT_EQ(rowTexts(dlg->finishedView(), 0), QStringList({"10000000000003", "上传成功", "2024-03-15 08:00:00"}));
    EXPECT_FALSE(wnd.CanToCancel());
    EXPECT_EQ(readFile(dir.orderIndexPath(yesterday)) + readFile(dir.orderIndexPath(today)), before);
}

// "放弃上传" asks first: No leaves the dialog open, Yes gives up every listed order.
TEST_F(QueueWindowTest, AbandonAsksAndYesGivesUpEveryListedOrder)
{
    fourOrders();
    CUpFileWnd wnd(stillDelays());
    wnd.init(&host, 108);
    bool openAfterNo = false;
    user.prompter.queue(Prompter::No);
    user.prompter.queue(Prompter::Yes);
    OnModal<CUnUpOrderDlg> dialog([&](CUnUpOrderDlg *dlg) {
        QPushButton *abandon = dlg->findChild<QPushButton *>("btn1010");
        ASSERT_EQ(abandon->text(), QStringLiteral("放弃上传"));
        QTest::mouseClick(abandon, Qt::LeftButton);
        openAfterNo = dlg->isVisible();
        QTest::mouseClick(abandon, Qt::LeftButton);
    });
    wnd.SetWorkPath(data.data());
    EXPECT_TRUE(openAfterNo);
    ASSERT_EQ(user.prompter.asked.size(), 2);
    for (const auto &a : user.prompter.asked) {
        EXPECT_EQ(a.caption, QStringLiteral("特别提示!:"));
        EXPECT_EQ(a.text, QStringLiteral("确认要'放弃'没有上传的订单吗(放弃将不会扣款)?"));
        EXPECT_EQ(a.buttons, Prompter::YesNo);
        EXPECT_EQ(a.defaultAnswer, Prompter::No);
    }
    const std::pair<QString, int> abandoned[] = {{yesterday, 1}, {today, 2}};
    for (const auto &[folder, id] : abandoned) {
        EXPECT_EQ(entryKey(dir, folder, id, "bvalue"), "0");
        EXPECT_EQ(entryKey(dir, folder, id, "status"), "0");
    }
    EXPECT_EQ(entryKey(dir, yesterday, 2, "status"), "3");
    EXPECT_EQ(entryKey(dir, today, 1, "status"), "2");
    EXPECT_EQ(entryKey(dir, today, 1, "bvalue"), "1");
    EXPECT_EQ(wnd.queueDialog()->pendingView()->model()->rowCount(), 0);
    EXPECT_EQ(wnd.queueDialog()->finishedView()->model()->rowCount(), 1);
    EXPECT_TRUE(wnd.CanToCancel());

    // The next start finds nothing waiting: no dialog.
    CUpFileWnd again(stillDelays());
    again.init(&host, 108);
    OnModal<CUnUpOrderDlg> none([](CUnUpOrderDlg *dlg) { dlg->done(CUnUpOrderDlg::Continued); });
    again.SetWorkPath(data.data());
    EXPECT_EQ(none.seen(), 0);
    EXPECT_TRUE(again.CanToCancel());
}

// A prompter that shows no windows keeps the waiting orders, as the dialog's first button does.
TEST_F(QueueWindowTest, WithoutWindowsTheWaitingOrdersAreKept)
{
    fourOrders();
    setPrompter(nullptr); // the default: answers for no one
    CUpFileWnd wnd(stillDelays());
    wnd.init(&host, 108);
    wnd.SetWorkPath(data.data());
    EXPECT_EQ(wnd.queueDialog()->pendingView()->model()->rowCount(), 2);
    EXPECT_EQ(entryKey(dir, yesterday, 1, "bvalue"), "1");
    setPrompter(&user.prompter);
}

TEST_F(QueueWindowTest, ANewOrderIsAppendedAsWaitingToUpload)
{
    CUpFileWnd wnd(stillDelays());
    wnd.init(&host, 108);
    wnd.SetWorkPath(data.data());
    const auto reg = registerPackage(dir, "20240315000042", "/pkg/a.zip");
    ASSERT_TRUE(reg.isValid());
    wnd.InsertNewOrder(reg.entry, reg.dateFolder);
    wnd.InsertNewOrder(reg.entry + 1, reg.dateFolder); // no such entry: no row
    const QTableView *pending = wnd.queueDialog()->pendingView();
    ASSERT_EQ(pending->model()->rowCount(), 1);
    EXPECT_EQ(rowTexts(pending, 0), QStringList({"20240315000042", "等待上传", "2024-03-15 10:11:12"}));
    EXPECT_FALSE(wnd.CanToCancel());
}

// Small, the window is the tab: its picture and the status line in the title colour; open, the
// title bar over the queue dialog.
TEST_F(QueueWindowTest, SmallViewIsTheTabWithTheStatusLine)
{
    CUpFileWnd wnd(stillDelays());
    host.resize(400, 553);
    host.show();
    wnd.init(&host, 108);
    wnd.SetUpWndStatus(1);
    EXPECT_TRUE(wnd.isSmallView());
    EXPECT_FALSE(wnd.queueDialog()->isVisible());
    const QImage tab = wnd.grab(QRect(0, 0, 88, 57)).toImage();
    int titleColoured = 0;
    for (int y = 0; y < tab.height(); ++y)
        for (int x = 0; x < tab.width(); ++x) {
            const QColor c = tab.pixelColor(x, y);
            if (qAbs(c.red() - 138) < 30 && qAbs(c.green() - 15) < 30 && qAbs(c.blue() - 246) < 30)
                ++titleColoured;
        }
    EXPECT_GT(titleColoured, 40); // the text, besides the tab's thin border

    // The tab shows the title drawn, not the status line until it is taken.
    QImage blank(88, 57, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    {
        QPainter p(&blank);
        wnd.DrawTitleText(p);
    }
    int drawn = 0;
    for (int y = 0; y < 57; ++y)
        for (int x = 0; x < 88; ++x)
            drawn += blank.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(drawn, 40);

    wnd.SetUpWndStatus(0);
    EXPECT_FALSE(wnd.isSmallView());
    EXPECT_TRUE(wnd.queueDialog()->isVisible());
    const QImage open = wnd.grab(QRect(0, 0, 400, 30)).toImage();
    EXPECT_NE(open.pixelColor(200, 15), QColor(Qt::white)); // the title bar
}

TEST_F(QueueWindowTest, DoubleClickShowsTheOrderAsTheIndexHoldsItNow)
{
    fourOrders();
    CUpFileWnd wnd(stillDelays());
    wnd.init(&host, 108);
    host.resize(400, 553);
    host.show();
    OnModal<CUnUpOrderDlg> keep([](CUnUpOrderDlg *dlg) { dlg->done(CUnUpOrderDlg::Continued); });
    wnd.SetWorkPath(data.data());
    writeEntry(dir, today, 2, {{"ordercount", "30"}, {"memo", "P02:8寸对开相册:2|"}});

    RecordingDesktop desktop;
    QStringList shown;
    {
        OnModal<COrderInfoDlg> info([&](COrderInfoDlg *dlg) {
            shown = {dlg->windowTitle(), dlg->findChild<QLineEdit *>("edit1009")->text(),
                     dlg->findChild<QLineEdit *>("edit1010")->text(), dlg->findChild<QLineEdit *>("edit1011")->text(),
                     dlg->findChild<QPlainTextEdit *>("edit1012")->toPlainText()};
            QTest::mouseClick(dlg->findChild<QPushButton *>("btn1008"), Qt::LeftButton);
        });
        doubleClickRow(wnd.queueDialog()->pendingView(), 1);
        EXPECT_EQ(info.seen(), 1);
    }
    EXPECT_EQ(shown,
              QStringList({"订单信息", "/pkg/10000000000004.zip", "10000000000004", "30.00", "P02:8寸对开相册:2|"}));
    EXPECT_EQ(desktop.opened,
              QStringList{QUrl::fromLocalFile(data.path("orderpath/" + today + "/10000000000004/")).toString()});

    // The uploaded list too; "确定" closes.
    OnModal<COrderInfoDlg> info([&](COrderInfoDlg *dlg) {
        shown = {dlg->findChild<QLineEdit *>("edit1010")->text(), dlg->findChild<QLineEdit *>("edit1011")->text()};
        QTest::mouseClick(dlg->findChild<QPushButton *>("1"), Qt::LeftButton);
    });
    doubleClickRow(wnd.queueDialog()->finishedView(), 0);
    EXPECT_EQ(info.seen(), 1);
    EXPECT_EQ(shown, QStringList({"10000000000003", "12.50"}));
    EXPECT_EQ(desktop.opened.size(), 1);
}

TEST_F(QueueWindowTest, StopButtonStopsTheQueueAndStartsItAgain)
{
    CUpFileWnd wnd(stillDelays());
    wnd.init(&host, 108);
    QPushButton *stop = wnd.queueDialog()->stopButton();
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(stop->text(), QStringLiteral("开始上传"));
    EXPECT_FALSE(wnd.queueDialog()->queue()->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(stop->text(), QStringLiteral("停止上传"));
    EXPECT_TRUE(wnd.queueDialog()->queue()->isEnabled());
}

class QueueWindowShopTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        ASSERT_TRUE(data.isValid() && packages.isValid());
        ASSERT_TRUE(s_shop->clearLog());
        dir = DataDir(data.data());
        settings.web = s_shop->host();
        settings.httpport = s_shop->httpPort();
    }
    TempDataDir data;
    QTemporaryDir packages;
    DataDir dir;
    ProgramSettings settings;
    ScopedUser user;
    QWidget host;
};

// Quitting would lose the order while it waits and while it is sent; after its confirmation
// the list is empty, the queue is back at its first row and the tab reads idle.
TEST_F(QueueWindowShopTest, CanToCancelOnlyWhenNothingWaitsAndTheTileIdlesAfterTheLastOrder)
{
    CUpFileWnd wnd(fastDelays());
    wnd.SetSettings(settings);
    wnd.init(&host, 108);
    wnd.SetWorkPath(data.data());
    wnd.SetUpWndStatus(1);
    EXPECT_TRUE(wnd.CanToCancel());
    // Registered after the start, as the package login does.
    const ShopOrder o = shopPackageOrder(*s_shop);
    const auto reg =
        registerPackage(dir, o.runNumber, makePackage(packages.path(), "p.zip", 300000), "tester", o.amount);
    wnd.InsertNewOrder(reg.entry, reg.dateFolder);
    EXPECT_FALSE(wnd.CanToCancel());

    UploadQueue *queue = wnd.queueDialog()->queue();
    const QTableView *pending = wnd.queueDialog()->pendingView();
    bool cancelWhileSending = true;
    QStringList amounts, titles;
    QObject::connect(queue, &UploadQueue::progressChanged, [&] {
        if (queue->isWorking())
            cancelWhileSending = cancelWhileSending && wnd.CanToCancel();
        amounts.append(wnd.queueDialog()->progressPanel()->amountText());
    });
    QObject::connect(queue, &UploadQueue::statusTextChanged, [&] {
        wnd.UpdateText();
        titles.append(wnd.titleText());
    });
    ASSERT_TRUE(waitFor([&] { return pending->model()->index(0, 1).data().toString() == "上传中......"; }, 10000));
    EXPECT_FALSE(wnd.CanToCancel());
    ASSERT_TRUE(waitFor([&] { return wnd.CanToCancel(); }, 30000));
    EXPECT_FALSE(cancelWhileSending);
    EXPECT_EQ(queue->currentIndex(), 0);
    EXPECT_EQ(pending->model()->rowCount(), 0);
    ASSERT_EQ(wnd.queueDialog()->finishedView()->model()->rowCount(), 1);
    EXPECT_EQ(rowTexts(wnd.queueDialog()->finishedView(), 0),
              QStringList({o.runNumber, "上传成功", "2024-03-15 10:11:12"}));
    wnd.UpdateText();
    EXPECT_EQ(wnd.titleText(), QStringLiteral("上传空闲"));
    EXPECT_TRUE(titles.contains(QStringLiteral("上传..100%")));
    EXPECT_TRUE(amounts.contains(QStringLiteral("完成:300.000KB/300.000KB")));
    EXPECT_EQ(wnd.queueDialog()->progressPanel()->amountText(), QStringLiteral("目前没有数据在上传"));
    EXPECT_EQ(wnd.queueDialog()->progressPanel()->speedText(), QStringLiteral("上传空闲"));
    EXPECT_EQ(wnd.queueDialog()->progressPanel()->position(), 0);
    EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), "2");
}

// The window closed in the middle of an order. While the package is on its way the order's
// index is left alone and the order waits at the next start; once its confirmation has left, the
// shop's answer is recorded even though the queue is gone. Either way the shop and our index
// agree: the customer is not asked again for an order the shop has charged.
TEST_F(QueueWindowShopTest, DestroyedWhileSendingTheOrderStillWaits)
{
    struct Case
    {
        const char *name;
        // The switches that hold the order where the window is destroyed.
        QList<std::pair<const char *, const char *>> hold;
        const char *path;
        const char *status; // in our index, once the shop is done with the order
        bool paid;          // on the shop's side
    };
    const QList<Case> cases = {
        // The server reads nothing more of the package for a while: it is never whole.
        {"sending", {{"ftp_stall_after", "100000"}, {"ftp_stall_ms", "3000"}}, "", "1", false},
        // The shop charges the order, then holds its answer.
        {"confirming", {{"reply_delay_ms", "3000"}}, OrderConfirmation::kConfirmPath, "2", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case with a data directory of its own: the other's order would wait in it.
        const TempDataDir caseData;
        ASSERT_TRUE(caseData.isValid());
        const DataDir dir(caseData.data());
        ASSERT_TRUE(s_shop->clearFaults() && s_shop->clearLog());
        for (const auto &[name, value] : c.hold)
            ASSERT_TRUE(s_shop->setFault(name, value, c.path));
        const ShopOrder o = shopPackageOrder(*s_shop);
        OrderRegistration::Registered reg;
        const auto paid = [&] {
            for (const QJsonValue &v : QJsonDocument::fromJson(s_shop->get("/__devshop/orders").body).array())
                if (v.toObject().value("runno").toString() == o.runNumber)
                    return v.toObject().value("paid").toBool();
            return false;
        };
        // The server writes the case's package: it has taken the data connection. A transfer
        // stopped before that leaves only a command waiting for a connection, which the server
        // drops without logging the file.
        const auto serverHolds = [&] {
            QDirIterator it(s_shop->ftpRoot(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f(it.next());
                if (f.filePath().contains(o.runNumber) && f.size() > 0)
                    return true;
            }
            return false;
        };
        // The one package of the case, as the server ends it.
        const auto transferEnded = [&] {
            return !ftpLog(*s_shop).filter(QRegularExpression("^(received|incomplete) ")).isEmpty();
        };
        {
            CUpFileWnd wnd(fastDelays());
            wnd.SetSettings(settings);
            wnd.init(&host, 108);
            wnd.SetWorkPath(caseData.data());
            // Registered after the start, as the package login does.
            reg = registerPackage(dir, o.runNumber, makePackage(packages.path(), "p.zip", 1000000), "tester", o.amount);
            wnd.InsertNewOrder(reg.entry, reg.dateFolder);
            if (c.paid)
                ASSERT_TRUE(waitFor([&] { return confirmations(*s_shop).contains(o.runNumber) && paid(); }, 30000));
            else // the package on its way: the server has its STOR and holds it there
                ASSERT_TRUE(waitFor(
                    [&] {
                        return wnd.statusText().startsWith(QStringLiteral("上传..")) &&
                               !ftpLog(*s_shop).filter(QRegularExpression("^STOR ")).isEmpty() && serverHolds();
                    },
                    10000));
            // The shop has not answered yet: nothing is recorded so far.
            ASSERT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), "1");
        }
        if (c.paid) {
            // The held answer comes after the window has gone.
            EXPECT_TRUE(waitFor([&] { return entryKey(dir, reg.dateFolder, reg.entry, "status") == "2"; }, 30000));
        } else {
            // The server ends the aborted transfer once it reads again; the package is not whole.
            ASSERT_TRUE(waitFor(transferEnded, 30000)) << ftpLog(*s_shop).join(", ").toStdString();
        }
        // No job of the window is left that could still change either side.
        ASSERT_TRUE(DetachedJobs::waitForAll(30000));
        EXPECT_EQ(confirmations(*s_shop).isEmpty(), !c.paid);
        EXPECT_EQ(entryKey(dir, reg.dateFolder, reg.entry, "status"), QString::fromLatin1(c.status));
        EXPECT_EQ(paid(), c.paid);
        EXPECT_TRUE(user.prompter.asked.isEmpty());
    }
}

} // namespace
