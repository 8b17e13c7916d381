// The upload queue host of the main window: where it sits, how it follows the pointer, how it
// gets out of the editor's way, that Enter presses nothing in it, and the exit question its
// queue decides. With LV_SHOTS naming a folder (under X11), a screenshot of the open queue.
#include "cframemainwnd.h"
#include "cmainframe.h"
#include "cproductpagedlg.h"
#include "cupfilehostdlg.h"
#include "cupfilewnd.h"
#include "datadir.h"
#include "devshoptest.h"
#include "diskspace.h"
#include "installedprogram.h"
#include "messagesink.h"
#include "orderindex.h"
#include "orderjourney.h"
#include "orderregistration.h"
#include "profile.h"
#include "scripteduser.h"
#include "setupsettings.h"
#include "testfiles.h"
#include "uiwait.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using orderjourney::GiveUpUploadsLate;
using uiwait::waitFor;
using uploadshop::queueRequests;

// The main window with its upload host hooks within reach of the test.
class HostFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    using CMainFrame::hideUploadHost;
    using CMainFrame::queuePackageOrder;
    using CMainFrame::uploadsFinished;
};

QString cellText(QTableView *view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

// Presses "继续上传" in the unfinished-uploads dialog when it comes up.
class KeepWaitingOrders
{
public:
    KeepWaitingOrders()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String("1002")) {
                ++m_seen;
                if (auto *keep = modal->findChild<QPushButton *>("1"))
                    QTest::mouseClick(keep, Qt::LeftButton);
            }
        });
        m_timer.start(10);
    }
    int seen() const { return m_seen; }

private:
    QTimer m_timer;
    int m_seen = 0;
};

class UploadHost : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        installProgram(tmp.path(), s_shop->httpPort(), &programDir, &dataDir);
        QCursor::setPos(5, 5);
    }

    // A package order registered as the package login does: today's, for `user`.
    OrderRegistration::Registered registerOrder(const QString &user, const QByteArray &bytes, const QString &run)
    {
        const QString src = tmp.filePath(run + ".zip");
        EXPECT_TRUE(writeFile(src, bytes));
        return OrderRegistration(DataDir(dataDir))
            .registerPackageOrder({run, "P01:10寸单页相册:1|", "12.50", "2027-01-03%2010:11:12", user, src});
    }

    QString todayRun(int n) const
    {
        return QDate::currentDate().toString("yyyyMMdd") + QString("%1").arg(n, 6, 10, QChar('0'));
    }

    QTemporaryDir tmp;
    QString programDir, dataDir;
    ScopedUser user;
};

// The host sits at the anchor, 400 x 553, holding the queue window 108 in its open view; the
// anchor runs from (W - 400, H - 555) to (W - 2, H - 2).
TEST_F(UploadHost, HostIsPlacedAtTheAnchorAndHoldsTheQueue)
{
    HostFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.show();
    CUpFileHostDlg *host = main.uploadHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->parentWidget(), &main);
    EXPECT_TRUE(host->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->geometry(), QRect(1520, 495, 400, 553));
    EXPECT_EQ(host->anchor(), QRect(QPoint(1520, 495), QPoint(1917, 1047)));
    CUpFileWnd *queue = host->findChild<CUpFileWnd *>("108");
    ASSERT_EQ(queue, host->queue());
    EXPECT_EQ(queue->parentWidget(), host);
    EXPECT_FALSE(queue->isSmallView());
    EXPECT_EQ(queue->dataPath(), dataDir);
    EXPECT_TRUE(main.uploadsFinished());
}

// Off the open host the pointer folds it into the tab within a second; onto the tab it opens
// again. The direct check does the same with a position.
TEST_F(UploadHost, PointerOffTheHostCollapsesItAndOntoTheTabExpandsIt)
{
    HostFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.show();
    CUpFileHostDlg *host = main.uploadHost();
    const QRect tab(1918 - 90, 1048 - 65, 89, 57);
    EXPECT_EQ(host->tabRect(), tab);

    QCursor::setPos(100, 100);
    ASSERT_TRUE(waitFor([&] { return host->isCollapsed(); }, 1600));
    EXPECT_EQ(host->geometry(), tab);
    EXPECT_TRUE(host->queue()->isSmallView());

    QCursor::setPos(tab.center());
    ASSERT_TRUE(waitFor([&] { return !host->isCollapsed(); }, 1600));
    EXPECT_EQ(host->geometry(), host->anchor());
    EXPECT_FALSE(host->queue()->isSmallView());

    // The same check, driven with positions.
    const struct
    {
        QPoint pos;
        bool collapsed;
        QRect geometry;
    } steps[] = {{QPoint(1600, 600), false, host->anchor()}, // inside the open host: stays
                 {QPoint(10, 10), true, tab},                // outside: the tab
                 {QPoint(10, 10), true, tab},                // still outside: stays the tab
                 {QPoint(1600, 600), true, tab},             // where the host was, but off the tab
                 {tab.topLeft(), false, host->anchor()}};    // onto the tab
    for (const auto &s : steps) {
        host->checkPointer(s.pos);
        EXPECT_EQ(host->isCollapsed(), s.collapsed) << s.pos.x() << ',' << s.pos.y();
        EXPECT_EQ(host->geometry(), s.geometry) << s.pos.x() << ',' << s.pos.y();
    }
}

// A product opened: the host goes out of sight (1 x 1 beyond the anchor's corner) and stays
// there; home again, it is the tab.
TEST_F(UploadHost, EditingHidesTheHostAndHomeShowsTheTab)
{
    HostFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.show();
    CUpFileHostDlg *host = main.uploadHost();
    main.hideUploadHost();
    EXPECT_EQ(host->geometry(), QRect(1919, 1049, 1, 1));
    QCursor::setPos(100, 100);
    // The pointer check has looked since.
    uiwait::passTimersDueWithin(CUpFileHostDlg::kCheckMs + 300);
    EXPECT_EQ(host->geometry(), QRect(1919, 1049, 1, 1));
    main.handleMessage(UM_GO_HOME);
    EXPECT_EQ(host->geometry(), host->tabRect());
    EXPECT_TRUE(host->isCollapsed());
}

// Whatever way the editor is entered, it says so with UM_HIDE_PAGE (a product link, a continued
// order, a print product): the host makes way. A product that does not open leaves the home page
// with its tab.
TEST_F(UploadHost, TheHostFollowsTheEditorAndAProductThatDoesNotOpenKeepsTheTab)
{
    HostFrame main(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
    main.startUp();
    ASSERT_TRUE(waitFor([&] { return main.startupFinished(); }, 30000));
    CUpFileHostDlg *host = main.uploadHost();
    main.handleMessage(UM_GO_HOME);
    ASSERT_EQ(host->geometry(), host->tabRect());
    // The tab shows the queue's line as it is now.
    EXPECT_EQ(host->queue()->titleText(), host->queue()->statusText());

    // A link the editor refuses (a template folder that leaves its folder): home again, with the tab.
    const QString run = todayRun(7);
    main.productPage()->onBeforeNavigate("#openframe|P01|" + run + "|8|8|../T1|x|1001|a|b|");
    EXPECT_EQ(main.frame()->basketSize(), 0);
    EXPECT_EQ(host->geometry(), host->tabRect());

    // The editor shown by any path: the host goes out of sight.
    main.handleMessage(UM_HIDE_PAGE);
    EXPECT_EQ(host->geometry(), host->hiddenRect());
    main.handleMessage(UM_GO_HOME);
    EXPECT_EQ(host->geometry(), host->tabRect());
}

// The tab's longest lines fit it whole.
TEST_F(UploadHost, TheTabsLongestLinesFitTheTab)
{
    HostFrame main(programDir, QSize(1920, 1080));
    main.create();
    const QFontMetrics m(main.uploadHost()->queue()->titleFont());
    for (const QString &text : CUpFileWnd::tabTexts())
        EXPECT_LE(m.horizontalAdvance(text), CUpFileWnd::kSmallWidth) << text.toStdString();
    EXPECT_TRUE(CUpFileWnd::tabTexts().contains(QStringLiteral("上传..100%")));
}

// The two views of the queue agree: while a row reads "上传中......" the progress panel does not
// say that nothing uploads or that the queue idles; a failed row's panel says it will try again.
TEST_F(UploadHost, TheRowAndTheProgressPanelTellTheSameState)
{
    HostFrame main(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
    main.startUp();
    ASSERT_TRUE(waitFor([&] { return main.startupFinished(); }, 30000));
    CUpFileHostDlg *host = main.uploadHost();
    auto *pending = host->findChild<QTableView *>("list1003");
    auto *speed = host->findChild<QLineEdit *>("edit1016");
    auto *amount = host->findChild<QLineEdit *>("edit1017");
    ASSERT_TRUE(pending && speed && amount);
    QStringList seen;
    QObject::connect(pending->model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex &tl) {
        const QString state = pending->model()->index(tl.row(), 1).data().toString();
        seen.append(state + " / " + amount->text() + " / " + speed->text());
    });
    const auto reg = registerOrder("nobody", randomBytes(1000), todayRun(3)); // the shop refuses the account
    main.queuePackageOrder(reg.entry, reg.dateFolder);
    ASSERT_TRUE(waitFor([&] { return seen.filter(QStringLiteral("上传失败 /")).size() >= 1; }, 20000))
        << seen.join('\n').toStdString();
    for (const QString &line : seen) {
        if (line.startsWith(QStringLiteral("上传中"))) {
            EXPECT_FALSE(line.contains(QStringLiteral("目前没有数据在上传"))) << line.toStdString();
            EXPECT_FALSE(line.endsWith(QStringLiteral("上传空闲"))) << line.toStdString();
        }
        if (line.startsWith(QStringLiteral("上传失败"))) {
            EXPECT_FALSE(line.endsWith(QStringLiteral("上传空闲"))) << line.toStdString();
        }
    }
}

// No default button: Enter in the host presses nothing, Escape does not close it.
TEST_F(UploadHost, EnterPressesNoButtonAndEscapeKeepsTheHost)
{
    HostFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.show();
    CUpFileHostDlg *host = main.uploadHost();
    QCursor::setPos(1600, 600);
    host->activateWindow();
    for (const char *name : {"btn1001", "btn1000"}) {
        auto *button = host->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr);
        const QString text = button->text();
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        button->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(button, key);
        EXPECT_EQ(clicks, 0) << name;
        EXPECT_EQ(button->text(), text) << name;
    }
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(host, key);
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(host->queue()->queueDialog() != nullptr);
    EXPECT_EQ(host->findChild<QPushButton *>("btn1001")->text(), QStringLiteral("停止上传"));
}

// With an order waiting (here one whose account the shop does not know, so it never goes) the
// close button asks the longer question; the new order opened the tab first; the tab follows
// the queue's status line.
TEST_F(UploadHost, ExitQuestionIsTheLongerOneWhileAnOrderWaits)
{
    HostFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    main.show();
    CUpFileHostDlg *host = main.uploadHost();
    ASSERT_TRUE(waitFor([&] { return main.startupFinished(); }, 30000));

    user.prompter.queue(Prompter::No);
    main.askExit();
    ASSERT_EQ(user.prompter.asked.size(), 1);
    EXPECT_EQ(user.prompter.asked[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(user.prompter.asked[0].text, QStringLiteral("确认退出本系统吗?"));

    host->collapse();
    const auto reg = registerOrder("nobody", randomBytes(1000), todayRun(1));
    ASSERT_TRUE(reg.isValid());
    auto *pending = host->findChild<QTableView *>("list1003");
    QRect geometryAtInsert;
    QObject::connect(pending->model(), &QAbstractItemModel::rowsInserted, [&] { geometryAtInsert = host->geometry(); });
    main.queuePackageOrder(reg.entry, reg.dateFolder);
    EXPECT_EQ(geometryAtInsert, host->anchor());
    ASSERT_EQ(pending->model()->rowCount(), 1);
    EXPECT_EQ(cellText(pending, 0, 1), QStringLiteral("等待上传"));
    EXPECT_FALSE(main.uploadsFinished());

    user.prompter.queue(Prompter::No);
    main.askExit();
    ASSERT_EQ(user.prompter.asked.size(), 2);
    EXPECT_EQ(user.prompter.asked[1].caption, QStringLiteral("提示"));
    EXPECT_EQ(user.prompter.asked[1].text,
              QStringLiteral("目前有订单没有完成上传,\r\n退出系统将会停止上传,\r\n确认退出本系统吗?"));
    EXPECT_EQ(user.prompter.asked[1].buttons, Prompter::YesNo);
    EXPECT_TRUE(main.isVisible());

    // Collapsed, the tab takes the status line of the failed attempt on the next tick.
    QCursor::setPos(100, 100);
    ASSERT_TRUE(waitFor([&] { return host->isCollapsed(); }, 1600));
    ASSERT_TRUE(waitFor([&] { return host->queue()->titleText() == QStringLiteral("上传失败!"); }, 10000));
    EXPECT_EQ(cellText(pending, 0, 1), QStringLiteral("上传失败"));

    // Yes closes the window.
    user.prompter.queue(Prompter::Yes);
    main.askExit();
    EXPECT_FALSE(main.isVisible());
}

// The customer answers the unfinished-uploads question late: the question stays open for three
// of the queue's periods while the event loop runs. Nothing of the waiting order reaches the
// shop before the answer, and "放弃上传" (confirmed, itself after a pause) leaves it unsent and
// unpaid: no request at all, and the order abandoned in its index.
TEST_F(UploadHost, NothingIsSentWhileTheWaitingOrdersQuestionIsOpenAndAbandonSendsNothing)
{
    ASSERT_TRUE(s_shop->clearLog());
    const auto reg = registerOrder("tester", randomBytes(20000), todayRun(2));
    ASSERT_TRUE(reg.isValid());
    constexpr int kQueuePeriodMs = GiveUpUploadsLate::kQueuePeriodMs;
    HostFrame main(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
    GiveUpUploadsLate customer(*s_shop, user.prompter, 3 * kQueuePeriodMs, kQueuePeriodMs, {}, [&] {
        EXPECT_TRUE(main.startup()->current() == StartupSequence::Step::UnfinishedUploads);
    });
    main.startUp();
    ASSERT_TRUE(waitFor([&] { return main.startupFinished(); }, 60000));
    EXPECT_TRUE(customer.sentBeforeAnswer().isEmpty()) << customer.sentBeforeAnswer().join(' ').toStdString();
    ASSERT_EQ(user.prompter.asked.size(), 1) << user.prompter.texts().join('|').toStdString();
    EXPECT_EQ(user.prompter.asked[0].text, QStringLiteral("确认要'放弃'没有上传的订单吗(放弃将不会扣款)?"));

    // Given up: nothing waits, nothing goes, nothing is charged.
    EXPECT_TRUE(main.uploadsFinished());
    OrderIndex index(DataDir(dataDir), reg.dateFolder);
    EXPECT_EQ(index.number(reg.entry, "bvalue", -1), 0);
    EXPECT_EQ(index.number(reg.entry, "status", -1), 0);
    EXPECT_TRUE(queueRequests(*s_shop).isEmpty()) << queueRequests(*s_shop).join(' ').toStdString();
}

// Screenshots of the start-up's windows when LV_STARTUP_SHOTS names a folder (the whole screen
// under X11, the window itself elsewhere).
void shoot(QWidget *w, const QString &name)
{
    const QString shots = qEnvironmentVariable("LV_STARTUP_SHOTS");
    if (shots.isEmpty() || !w)
        return;
    QDir().mkpath(shots);
    uiwait::paintShownWindows();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/" + name + ".png");
    else
        w->grab().save(shots + "/" + name + ".png");
}

// The journey: a package upload under way, the customer leaves (Yes to the longer exit question),
// starts again, and takes a while over "发现没有成功上传的定单" before giving the order up. Nothing
// of it reaches the shop between the new start and the answer, it is never confirmed (charged),
// and it is abandoned in its index.
TEST_F(UploadHost, JourneyARestartWithAWaitingPackageOrderAnsweredLate)
{
    ASSERT_TRUE(s_shop->clearLog());
    // The transfer stalls half-way: the order is still being sent when the customer leaves.
    ASSERT_TRUE(s_shop->setFault("ftp_stall_after", "20000"));
    ASSERT_TRUE(s_shop->setFault("ftp_stall_ms", "60000"));
    OrderRegistration::Registered reg;
    {
        HostFrame first(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
        bool closed = false;
        QObject::connect(&first, &CMainFrame::closed, [&] { closed = true; });
        first.startUp();
        ASSERT_TRUE(waitFor([&] { return first.startupFinished(); }, 30000));
        reg = registerOrder("tester", randomBytes(200000, 5), todayRun(4));
        ASSERT_TRUE(reg.isValid());
        first.queuePackageOrder(reg.entry, reg.dateFolder);
        CUpFileWnd *queue = first.uploadHost()->queue();
        ASSERT_TRUE(waitFor([&] { return queue->statusText().startsWith(QStringLiteral("上传..")); }, 30000))
            << queue->statusText().toStdString();
        ASSERT_TRUE(waitFor([&] { return queue->titleText().startsWith(QStringLiteral("上传..")); }, 3000));
        shoot(first.uploadHost(), "journey_1_sending_tab");
        first.uploadHost()->expand();
        shoot(first.uploadHost(), "journey_1_sending_open");
        user.prompter.queue(Prompter::Yes);
        first.askExit();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(user.prompter.asked.last().text.startsWith(QStringLiteral("目前有订单没有完成上传")));
    }
    ASSERT_TRUE(s_shop->clearFaults());
    user.prompter.asked.clear();
    HostFrame second(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
    GiveUpUploadsLate customer(*s_shop, user.prompter, 3 * GiveUpUploadsLate::kQueuePeriodMs, 2000,
                               [&](QWidget *modal) { shoot(modal, "journey_2_unfinished_uploads_question"); });
    second.startUp();
    ASSERT_TRUE(waitFor([&] { return second.startupFinished(); }, 60000));
    EXPECT_TRUE(customer.sentBeforeAnswer().isEmpty()) << customer.sentBeforeAnswer().join(' ').toStdString();
    EXPECT_TRUE(second.uploadsFinished());
    OrderIndex index(DataDir(dataDir), reg.dateFolder);
    EXPECT_EQ(index.number(reg.entry, "bvalue", -1), 0);
    EXPECT_EQ(index.number(reg.entry, "status", -1), 0);
    QCursor::setPos(100, 100);
    ASSERT_TRUE(waitFor([&] { return second.uploadHost()->isCollapsed(); }, 3000));
    shoot(second.uploadHost(), "journey_3_after_abandon_tab");
    // Never confirmed, so never charged.
    for (const QJsonObject &e : s_shop->requestLog())
        EXPECT_FALSE(e.value("path").toString().startsWith("/zadadirud/webif/selffiletoorder.asp"));
}

// Everything that asks at start-up at once: little free space, a waiting package order, newer
// data on the shop. The questions come one after the other in the fixed order (free space,
// unfinished uploads, update), each when the one before has been answered, never one over
// another, and the window asks nothing while it is made.
TEST_F(UploadHost, StartUpQuestionsComeOneAtATimeInTheirOrder)
{
    ASSERT_TRUE(s_shop->setFault("update_date", "2030-1-1"));
    const DiskSpace::Provider disk = DiskSpace::provider();
    DiskSpace::setProvider([](const QString &) { return std::optional<qint64>(9999); });
    const auto restore = qScopeGuard([&] { DiskSpace::setProvider(disk); });
    const auto reg = registerOrder("nobody", randomBytes(1000), todayRun(5));
    ASSERT_TRUE(reg.isValid());

    QStringList order;
    int overOther = 0;
    user.prompter.onAsked = [&](const ScriptedPrompter::Asked &a) {
        order.append(a.text.left(8));
        if (QApplication::activeModalWidget())
            ++overOther;
    };
    user.prompter.queueLate(Prompter::Ok, 300); // free space
    user.prompter.queueLate(Prompter::No, 300); // update
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QLatin1String("1002") && !order.contains("1002")) {
            order.append("1002");
            QTimer::singleShot(300, modal,
                               [modal] { QTest::mouseClick(modal->findChild<QPushButton *>("1"), Qt::LeftButton); });
        }
    });
    watch.start(10);
    HostFrame main(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
    main.create(); // the children, and the update check under way: nothing asked
    EXPECT_TRUE(order.isEmpty());
    main.startUp();
    ASSERT_TRUE(waitFor([&] { return main.startupFinished(); }, 60000)) << order.join('|').toStdString();
    ASSERT_EQ(order.size(), 3) << order.join('|').toStdString();
    EXPECT_TRUE(order[0].contains(QStringLiteral("盘空间"))) << order[0].toStdString();
    EXPECT_EQ(order[1], QStringLiteral("1002"));
    EXPECT_TRUE(order[2].startsWith(QStringLiteral("发现有更新数据"))) << order[2].toStdString();
    EXPECT_EQ(overOther, 0);
    EXPECT_TRUE(main.isVisible()); // No to the update: the program goes on
}

// "继续上传" keeps the waiting order, and only then does the queue start on it.
TEST_F(UploadHost, WaitingOrdersAtStartAreShownAndKept)
{
    const auto reg = registerOrder("nobody", randomBytes(1000), todayRun(2));
    ASSERT_TRUE(reg.isValid());
    KeepWaitingOrders keep;
    HostFrame main(programDir, QSize(1920, 1080), nullptr, StartupDelays{0, 0});
    main.startUp();
    ASSERT_TRUE(waitFor([&] { return main.startupFinished(); }, 30000));
    EXPECT_EQ(keep.seen(), 1);
    auto *pending = main.uploadHost()->findChild<QTableView *>("list1003");
    ASSERT_EQ(pending->model()->rowCount(), 1);
    EXPECT_EQ(cellText(pending, 0, 0), todayRun(2));
    EXPECT_EQ(cellText(pending, 0, 1), QStringLiteral("等待处理"));
    EXPECT_FALSE(main.uploadsFinished());
}

// The open queue as the customer sees it while a package goes up, saved to LV_SHOTS.
TEST_F(UploadHost, Screenshot)
{
    const QString shots = qEnvironmentVariable("LV_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "LV_SHOTS names no folder";
    ASSERT_TRUE(QDir().mkpath(shots));
    // Uploaded ones in the lower list, two waiting, one of which cannot go.
    for (int i = 1; i <= 3; ++i) {
        const auto reg = registerOrder("tester", randomBytes(1000, i), todayRun(10 + i));
        OrderIndex(DataDir(dataDir), reg.dateFolder).setKey(reg.entry, "status", 2);
    }
    registerOrder("tester", randomBytes(6000000, 9), todayRun(21));
    registerOrder("nobody", randomBytes(1000, 8), todayRun(22));
    KeepWaitingOrders keep;
    HostFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    main.show();
    CUpFileHostDlg *host = main.uploadHost();
    QCursor::setPos(host->anchor().center());
    auto *speed = host->findChild<QLineEdit *>("edit1016");
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(waitFor([&] { return speed->text().startsWith(QStringLiteral("上传速度")); }, 30000));
    ASSERT_FALSE(host->isCollapsed());
    uiwait::paintShownWindows();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(shots + "/main_with_queue.png"));
    EXPECT_TRUE(screen.copy(host->frameGeometry()).save(shots + "/queue_expanded.png"));
    EXPECT_TRUE(host->grab().save(shots + "/queue_expanded_widget.png"));

    // And the tab, once the pointer has left.
    QCursor::setPos(100, 100);
    ASSERT_TRUE(waitFor([&] { return host->isCollapsed(); }, 1600));
    // A check more: the tab takes the status line.
    uiwait::passTimersDueWithin(CUpFileHostDlg::kCheckMs + 300);
    uiwait::paintShownWindows();
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).copy(host->frameGeometry()).save(shots + "/queue_tab.png"));
}

} // namespace
