// The check before ordering through the real editor frame against devshop's single-page album:
// "检查作品" lists the faults in its dialog and a double click goes to the page and selects the
// item; "下单" shows the same list first, "返回修改" stays in the editor and "仍然下单" goes on
// to the upload wait; a product without faults is ordered without a list.
#include "cedittopbar.h"
#include "cpreflightdlg.h"
#include "cwaituploaddlg.h"
#include "designprompter.h"
#include "editsession.h"
#include "layerkinds.h"
#include "onmodal.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "pageviewwnd.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testphotos.h"
#include "workeditwnd.h"

#include <QDate>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The scripted user, except that the check's list is the editor's own dialog.
class ListingUser : public ScriptedPrompter
{
public:
    FaultChoice reviewFaults(const QList<PreflightFault> &faults, bool ordering) override
    {
        faultsShown.append(faults);
        return DesignPrompter().reviewFaults(faults, ordering);
    }
};

QStringList rowsOf(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows << cells.join(u'|');
    }
    return rows;
}

class PreflightFrameTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        setPrompter(&m_user);
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        const QString run = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000321");
        ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), run, 10, 8, QStringLiteral("T1001"),
                                           QStringLiteral("10寸单页相册"), QStringLiteral("1000"),
                                           QStringLiteral("album"), QString()));
        m_view = m_frame->findChild<CPageViewWnd *>(QStringLiteral("1008"));
        ASSERT_NE(m_view, nullptr);
    }
    void TearDown() override
    {
        setPrompter(nullptr);
        ShopFrameTest::TearDown();
    }
    PageEditor *editor() const { return m_view->editor(CPageViewWnd::kLeftWndId); }
    // Drops `photo` onto layer `index` of the shown page; a file below 150001 bytes is taken
    // when the editor asks.
    bool dropOnto(int index, const QString &photo)
    {
        if (QFileInfo(photo).size() < 150001)
            m_user.queue(Prompter::Yes);
        CWorkEditWnd *wnd = m_view->workEditWnd(CPageViewWnd::kLeftWndId);
        const QPoint release = wnd->mapToGlobal(editor()->layerView(index)->box().center());
        return m_view->dropItem(release - QPoint(20, 20), release, PageEditor::DropPhoto, photo);
    }
    int layerShowing(const QString &fileName) const
    {
        for (int i = 0; i < editor()->layerCount(); ++i)
            if (editor()->layerView(i)->record()->photofile.endsWith(fileName))
                return i;
        return -1;
    }
    // With LV_PREFLIGHT_SHOTS naming a folder, the screen is saved there.
    static void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("LV_PREFLIGHT_SHOTS");
        if (dir.isEmpty())
            return;
        QApplication::processEvents();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    void clickCheck() const
    {
        auto *bar = m_frame->findChild<CEditTopBar *>(QString::number(CEditTopBar::kId));
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar->button(MSG_CHECK_PRODUCT), Qt::LeftButton);
    }

    ListingUser m_user;
    CPageViewWnd *m_view = nullptr;
};

TEST_F(PreflightFrameTest, TheCheckListsTheFaultsAndADoubleClickSelectsTheItem)
{
    // The cover's bordered frame gets a 500 x 340 photo, far too small for its 3.4 x 3.6 inches.
    int frame = -1;
    for (int i = 0; i < editor()->layerCount(); ++i)
        if (editor()->layerView(i)->kind() == LAYER_PHOTO)
            frame = i;
    ASSERT_NE(frame, -1);
    const QString small = writePhoto(m_data.base() + QStringLiteral("/camera/small.jpg"), 500, 340);
    ASSERT_TRUE(dropOnto(frame, small)) << m_user.texts().join(u'|').toStdString();
    const int placed = layerShowing(QStringLiteral("small.jpg"));
    ASSERT_NE(placed, -1);
    editor()->clearSelection();

    QStringList rows;
    bool offersOrder = true;
    OnModal<CPreflightDlg> look([&](CPreflightDlg *dlg) {
        rows = rowsOf(dlg->list());
        offersOrder = dlg->orderAnywayButton() != nullptr;
        shot("preflight-list");
        for (int i = 0; i < dlg->list()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = dlg->list()->topLevelItem(i);
            if (item->text(2) == QStringLiteral("精度低")) {
                const QPoint at = dlg->list()->visualItemRect(item).center();
                QTest::mouseClick(dlg->list()->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(dlg->list()->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
        dlg->reject();
    });
    clickCheck();
    ASSERT_EQ(look.seen(), 1);
    EXPECT_FALSE(offersOrder); // the button's check orders nothing
    // The cover's other frame and the frames of pages 2 and 3 are empty; the photo is soft.
    EXPECT_TRUE(rows.contains(
        QStringLiteral("封面|照片框%1 (small.jpg)|精度低|照片精度约94 ppi,低于150 ppi,印出来可能模糊").arg(placed + 1)))
        << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("|空照片框|")).size(), 5) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("第2页|")).size(), 2) << rows.join(u'\n').toStdString();
    // Back on the cover, the soft photo is selected for the customer to change it.
    EXPECT_EQ(editor()->pageIndex(), 1);
    EXPECT_EQ(editor()->selectedLayer(), placed);
    EXPECT_TRUE(editor()->isActive());
}

TEST_F(PreflightFrameTest, OrderingShowsTheListFirstAndOrdersAnywayOnlyWhenTold)
{
    // "返回修改": the editor stays, nothing is uploaded.
    {
        bool offersOrder = false;
        OnModal<CPreflightDlg> fix([&](CPreflightDlg *dlg) {
            offersOrder = dlg->orderAnywayButton() != nullptr;
            QTest::mouseClick(dlg->fixButton(), Qt::LeftButton);
        });
        OnModal<CWaitUploadDlg> noWait([](CWaitUploadDlg *dlg) { dlg->reject(); });
        m_frame->handleMessage(MSG_ORDER);
        ASSERT_EQ(fix.seen(), 1);
        EXPECT_TRUE(offersOrder);
        EXPECT_EQ(noWait.seen(), 0);
        EXPECT_TRUE(session()->isEditing());
    }

    // "仍然下单": the order goes on to the upload wait (cancelled here), with no second
    // question about the empty frames the list named.
    const int questions = int(m_user.asked.size());
    OnModal<CPreflightDlg> anyway(
        [](CPreflightDlg *dlg) { QTest::mouseClick(dlg->orderAnywayButton(), Qt::LeftButton); });
    OnModal<CWaitUploadDlg> wait([](CWaitUploadDlg *dlg) { dlg->reject(); });
    m_frame->handleMessage(MSG_ORDER);
    EXPECT_EQ(anyway.seen(), 1);
    EXPECT_EQ(wait.seen(), 1);
    EXPECT_EQ(m_user.asked.size(), questions) << m_user.texts().join(u'|').toStdString();
}

TEST_F(PreflightFrameTest, AProductWithoutFaultsShowsNoList)
{
    // Every frame of the editable pages gets a sharp photo.
    const QString sharp = writePhoto(m_data.base() + QStringLiteral("/camera/sharp.jpg"), 3000, 2400, 5);
    for (int n = 1; n <= 3; ++n) {
        for (int i = 0; i < editor()->layerCount(); ++i) {
            if (needsPhoto(editor()->layerView(i)->kind()) && !editor()->layerView(i)->hasPhoto()) {
                ASSERT_TRUE(dropOnto(i, sharp)) << n << ' ' << i;
            }
        }
        m_frame->handleMessage(MSG_NEXT_PAGE);
    }
    m_frame->handleMessage(MSG_FIRST_PAGE);
    ASSERT_TRUE(session()->isOpenProductComplete());

    clickCheck();
    EXPECT_TRUE(m_user.faultsShown.isEmpty());
    ASSERT_FALSE(m_user.asked.isEmpty());
    EXPECT_EQ(m_user.asked.last().text, QStringLiteral("检查完毕,没有发现问题,可以放心下单。"));

    OnModal<CWaitUploadDlg> wait([](CWaitUploadDlg *dlg) { dlg->reject(); });
    m_frame->handleMessage(MSG_ORDER);
    EXPECT_EQ(wait.seen(), 1);
    EXPECT_TRUE(m_user.faultsShown.isEmpty());
}

} // namespace
