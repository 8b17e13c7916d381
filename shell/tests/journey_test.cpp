// The customer's whole journey through the real Atrium main window against devshop, in one run:
// an album with a gradient background and a calendar designed in one order, prints as an order of
// their own, kept on leaving; a package upload under way when the customer closes the window
// while editing (the exit question, Yes); a new start, where the waiting package is given up
// after a long think and nothing of it reaches the shop; the orders continued (the gradient and
// the prints come back) and sent, the prints through a slow login clicked three times; and the
// shop's copies of every order file checked against what was designed. With LV_JOURNEY_SHOTS
// naming a folder, the screen is saved there at every step.
#include "browserview.h"
#include "cframemainwnd.h"
#include "cmainframe.h"
#include "cprintdeskmain.h"
#include "cproductpagedlg.h"
#include "cupfilehostdlg.h"
#include "cupfilewnd.h"
#include "datadir.h"
#include "devshoptest.h"
#include "installedprogram.h"
#include "onmodal.h"
#include "orderflow.h"
#include "orderindex.h"
#include "orderinfofile.h"
#include "orderjourney.h"
#include "orderlogindlg.h"
#include "orderregistration.h"
#include "printphotolistfile.h"
#include "profile.h"
#include "scripteduser.h"
#include "scriptwait.h"
#include "setupsettings.h"
#include "testfiles.h"
#include "testphotos.h"
#include "uiwait.h"
#include "unfinishedorderdlg.h"
#include "uploadlistfile.h"
#include "uploadshop.h"
#include "windowids.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace orderjourney;
using uiwait::waitFor;

// The main window with its package queue within reach, as the upload host's tests have it.
class JourneyFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    using CMainFrame::queuePackageOrder;
    using CMainFrame::uploadsFinished;
};

class Journey : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(s_shop->reset());
        ASSERT_TRUE(tmp.isValid());
        installProgram(tmp.path(), s_shop->httpPort(), &programDir, &dataDir, "reservedday=60\r\n");
        QCursor::setPos(5, 5);
        for (int i = 0; i < 3; ++i)
            photos << writePhoto(tmp.path() + QStringLiteral("/photos/p%1.jpg").arg(i), 3000, 2250, quint32(i + 1));
    }

    // The screen (under X11) or the main window, saved as LV_JOURNEY_SHOTS/<n>_<name>.png.
    void shoot(QWidget *w, const char *name)
    {
        const QString dir = qEnvironmentVariable("LV_JOURNEY_SHOTS");
        if (dir.isEmpty() || !w)
            return;
        QDir().mkpath(dir);
        QApplication::processEvents();
        const QString file =
            dir + QStringLiteral("/%1_%2.png").arg(++shots, 2, 10, QChar('0')).arg(QLatin1String(name));
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        else
            w->window()->grab().save(file);
    }

    QString todayRun(int n) const
    {
        return QDate::currentDate().toString("yyyyMMdd") + QString("%1").arg(n, 6, 10, QChar('0'));
    }

    QTemporaryDir tmp;
    QString programDir, dataDir;
    QStringList photos;
    ScopedUser user;
    int shots = 0;
};

TEST_F(Journey, DesignLeaveRestartContinueAndOrderEverything)
{
    ASSERT_TRUE(s_shop->clearLog());
    const QString designedRun = todayRun(331);
    const QString date = DataDir::dateFolderFromRunNumber(designedRun);
    QString printRun;
    QList<PrintPhotoEntry> designedPrints;
    QString gradientCopy; // the gradient's file in the album order
    QImage pageWithGradient;
    QPoint gradientSpot;
    OrderRegistration::Registered package;

    // The editor's steps through the frame's messages and dialogs, as the customer drives them.
    CFrameMainWnd *frame = nullptr;
    auto fillPages = [&](int pages) {
        int placed = 0;
        for (int n = 1; n <= pages; ++n) {
            placed += frame->DropPhotos(photos);
            frame->handleMessage(MSG_NEXT_PAGE);
        }
        frame->handleMessage(MSG_FIRST_PAGE);
        EXPECT_GE(placed, pages);
    };
    auto copies = [&](int n) {
        OnModal<QDialog> type("CMemoQuantityDlg", [n](QDialog *dlg) {
            dlg->findChild<QLineEdit *>("edit6045")->setText(QString::number(n));
            dlg->findChild<QPushButton *>("1")->click();
        });
        frame->handleMessage(MSG_QUANTITY);
        ASSERT_EQ(type.seen(), 1);
    };
    auto pick = [&](const char *id) {
        OnModal<QDialog> dialog("CAddProductDlg", [id](QDialog *dlg) {
            auto *browser = dlg->findChild<BrowserView *>("6031");
            ASSERT_TRUE(scriptwait::until(browser->page(), scriptwait::holds(QLatin1String(id))));
            browser->page()->runJavaScript(
                QStringLiteral("document.getElementById('%1').click();").arg(QLatin1String(id)));
        });
        frame->handleMessage(MSG_ADD_PRODUCT);
        ASSERT_EQ(dialog.seen(), 1);
    };
    auto continueRun = [&](const QString &run) {
        OnModal<CUnfinishedOrderDlg> choose(chooseRun(run));
        frame->ShowHOList();
        ASSERT_EQ(choose.seen(), 1);
        ASSERT_EQ(frame->runNumber(), run);
    };
    auto printDesk = [&] { return frame->findChild<CPrintDeskMain *>(); };
    // The page shown in the editor (the album's page), as drawn.
    auto shownPage = [&] {
        for (QWidget *w : frame->findChildren<QWidget *>("workeditwnd"))
            if (w->isVisible())
                return w;
        return static_cast<QWidget *>(nullptr);
    };

    // --- The first start: design, keep and leave, then close while editing. ---
    {
        JourneyFrame first(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
        bool closed = false;
        QObject::connect(&first, &CMainFrame::closed, [&] { closed = true; });
        first.startUp(); // which makes the window and shows it
        ASSERT_TRUE(waitFor([&] { return first.startupFinished(); }, 30000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        frame = first.frame();
        shoot(&first, "home");

        // The calendar (3 copies) and the album (4 copies), one order.
        ASSERT_TRUE(frame->OpenAnProduct("P03", designedRun, 12, 8, "T3001", QStringLiteral("12寸台历"), "4",
                                         "calendar", QString()));
        ASSERT_TRUE(waitFor([&] { return !first.productPage()->isVisible(); }, 5000));
        fillPages(13);
        copies(3);
        shoot(&first, "calendar");
        pick("prod-P01");
        ASSERT_EQ(frame->runNumber(), designedRun);
        ASSERT_EQ(frame->basketSize(), 2);
        fillPages(4);
        copies(4);

        // A gradient from the shop dragged onto the album's third page; the page holds photos in
        // its template frames, so the customer is asked whether to hide them, and says Yes.
        frame->handleMessage(MSG_NEXT_PAGE);
        frame->handleMessage(MSG_NEXT_PAGE);
        QWidget *tabs = frame->findChild<QWidget *>("1005");
        ASSERT_NE(tabs, nullptr);
        QWidget *backColors = frame->findChild<QWidget *>("backColorPage");
        QWidget *gradients = frame->findChild<QWidget *>("gradientList");
        ASSERT_TRUE(backColors && gradients);
        QSignalSpy listed(backColors, SIGNAL(gradientsLoaded(int)));
        QSignalSpy thumbnails(gradients, SIGNAL(thumbnailReady(int)));
        QTest::mouseClick(tabs->findChild<QWidget *>("1417"), Qt::LeftButton);
        ASSERT_TRUE(listed.wait(20000));
        ASSERT_GE(listed.first().first().toInt(), 2);
        ASSERT_TRUE(waitFor(
            [&] {
                for (const QList<QVariant> &t : thumbnails)
                    if (t.first().toInt() == 1)
                        return true;
                return false;
            },
            10000));
        shoot(&first, "gradients");
        QWidget *page = shownPage();
        ASSERT_NE(page, nullptr);
        const QImage before = page->grab().toImage();
        // The second gradient's cell (cells of 60 x 60 at a pitch of 64, 8 from the left).
        const QPoint from(8 + 64 + 30, 30);
        // A free spot of the page, between its frames.
        const QPoint spot(page->width() / 2, page->height() * 2 / 3);
        gradientSpot = spot;
        const QPoint to = gradients->mapFromGlobal(page->mapToGlobal(spot));
        user.prompter.queue(Prompter::Yes);
        QTest::mousePress(gradients, Qt::LeftButton, {}, from);
        QTest::mouseMove(gradients, from + QPoint(8, -8));
        QTest::mouseMove(gradients, to);
        QTest::mouseRelease(gradients, Qt::LeftButton, {}, to);
        shoot(&first, "gradient_dropped");
        ASSERT_TRUE(waitFor([&] { return page->grab().toImage() != before; }, 5000))
            << user.prompter.texts().join('|').toStdString() << " page " << page->geometry().x() << ','
            << page->geometry().y() << ' ' << page->width() << 'x' << page->height() << " list "
            << gradients->mapToGlobal(QPoint()).x() << ',' << gradients->mapToGlobal(QPoint()).y() << " to " << to.x()
            << ',' << to.y();
        EXPECT_EQ(user.prompter.texts(), QStringList{QStringLiteral("提示!: 更换底版会隐藏模板中的照片框,要继续吗?")});
        user.prompter.asked.clear();
        pageWithGradient = page->grab().toImage();
        EXPECT_NE(pageWithGradient.pixelColor(spot), QColor(Qt::white));
        shoot(&first, "album_with_gradient");

        // Prints chosen from the album start an order of their own; the customer is told.
        pick("prod-PR01");
        EXPECT_EQ(user.prompter.texts(), QStringList({QStringLiteral("提示!: ") + OrderFlow::separateOrderText()}));
        ASSERT_TRUE(frame->isPrintProduct());
        printRun = frame->runNumber();
        ASSERT_NE(printRun, designedRun);
        CPrintDeskMain *desk = printDesk();
        ASSERT_NE(desk, nullptr);
        ASSERT_TRUE(waitFor([&] { return desk->HasCatalogue(); }, 20000));
        // Three photos, 6寸 (the catalogue's third size), three of each.
        user.pickers.queueFiles(photos);
        {
            NamedModals dialogs(
                {{QStringLiteral("sizechooser"),
                  [](QDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2 + 46, 2 + 2 * 66 + 33)); }},
                 {QStringLiteral("1000"), [](QDialog *d) {
                      d->findChild<QLineEdit *>(QStringLiteral("1000"))->setText("3");
                      buttonNamed(d, QStringLiteral("确定"))->click();
                  }}});
            desk->findChild<QPushButton *>("1714")->click();
            ASSERT_TRUE(dialogs.seen.contains(QStringLiteral("1000"))) << dialogs.seen.join(u',').toStdString();
        }
        ASSERT_EQ(desk->GetPtListStr(), QStringLiteral("A6PR01:9:0|"));
        designedPrints = *desk->GetPhotoArrayHandle();
        ASSERT_EQ(designedPrints.size(), 3);
        // The photos go up before the order is left.
        const QString uploads = UploadListFile::path(frame->orderDatePath(), printRun);
        ASSERT_TRUE(waitFor(
            [&] {
                PhotoList list;
                UploadListFile::read(uploads, list);
                if (list.size() != 3)
                    return false;
                for (const auto &r : list)
                    if (r->status != CPhotoRecord::Uploaded)
                        return false;
                return true;
            },
            30000));
        shoot(&first, "prints");

        // Kept on leaving, as an album is.
        user.prompter.queueLeave(LeaveChoice::Keep);
        frame->handleMessage(UM_GO_HOME);
        EXPECT_EQ(user.prompter.leaveAsked, 1);
        ASSERT_TRUE(first.productPage()->isVisible());
        EXPECT_TRUE(desk->GetPhotoArrayHandle()->isEmpty());
        shoot(&first, "home_after_keep");

        // The album order continued: the customer edits it again.
        continueRun(designedRun);
        ASSERT_FALSE(first.productPage()->isVisible());

        // A package upload is under way (the transfer stalls half-way).
        ASSERT_TRUE(s_shop->setFault("ftp_stall_after", "20000"));
        ASSERT_TRUE(s_shop->setFault("ftp_stall_ms", "60000"));
        const QString src = tmp.filePath("package.zip");
        ASSERT_TRUE(writeFile(src, randomBytes(200000, 5)));
        package = OrderRegistration(DataDir(dataDir))
                      .registerPackageOrder({todayRun(4), QStringLiteral("P01:10寸单页相册:1|"), "12.50",
                                             "2027-01-03%2010:11:12", "tester", src});
        ASSERT_TRUE(package.isValid());
        first.queuePackageOrder(package.entry, package.dateFolder);
        CUpFileWnd *queue = first.uploadHost()->queue();
        ASSERT_TRUE(waitFor([&] { return queue->statusText().startsWith(QStringLiteral("上传..")); }, 30000))
            << queue->statusText().toStdString();
        shoot(&first, "editing_while_package_uploads");

        // The window system's close request while editing: the exit question; Yes leaves with
        // every window.
        const int askedBefore = user.prompter.asked.size();
        user.prompter.queue(Prompter::Yes);
        ASSERT_TRUE(first.windowHandle());
        first.windowHandle()->close();
        ASSERT_TRUE(waitFor([&] { return closed; }, 10000));
        ASSERT_EQ(user.prompter.asked.size(), askedBefore + 1) << user.prompter.texts().join('|').toStdString();
        EXPECT_EQ(user.prompter.asked.last().text,
                  QStringLiteral("目前有订单没有完成上传,\r\n退出系统将会停止上传,\r\n确认退出本系统吗?"));
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->objectName().toStdString();
        frame = nullptr;
    }

    // --- The second start: the waiting package is given up after a long think. ---
    ASSERT_TRUE(s_shop->clearFaults());
    user.prompter.asked.clear();
    JourneyFrame second(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
    GiveUpUploadsLate customer(*s_shop, user.prompter, 3 * GiveUpUploadsLate::kQueuePeriodMs, 2000,
                               [&](QWidget *modal) { shoot(modal, "restart_unfinished_uploads_question"); });
    // The unfinished orders come up at the end of the start: the prints are continued.
    OnModal<CUnfinishedOrderDlg> atStart([&](CUnfinishedOrderDlg *dlg) {
        shoot(dlg, "restart_unfinished_orders");
        chooseRun(printRun)(dlg);
    });
    second.startUp(); // which makes the window and shows it
    ASSERT_TRUE(waitFor([&] { return second.startupFinished(); }, 60000));
    frame = second.frame();
    EXPECT_TRUE(customer.sentBeforeAnswer().isEmpty()) << customer.sentBeforeAnswer().join(' ').toStdString();
    ASSERT_GE(user.prompter.asked.size(), 1) << user.prompter.texts().join('|').toStdString();
    EXPECT_EQ(user.prompter.asked[0].text, QStringLiteral("确认要'放弃'没有上传的订单吗(放弃将不会扣款)?"));
    ASSERT_EQ(atStart.seen(), 1);
    {
        Profile::forgetAll();
        OrderIndex index(DataDir(dataDir), package.dateFolder);
        EXPECT_EQ(index.number(package.entry, "bvalue", -1), 0);
        EXPECT_EQ(index.number(package.entry, "status", -1), 0);
    }

    // The prints come back as they were made.
    ASSERT_EQ(frame->runNumber(), printRun);
    ASSERT_TRUE(frame->isPrintProduct());
    CPrintDeskMain *desk = printDesk();
    ASSERT_TRUE(desk && desk->isVisible());
    // The customer sees the editor's top bar (its "下单") over the photo-print window.
    EXPECT_TRUE(frame->findChild<QWidget *>("1004")->isVisible());
    expectSamePrints(*desk->GetPhotoArrayHandle(), designedPrints);
    EXPECT_EQ(desk->GetPtListStr(), QStringLiteral("A6PR01:9:0|"));
    // The strip shows them once their thumbnails are made.
    const QWidget *strip = desk->findChild<QWidget *>(QStringLiteral("thumbstrip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    ASSERT_TRUE(waitFor([strip] { return strip->property("allLoaded").toBool(); }, 20000));
    shoot(&second, "prints_continued");

    // The prints ordered through a slow shop: the customer clicks "登录" three times.
    QStringList details;
    auto onSuccess = [&] {
        return std::make_unique<OnModal<QDialog>>("COrderSuccessDlg", [&](QDialog *dlg) {
            details << dlg->findChild<QPlainTextEdit *>("edit6037")->toPlainText();
            shoot(dlg, details.size() == 1 ? "prints_order_success" : "album_order_success");
            dlg->findChild<QPushButton *>("1")->click();
        });
    };
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("send_delay_ms"), QStringLiteral("3000"), QString(), 1));
    bool waited = false;
    OnModal<COrderLoginDlg> login([&](COrderLoginDlg *dlg) {
        loginThroughSlowShop(dlg, *s_shop, &waited, [&] { shoot(dlg, "slow_login_waiting"); });
    });
    {
        auto done = onSuccess();
        frame->handleMessage(MSG_ORDER);
        ASSERT_EQ(done->seen(), 1) << user.prompter.texts().join(u'\n').toStdString();
    }
    ASSERT_EQ(login.seen(), 1);
    EXPECT_TRUE(waited);

    // The album and calendar continued: the gradient is back on the album's page.
    continueRun(designedRun);
    ASSERT_FALSE(frame->isPrintProduct());
    frame->handleMessage(MSG_FIRST_PAGE);
    frame->handleMessage(MSG_NEXT_PAGE);
    frame->handleMessage(MSG_NEXT_PAGE);
    {
        QWidget *page = shownPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor(
            [&] {
                return page->grab().toImage().pixelColor(gradientSpot) == pageWithGradient.pixelColor(gradientSpot);
            },
            5000))
            << page->grab().toImage().pixelColor(gradientSpot).name().toStdString() << " "
            << pageWithGradient.pixelColor(gradientSpot).name().toStdString();
        const QStringList kept =
            QDir(frame->orderDatePath() + designedRun).entryList({QStringLiteral("bg13_*.gif")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        gradientCopy = kept.first();
        EXPECT_TRUE(frame->orderFileList().join(u'|').contains(gradientCopy))
            << frame->orderFileList().join(u' ').toStdString();
        shoot(&second, "album_continued_with_gradient");
    }
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("auto_login"), QStringLiteral("1")));
    {
        auto done = onSuccess();
        frame->handleMessage(MSG_ORDER);
        ASSERT_EQ(done->seen(), 1) << user.prompter.texts().join(u'\n').toStdString();
    }
    shoot(&second, "home_after_orders");

    // The shop: one order each, every product carried, nothing refused, the package never
    // confirmed (so never charged).
    const QJsonArray orders = QJsonDocument::fromJson(s_shop->get("/__devshop/orders").body).array();
    ASSERT_EQ(orders.size(), 2) << QJsonDocument(orders).toJson().toStdString();
    EXPECT_EQ(orders[0].toObject().value("runno").toString(), printRun);
    EXPECT_EQ(orders[0].toObject().value("ptlist").toString(), QStringLiteral("A6PR01:9:0|"));
    EXPECT_EQ(orders[0].toObject().value("editmode").toString(), QStringLiteral("1"));
    EXPECT_EQ(orders[1].toObject().value("runno").toString(), designedRun);
    EXPECT_EQ(orders[1].toObject().value("ptlist").toString(), QStringLiteral("P01:4:16|P03:3:39|"));
    EXPECT_EQ(orders[1].toObject().value("editmode").toString(), QStringLiteral("0"));
    EXPECT_TRUE(QJsonDocument::fromJson(s_shop->get("/__devshop/refused").body).array().isEmpty());
    for (const QJsonObject &e : s_shop->requestLog())
        EXPECT_FALSE(e.value("path").toString().startsWith("/zadadirud/webif/selffiletoorder.asp"));
    EXPECT_EQ(details,
              QStringList({QStringLiteral("(产品:照片冲印)(照片:3张)(数量:9)"),
                           QStringLiteral("(产品:12寸台历页数:13)(数量:3)\n(产品:10寸单页相册页数:4)(数量:4)")}));

    // The shop's copies of the order files are the editor's, field by field; the gradient
    // travelled with the album's order.
    expectShopCopiesOfOrders(*s_shop, DataDir(dataDir), date, printRun, designedRun, designedPrints);
    const QString album = DataDir(dataDir).orderFolder(date, designedRun);
    EXPECT_FALSE(readFile(album + gradientCopy).isEmpty());
    EXPECT_EQ(readFile(uploadshop::served(*s_shop, date + u'\\' + designedRun + u'\\' + gradientCopy)),
              readFile(album + gradientCopy));
}

} // namespace
