// The product page and the main window in a real browser against devshop: the page commands of
// the shop's links, the package choice, the main window's messages and title buttons.
// One program, one devshop, few browser starts: starting the browser is the slow part.
#include "browserview.h"
#include "browserwait.h"
#include "cframemainwnd.h"
#include "cmainframe.h"
#include "cpackagelogindlg.h"
#include "cproductpagedlg.h"
#include "datadir.h"
#include "devshop.h"
#include "gbk.h"
#include "installedprogram.h"
#include "messagesink.h"
#include "onmodal.h"
#include "orderindex.h"
#include "outsidesite.h"
#include "pickers.h"
#include "productpagelinks.h"
#include "profile.h"
#include "programsettings.h"
#include "prompter.h"
#include "scripteduser.h"
#include "setupsettings.h"
#include "shopfiles.h"

#include "uiwait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using browserwait::jsString;
using browserwait::loadAndWait;
using browserwait::settle;
using uiwait::waitFor;

class ShopPages : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_shop = new DevShop;
        ASSERT_TRUE(s_shop->start());
        // The page lives in the main window's client area; a plain host stands in for it.
        s_host = new QWidget;
        s_host->resize(1280, 800);
        s_page = new CProductPageDlg(s_host);
        s_page->setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        s_page->setArea(1280, 800);
        s_page->setAboutTexts(ProgramSettings::defaultTitle(), ProgramSettings::defaultVerTitle());
        s_page->show();
        s_host->show();
    }
    static void TearDownTestSuite()
    {
        delete s_host;
        s_host = nullptr;
        s_page = nullptr;
        delete s_shop;
        s_shop = nullptr;
    }
    void SetUp() override
    {
        setPrompter(&prompts);
        setPickers(&picks);
        opened.clear();
        messages.clear();
        m_connections = {
            QObject::connect(s_page, &CProductPageDlg::openProductRequested,
                             [this](const OpenFrameArgs &a) { opened.append(a); }),
            QObject::connect(s_page, &CProductPageDlg::localOrderRequested, [this] { ++hoLists; }),
            QObject::connect(s_page, &CProductPageDlg::housekeepingRequested, [this] { ++housekeeping; }),
            QObject::connect(s_page, &CProductPageDlg::selfUpFileRequested,
                             [this](const QString &plist) { productLists.append(plist); }),
            QObject::connect(s_page, &CProductPageDlg::settingsRequested,
                             [this] { messages.append(UM_OPEN_SETTINGS); }),
        };
    }
    void TearDown() override
    {
        for (const auto &c : m_connections)
            QObject::disconnect(c);
        setPrompter(nullptr);
        setPickers(nullptr);
        s_shop->clearFaults();
    }
    void loadMain()
    {
        ASSERT_TRUE(loadAndWait(
            s_page->browser(), [] { s_page->loadMainPage(); }, "mainproduct.asp"));
        // The page script is connected once a fragment set by script comes back.
        ASSERT_TRUE(settle(s_page->browser()));
    }
    void click(const QString &id)
    {
        s_page->browser()->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
    }

    // Shared by the tests of a suite, filled in SetUpTestSuite and cleared in TearDownTestSuite.
    static DevShop *s_shop;
    static QWidget *s_host;
    static CProductPageDlg *s_page;
    // New for each test, so an index such as asked[0] counts from the start of that test.
    ScriptedPrompter prompts;
    ScriptedPickers picks;
    QList<OpenFrameArgs> opened;
    QList<unsigned> messages;
    QStringList productLists;
    int hoLists = 0;
    QList<QMetaObject::Connection> m_connections;
    int housekeeping = 0;
    // A fresh directory per test, removed together with the fixture.
    QTemporaryDir tmp;
};
DevShop *ShopPages::s_shop = nullptr;
QWidget *ShopPages::s_host = nullptr;
CProductPageDlg *ShopPages::s_page = nullptr;

TEST_F(ShopPages, MainPageIsPlacedBelowTheTitleStrip)
{
    loadMain();
    EXPECT_EQ(s_page->mainPageUrl(), s_shop->url("/zadadirud/clientproduct/mainproduct.asp"));
    // The strip takes 30 of the 800 pixels in height, which leaves 770.
    EXPECT_EQ(s_page->geometry(), QRect(0, 30, 1280, 770));
    // The browser is 20 pixels wider than the page and starts 2 to the left and 2 above it, so on
    // the right it reaches to 1298, 18 past the page's edge.
    EXPECT_EQ(s_page->browser()->geometry(), QRect(-2, -2, 1300, 770));
}

TEST_F(ShopPages, OpenFrameLinkClickedTwiceOpensTheProductTwice)
{
    loadMain();
    click("prod-P01");
    ASSERT_TRUE(waitFor([&] { return opened.size() >= 1; }));
    click("prod-P01");
    ASSERT_TRUE(waitFor([&] { return opened.size() >= 2; }));
    ASSERT_TRUE(settle(s_page->browser()));
    ASSERT_EQ(opened.size(), 2);
    for (const OpenFrameArgs &a : opened) {
        EXPECT_EQ(a.pcode, QStringLiteral("P01"));
        EXPECT_TRUE(a.runNumber.startsWith(QDate::currentDate().toString("yyyyMMdd"))) << a.runNumber.toStdString();
        EXPECT_FLOAT_EQ(a.width, 10);
        EXPECT_FLOAT_EQ(a.height, 8);
        EXPECT_EQ(a.tpid, QStringLiteral("T1001"));
        EXPECT_EQ(a.pname, QStringLiteral("10寸单页相册"));
        EXPECT_EQ(a.productKind, QStringLiteral("1000"));
        EXPECT_EQ(a.templetPath, QStringLiteral("album"));
        EXPECT_EQ(a.templetSubPath, QString());
    }
    EXPECT_EQ(opened[0].runNumber, opened[1].runNumber);

    // The same product without a code opens with its template id.
    click("prod-nocode");
    ASSERT_TRUE(waitFor([&] { return opened.size() >= 3; }));
    EXPECT_EQ(opened[2].pcode, QStringLiteral("T1001"));
    EXPECT_EQ(opened[2].tpid, QStringLiteral("T1001"));
}

TEST_F(ShopPages, CommandLinksReachTheirEntryPoints)
{
    loadMain();
    click("cmd-about");
    ASSERT_TRUE(waitFor([&] { return !prompts.asked.isEmpty(); }));
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("关于Lumivane"));
    EXPECT_TRUE(prompts.asked[0].text.startsWith(ProgramSettings::defaultVerTitle()));

    click("cmd-systemset");
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QList<unsigned>{UM_OPEN_SETTINGS});

    click("cmd-localorder");
    ASSERT_TRUE(waitFor([&] { return hoLists == 1; }));
    click("cmd-delhdata");
    ASSERT_TRUE(waitFor([&] { return housekeeping == 1; }));
    ASSERT_TRUE(settle(s_page->browser()));
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(hoLists, 1);
    EXPECT_EQ(housekeeping, 1);
    EXPECT_TRUE(opened.isEmpty());
}

// The shop's pages may be framed: a command link inside an iframe of a frameset's frame runs its
// command, and a link whose click the page asks about first runs it only when the answer is OK.
TEST_F(ShopPages, CommandLinksInsideFramesRunWhenTheirClickGoesOn)
{
    // The shop serves its pages in GBK.
    const QString dir = QStringLiteral("/zadadirud/clientproduct/framed/");
    const std::pair<const char *, QString> pages[] = {
        {"index.htm", QStringLiteral("<html><frameset cols='300,*'><frame name='menu' src='menu.htm'>"
                                     "<frame name='content' src='content.htm'></frameset></html>")},
        {"menu.htm", QStringLiteral("<html><body><a id='about' href='#about' "
                                    "onclick=\"return confirm('查看?')\">about</a></body></html>")},
        {"content.htm", QStringLiteral("<html><body><iframe id='products' src='products.htm'></iframe></body></html>")},
        {"products.htm", QStringLiteral("<html><body><a id='prod' href='#openframe|P09|R9|6|4|T1001|框相|1000|album||'>"
                                        "product</a></body></html>")},
    };
    for (const auto &[name, html] : pages)
        ASSERT_TRUE(shopfiles::serve(*s_shop, dir + QString::fromLatin1(name), gbk::encode(html)));
    ASSERT_TRUE(loadAndWait(
        s_page->browser(), [&] { s_page->Navigate(s_shop->url(dir + "index.htm")); }, "index.htm"));
    const QString products = QStringLiteral("frames['content'].document.getElementById('products').contentDocument");

    s_page->browser()->page()->runJavaScript(products + QStringLiteral(".getElementById('prod').click();"));
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened[0].pcode, QStringLiteral("P09"));
    EXPECT_EQ(opened[0].runNumber, QStringLiteral("R9"));
    EXPECT_EQ(opened[0].pname, QStringLiteral("框相"));

    const QString about = QStringLiteral("frames['menu'].document.getElementById('about').click();");
    prompts.queue(Prompter::Cancel);
    s_page->browser()->page()->runJavaScript(about);
    ASSERT_TRUE(waitFor([&] { return prompts.asked.size() == 1; }));
    ASSERT_TRUE(settle(s_page->browser(), QStringLiteral("frames['menu']")));
    ASSERT_EQ(prompts.asked.size(), 1) << prompts.texts().join(u' ').toStdString(); // no about box
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("查看?"));

    prompts.queue(Prompter::Ok);
    s_page->browser()->page()->runJavaScript(about);
    ASSERT_TRUE(waitFor([&] { return prompts.asked.size() == 3; }));
    EXPECT_EQ(prompts.asked[2].caption, QStringLiteral("关于Lumivane"));
    EXPECT_EQ(opened.size(), 1);
}

// Commands come only from the shop's pages: an outside site, shown at the top or in a frame of a
// shop page, runs none of them; its links navigate as links do. The outside site is a second
// server on another loopback port.
TEST_F(ShopPages, CommandsFromAnOutsideSiteOrFrameAreNotRun)
{
    DevShop outside;
    ASSERT_TRUE(outside.start());
    const QString shopMain = s_page->mainPageUrl();
    const std::pair<const char *, QString> commands[] = {
        {"del", QStringLiteral("delhdata")},
        {"set", QStringLiteral("systemset")},
        {"open", QStringLiteral("openframe|P01|R1|8|10|T1001|相册|1000|album||")},
        {"self", QStringLiteral("selfupfile|x|P01|")},
        {"upload", QStringLiteral("uploadselffile")},
    };
    QString links;
    for (const auto &[id, command] : commands)
        links += QStringLiteral("<a id='%1' href='#%2'>%1</a>").arg(QString::fromLatin1(id), command);
    ASSERT_TRUE(outsidesite::serveClicker(
        outside, links + QStringLiteral("<a id='toshop' href='%1#delhdata'>shop</a>").arg(shopMain)));
    const QString dir = QStringLiteral("/zadadirud/clientproduct/foreign/");
    ASSERT_TRUE(outsidesite::serveFramingPage(*s_shop, dir + "host.htm", QStringLiteral("#localorder"), outside));

    outsidesite::NavigationWatch watch(s_page->browser());
    const auto nothingRan = [&] {
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(housekeeping, 0);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_TRUE(productLists.isEmpty());
        EXPECT_TRUE(prompts.asked.isEmpty());
        EXPECT_TRUE(picks.asked.isEmpty());
    };

    // The outside site in a frame of a shop page: a click on each of its command links. The top
    // page has loaded once its frame has.
    ASSERT_TRUE(loadAndWait(
        s_page->browser(), [&] { s_page->Navigate(s_shop->url(dir + "host.htm")); }, "host.htm"));
    for (const auto &[id, command] : commands) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(watch.reportedAfter(outsidesite::clickInFrame(QString::fromLatin1(id)), u'#' + command));
    }
    nothingRan();
    // The shop's own link on the same page still runs its command.
    click("mine");
    ASSERT_TRUE(waitFor([&] { return hoLists == 1; }));

    // The outside site at the top: its command links, and its link to a shop page with a command.
    ASSERT_TRUE(loadAndWait(
        s_page->browser(), [&] { s_page->Navigate(outside.url(outsidesite::pagePath())); }, "evil.htm"));
    for (const auto &[id, command] : commands) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QString::fromLatin1(id)), u'#' + command));
    }
    ASSERT_TRUE(watch.reportedAfter(outsidesite::clickAtTop(QStringLiteral("toshop")), shopMain + "#delhdata"));
    nothingRan();
    EXPECT_EQ(hoLists, 1);
}

// A sparse file of the given size.
QString sparseFile(const QString &path, qint64 size)
{
    // resize() lengthens the file without writing its content, so on a file system with sparse
    // files even the largest package takes hardly any space or time. If opening or resizing fails,
    // the caller gets an empty path and has to check it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return QString();
    return path;
}

TEST_F(ShopPages, PackageOf4GiBIsRefusedAndOneByteLessGoesToThePackagePage)
{
    loadMain();
    const QString big = sparseFile(tmp.filePath("big.zip"), ProductPageLinks::kPackageLimit);
    const QString fits = sparseFile(tmp.filePath("设计 包.zip"), ProductPageLinks::kPackageLimit - 1);
    ASSERT_FALSE(big.isEmpty());
    ASSERT_FALSE(fits.isEmpty());

    // Cancelled chooser: nothing.
    click("cmd-uploadselffile");
    ASSERT_TRUE(waitFor([&] { return picks.asked.size() == 1; }));
    EXPECT_EQ(picks.asked[0].kind, QStringLiteral("files"));
    EXPECT_EQ(picks.asked[0].caption, QStringLiteral("选择设计好的文件包(zip或rar压缩包,文件尺寸要求小于4G)"));

    picks.queueFiles({big});
    click("cmd-uploadselffile");
    ASSERT_TRUE(waitFor([&] { return !prompts.asked.isEmpty(); }));
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("提示!"));
    EXPECT_EQ(prompts.asked[0].text, ProductPageLinks::tooLargeMessage());
    EXPECT_EQ(s_page->packagePath(), big);

    // The package page shows the file (its name only, sent escaped, in GBK: the shop learns nothing
    // of the customer's folders) and its pick answers "selfupfile".
    ASSERT_TRUE(s_shop->setFault("auto_select", "1"));
    picks.queueFiles({fits});
    ASSERT_TRUE(loadAndWait(
        s_page->browser(), [this] { click("cmd-uploadselffile"); }, "selectzipproduct.asp"));
    EXPECT_EQ(s_page->packagePath(), fits);
    EXPECT_EQ(jsString(s_page->browser()->page(), "document.getElementById('filename').textContent"),
              QFileInfo(fits).fileName());
    EXPECT_EQ(s_page->browser()->page()->url().query(QUrl::FullyDecoded).count(u'/'), 0);
    ASSERT_TRUE(waitFor([&] { return !productLists.isEmpty(); }));
    EXPECT_EQ(productLists, QStringList{QStringLiteral("P01:10寸单页相册:1|")});
    EXPECT_EQ(prompts.asked.size(), 1);
}

// The main window on devshop: its children, messages and title buttons.
class MainWindow : public ShopPages
{
protected:
    void SetUp() override
    {
        ShopPages::SetUp();
        installProgram(tmp.path(), s_shop->httpPort(), &programDir, &dataDir, "reservedday=60\r\n");
    }
    QString programDir, dataDir;
};

TEST_F(MainWindow, ChildrenMessagesAndTitleButtons)
{
    CMainFrame main(programDir, QSize(1920, 1080));
    EXPECT_TRUE(picks.asked.isEmpty()); // a data directory is set: no settings dialog
    main.create();                      // starts loading the main product page
    main.startUp();
    ASSERT_TRUE(loadAndWait(
        main.productPage()->browser(), [&] { main.show(); }, "mainproduct.asp"));
    EXPECT_EQ(main.geometry(), QRect(0, 0, 1920, 1050));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Lumivane--Kovel出品!"));
    EXPECT_EQ(main.titleStrip().tileOrigins().size(), 25);
    EXPECT_EQ(main.productPage()->geometry(), QRect(0, 30, 1920, 1020));
    EXPECT_EQ(main.productPage()->browser()->geometry(), QRect(-2, -2, 1940, 1020));
    EXPECT_EQ(main.frame()->displayRect(), QRect(0, 0, 1920, 1050));
    EXPECT_TRUE(main.productPage()->isVisible());

    // One second after start the editor has read its font list.
    if (!QFontDatabase::families().isEmpty()) {
        EXPECT_TRUE(waitFor([&] { return !main.frame()->sysFontList().isEmpty(); }, 5000));
    }

    main.handleMessage(UM_HIDE_PAGE);
    EXPECT_FALSE(main.productPage()->isVisible());
    EXPECT_TRUE(loadAndWait(
        main.productPage()->browser(), [&] { main.handleMessage(UM_GO_HOME); }, "mainproduct.asp"));
    EXPECT_TRUE(main.productPage()->isVisible());
    EXPECT_LE(main.frame()->geometry().right(), 0); // out of view

    // Close pressed, released elsewhere: nothing.
    const QPoint close = main.titleStrip().closeRect().center();
    uiwait::press(&main, close);
    uiwait::release(&main, QPoint(900, 10));
    EXPECT_TRUE(prompts.asked.isEmpty());

    // Close clicked, the exit question answered No: still running.
    prompts.queue(Prompter::No);
    uiwait::click(&main, close);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("确认退出本系统吗?"));
    EXPECT_EQ(prompts.asked[0].buttons, Prompter::YesNo);
    EXPECT_TRUE(main.isVisible());

    // Minimize, by the title button and by the editor's message.
    uiwait::click(&main, main.titleStrip().minimizeRect().center());
    EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
    main.showNormal();
    main.handleMessage(UM_MINIMIZE_MAIN);
    EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
    main.showNormal();

    // "systemset" on the page opens the settings dialog over the main window.
    bool settingsOpened = false;
    auto *poll = new QTimer(&main);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            settingsOpened = modal->windowTitle() == QStringLiteral("系统设置") && modal->parentWidget() == &main;
            poll->stop();
            modal->close();
        }
    });
    poll->start(10);
    main.productPage()->browser()->page()->runJavaScript(
        QStringLiteral("document.getElementById('cmd-systemset').click();"));
    EXPECT_TRUE(waitFor([&] { return settingsOpened; }));

    // Yes closes the window, which ends the program.
    bool closed = false;
    QObject::connect(&main, &CMainFrame::closed, [&] { closed = true; });
    prompts.queue(Prompter::Yes);
    uiwait::click(&main, close);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(closed);
}

} // namespace

namespace {

TEST_F(MainWindow, ProductLinkOpensTheEditorAndHomeComesBack)
{
    CMainFrame main(programDir, QSize(1920, 1080));
    main.create();
    ASSERT_TRUE(loadAndWait(
        main.productPage()->browser(), [&] { main.show(); }, "mainproduct.asp"));
    ASSERT_TRUE(settle(main.productPage()->browser()));

    // The template is fetched from the shop and unpacked; the editor then covers the window and
    // the product page is hidden.
    main.productPage()->browser()->page()->runJavaScript(
        QStringLiteral("document.getElementById('prod-P01').click();"));
    ASSERT_TRUE(waitFor([&] { return !main.productPage()->isVisible(); }, 60000));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(main.frame()->geometry(), QRect(0, 0, 1920, 1050));
    EXPECT_EQ(main.frame()->basketSize(), 1);
    EXPECT_TRUE(main.frame()->runNumber().startsWith(QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_TRUE(QFileInfo(dataDir + "templet/T1001/frameini.ini").isFile());

    main.handleMessage(UM_GO_HOME);
    EXPECT_TRUE(main.productPage()->isVisible());
    EXPECT_LE(main.frame()->geometry().right(), 0);
}

// A close request of the window system (the window manager's close, Alt+F4) while a product is
// edited is the exit button: the same question; No keeps everything; Yes leaves, and every
// window of the program goes with the main window.
TEST_F(MainWindow, ACloseRequestWhileEditingAsksTheExitQuestionAndYesLeavesWithEveryWindow)
{
    CMainFrame main(programDir, QSize(1920, 1080));
    bool closed = false;
    QObject::connect(&main, &CMainFrame::closed, [&] { closed = true; });
    main.create();
    ASSERT_TRUE(loadAndWait(
        main.productPage()->browser(), [&] { main.show(); }, "mainproduct.asp"));
    main.productPage()->browser()->page()->runJavaScript(
        QStringLiteral("document.getElementById('prod-P01').click();"));
    ASSERT_TRUE(waitFor([&] { return !main.productPage()->isVisible(); }, 60000));

    prompts.queue(Prompter::No);
    ASSERT_TRUE(main.windowHandle());
    main.windowHandle()->close();
    ASSERT_TRUE(waitFor([&] { return prompts.asked.size() == 1; }, 5000));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("确认退出本系统吗?"));
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(closed);

    prompts.queue(Prompter::Yes);
    main.windowHandle()->close();
    ASSERT_TRUE(waitFor([&] { return closed; }, 5000));
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_FALSE(main.isVisible());
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->objectName().toStdString();
}

// The start actions of the command line: the link goes the way of a click on the page, then the
// photos are dropped onto the opened product's frames.
TEST_F(MainWindow, StartLinkOpensTheProductAndThePhotosAreDropped)
{
    const QString run = QDate::currentDate().toString("yyyyMMdd") + "000001";
    const QString samples = s_shop->root() + "/www/samples/";
    const QStringList photos{samples + "photo1.jpg", samples + "photo2.jpg"};
    CMainFrame main(programDir, QSize(1920, 1080));
    main.setStartActions("#openframe|P02|" + run + "|8|8|T2001|8寸对开相册|1003|album|spread|", photos);
    int placed = -1;
    QObject::connect(&main, &CMainFrame::startActionsDone, [&](int n) { placed = n; });
    prompts.queuePageCount(12);
    main.create();
    main.startUp();
    main.show();
    ASSERT_TRUE(waitFor([&] { return placed >= 0; }, 60000));
    EXPECT_FALSE(main.productPage()->isVisible());
    EXPECT_EQ(main.frame()->basketSize(), 1);
    EXPECT_EQ(main.frame()->runNumber(), run);
    EXPECT_EQ(prompts.pageCountAsked.size(), 1); // kind 1003 asks for the page count
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(placed, photos.size());
}

// A link that opens no product drops nothing; any page command is acted on.
TEST_F(MainWindow, StartLinkWithoutProductDropsNoPhotos)
{
    CMainFrame main(programDir, QSize(1920, 1080));
    main.setStartActions("http://127.0.0.1/zadadirud/clientproduct/mainproduct.asp#about",
                         {s_shop->root() + "/www/samples/photo1.jpg"});
    int placed = -1;
    QObject::connect(&main, &CMainFrame::startActionsDone, [&](int n) { placed = n; });
    main.create();
    main.startUp();
    main.show();
    ASSERT_TRUE(waitFor([&] { return placed >= 0; }, 10000));
    EXPECT_EQ(placed, 0);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("关于Lumivane"));
    EXPECT_EQ(main.frame()->basketSize(), 0);
}

// The main window whose upload queue is only a record of what it was given.
class PackageQueueFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    QList<std::pair<int, QString>> queued;

protected:
    void queuePackageOrder(int entry, const QString &dateFolder) override { queued.append({entry, dateFolder}); }
};

// A self-designed package through the real main window: the file chosen, the package picked on
// the shop's page, the package login in its dialog, the order registered and queued; and a
// refused login that leaves no order behind.
TEST_F(MainWindow, PackageLoginRegistersThePackageOrder)
{
    PackageQueueFrame main(programDir, QSize(1920, 1080));
    main.create();
    ASSERT_TRUE(loadAndWait(
        main.productPage()->browser(), [&] { main.show(); }, "mainproduct.asp"));
    ASSERT_TRUE(settle(main.productPage()->browser()));
    const QString package = tmp.filePath("设计 包.zip");
    {
        QFile f(package);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x05\x06" + QByteArray(18, '\0'));
    }
    ASSERT_TRUE(s_shop->setFault("auto_select", "1"));
    ASSERT_TRUE(s_shop->setFault("auto_login", "1"));
    auto choosePackage = [&] {
        picks.queueFiles({package});
        main.productPage()->browser()->page()->runJavaScript(
            QStringLiteral("document.getElementById('cmd-uploadselffile').click();"));
    };

    // Refused: the message, no order, the package page stays.
    ASSERT_TRUE(s_shop->setFault("login_status", "1"));
    choosePackage();
    ASSERT_TRUE(waitFor([&] { return !prompts.asked.isEmpty(); }, 60000));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("提示!: 用户名密码错误!")});
    ASSERT_TRUE(settle(main.productPage()->browser()));
    EXPECT_TRUE(main.productPage()->browser()->url().path().endsWith("selectzipproduct.asp"));
    EXPECT_TRUE(main.queued.isEmpty());
    EXPECT_TRUE(QDir(dataDir + "orderpath").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // Accepted, from the main product page again.
    ASSERT_TRUE(loadAndWait(
        main.productPage()->browser(), [&] { main.productPage()->loadMainPage(); }, "mainproduct.asp"));
    ASSERT_TRUE(settle(main.productPage()->browser()));
    ASSERT_TRUE(s_shop->setFault("login_status", ""));
    prompts.asked.clear();
    QString caption, browserName;
    OnModal<CPackageLoginDlg> login([&](CPackageLoginDlg *dlg) {
        caption = dlg->windowTitle();
        browserName = dlg->browser()->objectName();
    });
    ASSERT_TRUE(loadAndWait(main.productPage()->browser(), choosePackage, "mainproduct.asp"));
    ASSERT_TRUE(waitFor([&] { return !main.queued.isEmpty(); }, 10000));
    EXPECT_EQ(login.seen(), 1);
    EXPECT_EQ(caption, QStringLiteral("下单登录"));
    EXPECT_EQ(browserName, QStringLiteral("1005"));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('\n').toStdString();

    // What the shop got: the package's parameters.
    const QJsonObject sent = s_shop->lastRequest(QStringLiteral("/zadadirud/webif/sendorder.asp"));
    EXPECT_EQ(DevShop::queryField(sent, "ptlist"), QStringLiteral("P01:1:20|"));
    EXPECT_EQ(DevShop::queryField(sent, "editmode"), QStringLiteral("8"));
    EXPECT_EQ(DevShop::queryField(sent, "runno"), QStringLiteral("00"));
    EXPECT_EQ(DevShop::queryField(sent, "memo"), QStringLiteral("设计包上传"));

    // The order in the index of its run number's day, queued for upload.
    ASSERT_EQ(main.queued.size(), 1);
    const auto [entry, dateFolder] = main.queued[0];
    Profile::forgetAll();
    const OrderIndex index(DataDir(dataDir), dateFolder);
    const QString run = index.text(entry, "runnumber");
    EXPECT_EQ(dateFolder, DataDir::dateFolderFromRunNumber(run));
    EXPECT_TRUE(QFileInfo(dataDir + "orderpath/" + dateFolder + "/" + run).isDir());
    const QString plist = QStringLiteral("P01:10寸单页相册:1|");
    const std::pair<const char *, QString> keys[] = {
        {"status", "1"},        {"bvalue", "1"},      {"orderclass", "1"},
        {"memo", plist},        {"plist", plist},     {"ordercount", "12.50"},
        {"usercode", "tester"}, {"srcfile", package}, {"filename", QStringLiteral("设计 包.zip")},
    };
    for (const auto &[key, value] : keys)
        EXPECT_EQ(index.text(entry, key), value) << key;
    EXPECT_FALSE(index.text(entry, "orderTime").contains("%20"));
    EXPECT_FALSE(index.text(entry, "orderTime").isEmpty());
}

} // namespace
