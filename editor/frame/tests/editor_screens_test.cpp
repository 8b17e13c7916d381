// Screens worth looking at, under X11 with LV_EDITOR_SHOTS naming a folder: the message that
// refuses a file which is no picture (the real message box), the text dialog naming characters
// that cannot be printed, and a gradient background brought back from the order's files after
// the order was left and continued.
#include "backcolorpage.h"
#include "clibtabbar.h"
#include "editsession.h"
#include "layerkinds.h"
#include "onmodal.h"
#include "orderjourney.h"
#include "pageeditor.h"
#include "pageviewwnd.h"
#include "picbutton.h"
#include "profile.h"
#include "qtprompter.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testfiles.h"
#include "textattrdlg.h"
#include "textview.h"
#include "unfinishedorderdlg.h"
#include "workeditwnd.h"

#include <QDate>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kGoHome = 0x657;

class EditorScreensTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("LV_EDITOR_SHOTS");
        if (m_dir.isEmpty())
            GTEST_SKIP() << "LV_EDITOR_SHOTS names no folder";
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }
    void save(QWidget *w, const char *name) const
    {
        ASSERT_TRUE(w->grab().save(m_dir + u'/' + QLatin1String(name) + QStringLiteral(".png")));
    }
    CPageViewWnd *view() const { return parts().pageView(); }

    QString m_dir;
    ScopedUser m_user;
};

TEST_F(EditorScreensTest, RefusedFileTextWarningAndRestoredGradient)
{
    const QString run =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000456");
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), run, 10, 8, QStringLiteral("T1001"),
                                       QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                       QString()));
    PageEditor *e = view()->editor(CPageViewWnd::kLeftWndId);
    ASSERT_TRUE(e->hasPage());
    CWorkEditWnd *wnd = view()->workEditWnd(CPageViewWnd::kLeftWndId);

    // 1. A text file named like a photo, dropped on the page: the real message box names it.
    const QString text = m_data.base() + QStringLiteral("/camera/notaphoto.jpg");
    ASSERT_TRUE(writeFile(text, "just twenty bytes..\n"));
    {
        QtPrompter real;
        setPrompter(&real);
        OnModal<QMessageBox> box([&](QMessageBox *b) {
            EXPECT_TRUE(b->text().contains(QStringLiteral("notaphoto.jpg")));
            save(b, "refused-file");
            b->accept();
        });
        const QPoint at = wnd->mapToGlobal(wnd->rect().center());
        view()->dropItem(at, at, PageEditor::DropPhoto, text);
        EXPECT_EQ(box.seen(), 1);
        setPrompter(&m_user.prompter);
    }

    // 2. The text dialog with characters the print cannot carry typed in.
    {
        CTextRecord record;
        CTextView::initNewRecord(record);
        CTextAttrDlg dlg(&record, true, QPoint(10, 10), {}, m_frame.get());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.textEdit()->insertPlainText(QStringLiteral("快乐健康🎉❤️\n宝宝😊满月 ©"));
        EXPECT_TRUE(dlg.unprintableNote()->isVisible());
        save(&dlg, "text-dialog-unprintable");
        dlg.reject();
    }

    // 3. A gradient on the page, the order left and continued: the page as it comes back.
    const QString gradient = m_data.path(QStringLiteral("backcolor/thumb/g03.gif"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(gradient).path()));
    QImage picture(320, 256, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient g(0, 0, 320, 256);
    g.setColorAt(0, QColor(255, 190, 60));
    g.setColorAt(1, QColor(60, 120, 220));
    painter.fillRect(picture.rect(), g);
    painter.end();
    ASSERT_TRUE(picture.save(gradient, "PNG"));
    const QPoint at = wnd->mapToGlobal(QPoint(20, 20));
    ASSERT_TRUE(view()->dropItem(at, at, PageEditor::DropGradient, gradient));
    ASSERT_NE(session()->pages().page(1)->background, nullptr);
    save(&m_parent, "gradient-dropped");
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame->handleMessage(kGoHome);
    ASSERT_TRUE(QFile::remove(gradient)); // the library's file is gone: the order's copy is used
    Profile::forgetAll();
    OnModal<CUnfinishedOrderDlg> choose(orderjourney::chooseFirst);
    m_frame->ShowHOList();
    ASSERT_EQ(choose.seen(), 1);
    const CPageRecord *page = session()->pages().page(1);
    ASSERT_NE(page->background, nullptr);
    EXPECT_EQ(page->background->layerclass, LAYER_BGGRADIENT);
    QCoreApplication::processEvents();
    save(&m_parent, "gradient-restored");

    // 4. The background tab with its self-designed list: the action button's caption whole.
    auto *tabs = parts().libTabBar();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->tabButton(1417), Qt::LeftButton);
    auto *colours = m_frame->findChild<CBackColorPage *>();
    ASSERT_NE(colours, nullptr);
    QTest::mouseClick(colours->button(CBackColorPage::kShowPagePicturesCommand), Qt::LeftButton);
    save(colours, "background-tab");
}

} // namespace
