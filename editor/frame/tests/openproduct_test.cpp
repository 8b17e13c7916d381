// The frame showing what the edit session opened: a photo-print product brings up the
// photo-print window with the order, going home takes it away. The order itself is the session's
// (its tests); here only what the windows do with it.
#include "cframemainwnd.h"
#include "cprintdeskmain.h"
#include "cuploaddlg.h"
#include "framewindows.h"
#include "programsettings.h"
#include "scripteduser.h"
#include "tempdatadir.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Builds a frame inside a parent widget and records the numbers of the messages it sends to that
// parent. The frame becomes a child of m_parent and is also a member, so it must stay declared
// after m_parent: it is then destroyed first and takes itself off the parent's child list, and the
// parent does not delete it a second time.
class OpenProductTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_parent.resize(1280, 738);
        ProgramSettings settings;
        settings.programDir = m_data.base() + u'/';
        settings.workpath = m_data.data();
        settings.web = QStringLiteral("shop.example");
        m_frame.SetSettings(settings);
        m_frame.SetDisplayRect(QRect(0, 0, 1280, 738));
        // Settings and display rectangle are handed over before init creates the child windows.
        // The callback drops both message parameters, so the tests compare message numbers alone.
        m_frame.init(&m_parent, [this](unsigned m, std::intptr_t, std::intptr_t) { m_sent.push_back(m); });
    }
    bool sent(unsigned m) const { return std::find(m_sent.begin(), m_sent.end(), m) != m_sent.end(); }
    // Opens with the kind code "0001", which counts as a print kind; pcode and run number are left
    // to the test.
    bool openPrint(const QString &pcode, const QString &run)
    {
        return m_frame.OpenAnProduct(pcode, run, 6, 4, QStringLiteral("T9"), QStringLiteral("冲印"),
                                     QStringLiteral("0001"), QStringLiteral("print"), QString());
    }
    // Child windows carry their decimal id as object name, which is what findChild looks for.
    CPrintDeskMain *desk() { return m_frame.findChild<CPrintDeskMain *>(QString::number(CPrintDeskMain::kId)); }

    TempDataDir m_data;
    ScopedUser m_user;
    QWidget m_parent;
    CFrameMainWnd m_frame;
    std::vector<unsigned> m_sent;
};

TEST_F(OpenProductTest, PrintProductShowsThePhotoPrintWindowWithTheOrder)
{
    ASSERT_TRUE(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")));
    EXPECT_TRUE(m_frame.isPrintProduct());
    EXPECT_EQ(m_frame.runNumber(), QStringLiteral("20190107123"));
    EXPECT_EQ(m_frame.basketSize(), 1);
    EXPECT_TRUE(sent(UM_HIDE_PAGE));
    EXPECT_FALSE(sent(UM_GO_HOME));
    EXPECT_EQ(m_frame.geometry(), QRect(0, 0, 1280, 738));
    ASSERT_NE(desk(), nullptr);
    // The parent is never shown here, so isVisible() would be false in any case; isVisibleTo asks
    // whether the window would appear together with the frame.
    EXPECT_TRUE(desk()->isVisibleTo(&m_frame));
    // The date comes from the first eight digits of the run number: 20190107 becomes 2019-1-7,
    // without leading zeros.
    EXPECT_EQ(desk()->orderDate(), QStringLiteral("2019-1-7"));
    EXPECT_EQ(desk()->runNumber(), QStringLiteral("20190107123"));
    EXPECT_EQ(desk()->pcode(), QStringLiteral("P01"));
    EXPECT_EQ(desk()->makeNumber(), 1);
    ASSERT_NE(uploadDialog(), nullptr);
    // Before a product opens, the dialog has its top at 502 and is 100 high; opening a print
    // product puts it at 392 with a height of 94.
    EXPECT_EQ(uploadDialog()->geometry(), QRect(-2, 392, 74, 94));
    EXPECT_EQ(uploadDialog()->runNumber(), QStringLiteral("20190107123"));
}

TEST_F(OpenProductTest, RefusedLinkGoesHomeWithTheReason)
{
    EXPECT_FALSE(openPrint(QStringLiteral("P01"), QString())); // no order to join
    EXPECT_TRUE(sent(UM_GO_HOME));
    EXPECT_FALSE(sent(UM_HIDE_PAGE));
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_frame.basketSize(), 0);
}

TEST_F(OpenProductTest, HomeFromAPrintProductAsksAsFromADesignedOne)
{
    ASSERT_TRUE(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")));
    m_sent.clear();
    m_user.prompter.queueLeave(LeaveChoice::Stay);
    m_frame.handleMessage(0x657);
    EXPECT_EQ(m_user.prompter.leaveAsked, 1);
    EXPECT_TRUE(m_sent.empty());
    EXPECT_TRUE(desk()->isVisibleTo(&m_frame));
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame.handleMessage(0x657);
    EXPECT_EQ(m_user.prompter.leaveAsked, 2);
    EXPECT_EQ(m_sent, std::vector<unsigned>{UM_GO_HOME});
    EXPECT_EQ(m_frame.basketSize(), 0);
    EXPECT_TRUE(m_frame.orderFileList().isEmpty());
    EXPECT_FALSE(uploadDialog()->isVisible());
}

} // namespace
