// "自动填充" through the real editor frame against devshop's single-page album: the photo panel's
// photos opened through the pickers, the panel's button fills the empty frames of every page (the
// shown page shows them at once), and one undo of the frame takes them all out again.
#include "clibtabbar.h"
#include "editsession.h"
#include "layerkinds.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "pageviewwnd.h"
#include "photopanel.h"
#include "picbutton.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testphotos.h"
#include "thumblist.h"
#include "uiwait.h"

#include <QDate>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

class AutofillFrameTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }
    int emptyFrames() const
    {
        int n = 0;
        for (int p = 1; p <= session()->pageCount(); ++p)
            for (const auto &l : session()->pages().page(p)->layers)
                n += needsPhoto(l->layerclass) && !l->hasPhoto() && session()->pages().page(p)->noedit != 1;
        return n;
    }
    ScopedUser m_user;
};

TEST_F(AutofillFrameTest, ThePanelsButtonFillsEveryEmptyFrameAndOneUndoEmptiesThem)
{
    const QString run = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000322");
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), run, 10, 8, QStringLiteral("T1001"),
                                       QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                       QString()));
    auto *tabs = m_frame->findChild<CLibTabBar *>(QString::number(CLibTabBar::kId));
    auto *panel = m_frame->findChild<CPhotoPanel *>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(tabs->tabButton(1415), Qt::LeftButton);

    // Nothing in the panel yet: the customer is told where the photos come from.
    QTest::mouseClick(panel->autofillButton(), Qt::LeftButton);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("请先点击“打开照片”,把要用的照片放进照片库。"));

    QStringList photos;
    for (int i = 0; i < 8; ++i) {
        const bool tall = i % 3 == 1;
        photos << writePhoto(m_data.base() + QStringLiteral("/camera/IMG_%1.jpg").arg(i), tall ? 1200 : 1600,
                             tall ? 1600 : 1200, quint32(i + 1), 90, 14);
        QFile f(photos.last());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(QDate(2019, 7, 1), QTime(9, i)), QFileDevice::FileModificationTime);
    }
    m_user.pickers.queueFiles(photos);
    QTest::mouseClick(panel->openButton(), Qt::LeftButton);
    ASSERT_EQ(panel->list()->paths().size(), photos.size());
    ASSERT_TRUE(uiwait::waitFor([&] { return !panel->list()->isLoading(); }, 20000));

    ASSERT_EQ(emptyFrames(), 6);
    const int steps = session()->undoStack()->count();
    QTest::mouseClick(panel->autofillButton(), Qt::LeftButton);
    EXPECT_EQ(emptyFrames(), 0);
    EXPECT_EQ(session()->undoStack()->count(), steps + 1);
    // The cover on show holds the first photos taken, drawn into its frames.
    auto *view = m_frame->findChild<CPageViewWnd *>(QStringLiteral("1008"));
    PageEditor *e = view->editor(CPageViewWnd::kLeftWndId);
    int shown = 0;
    for (int i = 0; i < e->layerCount(); ++i)
        shown += e->layerView(i)->hasPhoto() ? 1 : 0;
    EXPECT_EQ(shown, 2);
    if (const QString dir = qEnvironmentVariable("LV_PREFLIGHT_SHOTS"); !dir.isEmpty()) {
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/autofill-page.png"));
    }

    // One undo of the frame: every frame is empty again.
    m_frame->handleMessage(CMD_UNDO);
    EXPECT_EQ(emptyFrames(), 6);
    for (int i = 0; i < e->layerCount(); ++i)
        EXPECT_FALSE(e->layerView(i)->hasPhoto()) << i;
}

} // namespace
