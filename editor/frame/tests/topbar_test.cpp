// The frame's children, the top bar's buttons and the messages they lead to.
#include "cedittoolbar.h"
#include "cedittopbar.h"
#include "cframemainwnd.h"
#include "clibtabbar.h"
#include "cpagenavbar.h"
#include "cprintdeskmain.h"
#include "cuploaddlg.h"
#include "frametestaccess.h"
#include "framewindows.h"
#include "pageviewwnd.h"
#include "profile.h"
#include "programsettings.h"
#include "scripteduser.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each button sends its own id as the message number: 1616 is 0x650 and 1624 is 0x658. The clicks
// follow the table, which runs from left to right, so 0x658 arrives before 0x657.
TEST(EditTopBar, NineButtonsSendTheirOwnNumber)
{
    std::vector<unsigned> got;
    QWidget parent;
    CEditTopBar bar(&parent, 1280, [&got](unsigned m, std::intptr_t, std::intptr_t) { got.push_back(m); });
    bar.setGeometry(0, 0, 1280, 40);
    parent.show();

    struct Button
    {
        int id;
        const char16_t *text;
        QRect rect;
    };
    // The first seven buttons have fixed places, 10 pixels apart. The last two are measured from
    // the right edge of the bar: at a width of 1280 they begin at 1155 and 1190.
    const Button buttons[] = {
        {1616, u"下单", QRect(345, 6, 50, 30)},           {1617, u"备注", QRect(405, 6, 50, 30)},
        {1618, u"设置数量", QRect(465, 6, 80, 30)},       {1619, u"追加产品", QRect(555, 6, 80, 30)},
        {1620, u"充值", QRect(645, 6, 50, 30)},           {1621, u"帐号管理", QRect(705, 6, 80, 30)},
        {1622, u"操作帮助", QRect(795, 6, 80, 30)},       {1624, u"最小化", QRect(1280 - 125, 6, 30, 30)},
        {1623, u"返回主页", QRect(1280 - 90, 6, 80, 30)},
    };
    for (const Button &b : buttons) {
        QPushButton *button = bar.button(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->text(), QString::fromUtf16(b.text));
        EXPECT_EQ(button->geometry(), b.rect) << b.id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(got, (std::vector<unsigned>{0x650, 0x651, 0x652, 0x653, 0x654, 0x655, 0x656, 0x658, 0x657}));
    // The ids just below and just above the range give null rather than a neighbouring button.
    EXPECT_EQ(bar.button(1615), nullptr);
    EXPECT_EQ(bar.button(1625), nullptr);

    // This is the caption before any product name is set. setProductName replaces everything after
    // the colon, the exclamation mark included.
    EXPECT_EQ(bar.labelText(), QStringLiteral("正在编辑:10寸20页白金相册!"));
    EXPECT_EQ(bar.label()->geometry(), QRect(20, 6, 320, 30));
    bar.setProductName(QStringLiteral("相册"));
    EXPECT_EQ(bar.labelText(), QStringLiteral("正在编辑:相册"));
}

// The buttons keep their rectangles; every caption is shown whole inside its button, "最小化" in
// its 30 pixels too.
TEST(EditTopBar, EveryCaptionFitsInsideItsButton)
{
    QWidget parent;
    // No button is clicked in this test, so an empty message callback is enough.
    CEditTopBar bar(&parent, 1920, {});
    bar.setGeometry(0, 0, 1920, 40);
    parent.show();
    for (int id = CEditTopBar::kFirstButtonId; id < CEditTopBar::kFirstButtonId + CEditTopBar::kButtonCount; ++id) {
        const QPushButton *b = bar.button(id);
        ASSERT_NE(b, nullptr);
        QStyleOptionButton opt;
        // initFrom takes over the general state of the widget, such as rectangle, font metrics and
        // palette, but not the caption, which is therefore set separately.
        opt.initFrom(b);
        opt.text = b->text();
        // The style's contents rectangle leaves out the button's border, so a caption as wide as
        // the whole button would still fail.
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const QFontMetrics fm(b->font());
        EXPECT_LE(fm.horizontalAdvance(b->text()), contents.width()) << b->text().toStdString();
        EXPECT_LE(fm.height(), contents.height()) << b->text().toStdString();
    }
    // At a width of 1920 the button begins at 1795, which shows that it follows the right edge.
    EXPECT_EQ(bar.button(1624)->geometry(), QRect(1920 - 125, 6, 30, 30));
}

class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Profile::forgetAll();
        m_parent.resize(1280, 738);
        ProgramSettings settings;
        settings.programDir = m_dir.path() + u'/';
        settings.workpath = m_dir.path() + QStringLiteral("/data/");
        m_frame.SetSettings(settings);
        m_frame.SetDisplayRect(QRect(0, 0, 1280, 738));
        m_frame.init(&m_parent, [this](unsigned m, std::intptr_t, std::intptr_t) { m_sent.push_back(m); });
    }

    FrameTestAccess parts() const { return FrameTestAccess(&m_frame); }

    QTemporaryDir m_dir;
    QWidget m_parent;
    CFrameMainWnd m_frame;
    std::vector<unsigned> m_sent;
    ScopedUser m_user;
    RecordingDesktop m_desktop;
};

TEST_F(FrameTest, InitCreatesTheChildrenOnTheirRectangles)
{
    // Created as a child with an empty rectangle: out of view until a product opens.
    EXPECT_EQ(m_frame.parentWidget(), &m_parent);
    EXPECT_TRUE(m_frame.geometry().isEmpty());
    const int W = 1280, H = 738;
    auto rect = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };

    ASSERT_NE(parts().toolBar(), nullptr);
    EXPECT_EQ(parts().toolBar()->geometry(), rect(5, 50, 65, 500));
    ASSERT_NE(parts().pageView(), nullptr);
    EXPECT_EQ(parts().pageView()->geometry(), rect(120, 50, W - 60, H - 190));
    ASSERT_NE(parts().topBar(), nullptr);
    EXPECT_EQ(parts().topBar()->geometry(), rect(0, 0, W, 40));
    ASSERT_NE(parts().navBar(), nullptr);
    EXPECT_EQ(parts().navBar()->geometry(), rect((W - 650) / 2 + 40, H - 180, (W - 650) / 2 + 670, H - 156));
    ASSERT_NE(parts().libTabBar(), nullptr);
    EXPECT_EQ(parts().libTabBar()->geometry(), rect(0, H - 155, W, H));
    ASSERT_NE(parts().printDesk(), nullptr);
    EXPECT_EQ(parts().printDesk()->geometry(), rect(0, 50, W, H));
    // Each child window carries its window number as its name.
    const std::pair<QWidget *, const char *> numbered[] = {
        {parts().toolBar(), "1002"}, {parts().topBar(), "1004"},   {parts().libTabBar(), "1005"},
        {parts().navBar(), "1006"},  {parts().pageView(), "1008"}, {parts().printDesk(), "1009"}};
    for (const auto &[w, id] : numbered)
        EXPECT_EQ(w->objectName(), QLatin1String(id));
    // The upload dialog has no owner; the photo-print window writes into its list.
    CUpLoadDlg *upload = uploadDialog();
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->parentWidget(), nullptr);
    EXPECT_EQ(upload->geometry(), rect(-2, 502, 72, 602));
}

TEST_F(FrameTest, SetGwebReachesThePhotoPrintWindowAndTheLibraries)
{
    m_frame.SetGweb(QStringLiteral("shop.example"));
    EXPECT_EQ(parts().printDesk()->host(), QStringLiteral("shop.example"));
    EXPECT_EQ(parts().libTabBar()->host(), QStringLiteral("shop.example"));
}

TEST_F(FrameTest, TopUpAccountAndHelpOpenTheShopsPagesInTheBrowser)
{
    struct Case
    {
        int port;
        unsigned message;
        QString url;
    };
    // Top-up and account management lead to the same login page. As with package addresses, port
    // 80 is left out and another port follows the host.
    const Case cases[] = {
        {80, 0x654, QStringLiteral("http://shop.example/zadadirud/cmanage/clogin.asp")},
        {80, 0x655, QStringLiteral("http://shop.example/zadadirud/cmanage/clogin.asp")},
        {80, 0x656, QStringLiteral("http://shop.example/zadadirud/help/index.htm")},
        {8080, 0x654, QStringLiteral("http://shop.example:8080/zadadirud/cmanage/clogin.asp")},
        {8080, 0x656, QStringLiteral("http://shop.example:8080/zadadirud/help/index.htm")},
    };
    for (const Case &c : cases) {
        m_desktop.opened.clear();
        ProgramSettings settings;
        settings.web = QStringLiteral("shop.example");
        settings.httpport = c.port;
        settings.workpath = m_dir.path() + QStringLiteral("/data/");
        // The settings are replaced on a frame that is already initialised, once per row; the
        // links must use the latest host and port without another init.
        m_frame.SetSettings(settings);
        m_frame.handleMessage(c.message);
        EXPECT_EQ(m_desktop.opened, QStringList{c.url}) << c.message;
    }
    // These pages open through the desktop alone; the parent window hears nothing of them.
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(FrameTest, TopBarButtonsDriveTheFrame)
{
    m_frame.SetGweb(QStringLiteral("shop.example"));
    CEditTopBar *bar = parts().topBar();
    m_parent.show();
    QTest::mouseClick(bar->button(1624), Qt::LeftButton); // 最小化
    EXPECT_EQ(m_sent, std::vector<unsigned>{UM_MINIMIZE_MAIN});
    QTest::mouseClick(bar->button(1622), Qt::LeftButton); // 操作帮助
    EXPECT_EQ(m_desktop.opened, QStringList{QStringLiteral("http://shop.example/zadadirud/help/index.htm")});
}

TEST_F(FrameTest, HomeCancelledStaysInTheEditor)
{
    m_user.prompter.queueLeave(LeaveChoice::Stay);
    m_frame.handleMessage(0x657);
    EXPECT_EQ(m_user.prompter.leaveAsked, 1);
    EXPECT_TRUE(m_sent.empty());
}

} // namespace

#include "gbk.h"
#include <QFile>
#include <QFontDatabase>

namespace {

TEST_F(FrameTest, SysFontListHoldsTheInstalledFamiliesTheFileNames)
{
    // The families depend on the machine, so the test takes the first one it finds and is skipped
    // where there is none.
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no font installed";
    EXPECT_FALSE(m_frame.GetSysFontList()); // no file yet
    EXPECT_TRUE(m_frame.sysFontList().isEmpty());

    QFile f(m_dir.filePath("fontsys.zel"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One installed family and one made-up name, both in brackets; the made-up one must not reach
    // the list.
    f.write(gbk::encode(u'[' + families.front() + QStringLiteral("][没有这种字体]")));
    f.close();
    // The second call has to read the folder again: the failure before the file existed must not
    // be remembered.
    EXPECT_TRUE(m_frame.GetSysFontList());
    EXPECT_EQ(m_frame.sysFontList(), QStringList{families.front()});
}

} // namespace

// A frame made inside a window already on show has its children in the same state as one made
// before the window is shown: children made after their parent was shown would stay hidden (the
// top bar with "下单" and "返回主页" among them).
TEST(FrameInit, ChildrenOfAFrameMadeInAWindowOnShowAreShownAsUsual)
{
    QTemporaryDir dir;
    auto visibleChildren = [&](bool parentShownFirst) {
        Profile::forgetAll();
        QWidget parent;
        parent.resize(1280, 738);
        if (parentShownFirst)
            parent.show();
        CFrameMainWnd frame;
        ProgramSettings settings;
        settings.programDir = dir.path() + u'/';
        settings.workpath = dir.path() + QStringLiteral("/data/");
        frame.SetSettings(settings);
        frame.SetDisplayRect(QRect(0, 0, 1280, 738));
        frame.init(&parent, [](unsigned, std::intptr_t, std::intptr_t) {});
        parent.show();
        const FrameTestAccess parts(&frame);
        const QWidget *children[] = {parts.toolBar(), parts.topBar(),    parts.pageView(),
                                     parts.navBar(),  parts.libTabBar(), parts.printDesk()};
        QList<bool> shown;
        for (const QWidget *w : children)
            shown.append(w && w->isVisibleTo(&frame));
        return shown;
    };
    const QList<bool> usual = visibleChildren(false);
    ASSERT_TRUE(usual.contains(true)); // some children are on show with the frame
    EXPECT_EQ(visibleChildren(true), usual);
}
