// A customer's whole edit through the real editor frame against devshop: the two-page album is
// opened, photos are dropped into the cover's frames, one is moved with the mouse and turned with
// the tool bar, a text is added through the text dialog, undone and redone with the keyboard,
// pages are turned with the navigation bar and the keys, and the editor goes home keeping the
// order. The edit file then reads back into the same records.
#include "browserview.h"
#include "cedittoolbar.h"
#include "clibtabbar.h"
#include "cpagenavbar.h"
#include "datadir.h"
#include "editsession.h"
#include "librarypage.h"
#include "onmodal.h"
#include "outframewnd.h"
#include "pagecomposer.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "pagesnapshot.h"
#include "pageviewwnd.h"
#include "photopanel.h"
#include "picbutton.h"
#include "placementbox.h"
#include "producteditfile.h"
#include "programsettings.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "shopframe.h"
#include "tempdatadir.h"
#include "testphotos.h"
#include "textattrdlg.h"
#include "thumblist.h"
#include "windowids.h"
#include "workeditwnd.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace {

constexpr const char *kRun = "20190107000123";

class EditingTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        // The window is active, as the customer's is: the keys go to it.
        m_parent.show();
        m_parent.activateWindow();
        QApplication::setActiveWindow(&m_parent);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_parent));
        // the data directory's folders, as the settings make them when it is chosen
        ASSERT_TRUE(DataDir(m_data.data()).createLayout());
        for (int i = 0; i < 3; ++i)
            m_photos << writePhoto(m_data.base() + QStringLiteral("/photos/p%1.jpg").arg(i), 1800, 1200,
                                   quint32(i + 1));
    }

    // The question of the tool bar's "delete all", answered No with the mouse: how often it came
    // up, and over which window.
    struct BoxSeen
    {
        int seen = 0;
        QWidget *parent = nullptr;
        bool modal = false;
    };
    BoxSeen answerDeleteAllWithNo()
    {
        BoxSeen b;
        OnModal<QMessageBox> no([&](QMessageBox *box) {
            b.parent = box->parentWidget();
            b.modal = box->isModal();
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        auto *toolBar = parts().toolBar();
        if (!toolBar) {
            ADD_FAILURE() << "no tool bar";
            return b;
        }
        QTest::mouseClick(toolBar->button(1217), Qt::LeftButton);
        b.seen = no.seen();
        return b;
    }

    // With LV_EDITING_SHOTS naming a folder, the editor's window is saved there as a picture at
    // the steps worth looking at.
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("LV_EDITING_SHOTS");
        if (!dir.isEmpty())
            m_parent.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    CPageViewWnd *view() const { return parts().pageView(); }
    CWorkEditWnd *window(int id) const { return view()->workEditWnd(id); }
    PageEditor *editor(int id) const { return view()->editor(id); }

    ScopedUser m_user;
    QStringList m_photos;
};

TEST_F(EditingTest, AlbumEditedThroughTheWindowsIsKept)
{
    // The page-count dialog is closed without OK: the template's six pages.
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P02"), QString::fromLatin1(kRun), 8, 8, QStringLiteral("T2001"),
                                       QStringLiteral("8寸对开相册"), QStringLiteral("1003"), QStringLiteral("album"),
                                       QStringLiteral("spread")));
    ASSERT_EQ(session()->pageCount(), 6);
    // Facing pages: the cover alone on the right half, with its composed image.
    CWorkEditWnd *cover = window(CPageViewWnd::kRightWndId);
    ASSERT_TRUE(cover->isVisible());
    EXPECT_FALSE(window(CPageViewWnd::kLeftWndId)->isVisible());
    PageEditor *e = editor(CPageViewWnd::kRightWndId);
    ASSERT_EQ(e->pageIndex(), 1);
    ASSERT_FALSE(e->image().isNull());
    EXPECT_EQ(e->image().size(), cover->size());

    // Photos dropped into the cover's two frames, as from the photo panel.
    EXPECT_EQ(m_frame->DropPhotos(m_photos), 2);
    EXPECT_EQ(session()->uploadList().size(), 2u);
    CPageRecord &page1 = *session()->pages().page(1);
    int withPhoto = 0;
    for (const auto &l : page1.layers)
        withPhoto += l->hasPhoto() ? 1 : 0;
    EXPECT_EQ(withPhoto, 2);

    // The heart frame (it may move) dragged with the mouse, then turned with the tool bar.
    int heart = -1;
    for (int i = 0; i < e->layerCount(); ++i)
        if (e->layerView(i)->record()->resmodif == 1 && e->layerView(i)->kind() == LAYER_MASKPHOTO)
            heart = i;
    ASSERT_GE(heart, 0);
    CLayerRecord *heartRecord = e->layerView(heart)->record();
    const PixRect heartBefore = heartRecord->oposrect;
    const QPoint from = e->layerView(heart)->box().center();
    QTest::mousePress(cover, Qt::LeftButton, {}, from);
    QTest::mouseMove(cover, from + QPoint(10, 5));
    QTest::mouseMove(cover, from + QPoint(25, 12));
    QTest::mouseRelease(cover, Qt::LeftButton, {}, from + QPoint(25, 12));
    ASSERT_EQ(e->selectedLayer(), 0);
    EXPECT_EQ(e->layerView(0)->record(), heartRecord);
    EXPECT_NE(heartRecord->oposrect, heartBefore);
    auto *toolBar = parts().toolBar();
    ASSERT_NE(toolBar, nullptr);
    QTest::mouseClick(toolBar->button(1221), Qt::LeftButton);
    EXPECT_EQ(heartRecord->photoangle, 90);

    // A text added through the text dialog: nothing of text selected, so a new one.
    OnModal<CTextAttrDlg> typing([](CTextAttrDlg *dlg) {
        dlg->textEdit()->setPlainText(QStringLiteral("我们的夏天"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(toolBar->button(1215), Qt::LeftButton);
    EXPECT_EQ(typing.seen(), 1);
    ASSERT_EQ(page1.textCount(), 2);
    EXPECT_EQ(page1.text(0)->textstr, QStringLiteral("我们的夏天"));

    shot("cover-edited");

    // Ctrl+Z takes the text away, Ctrl+Y brings it back (in the editor's window, active again
    // once the dialog has gone).
    m_parent.activateWindow();
    QApplication::setActiveWindow(&m_parent);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_parent));
    QTest::keyClick(m_parent.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page1.textCount(), 1);
    QTest::keyClick(m_parent.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(page1.textCount(), 2);

    // Next page with the navigation bar: pages 2 and 3 side by side; Page Up back to the cover.
    auto *nav = parts().navBar();
    auto *next = nav->findChild<CPicButton *>(QStringLiteral("1517"));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(session()->currentPage(), 2);
    EXPECT_EQ(editor(CPageViewWnd::kLeftWndId)->pageIndex(), 2);
    EXPECT_EQ(editor(CPageViewWnd::kRightWndId)->pageIndex(), 3);
    EXPECT_EQ(nav->labels().left, QStringLiteral("第2页"));
    EXPECT_EQ(nav->labels().right, QStringLiteral("第3页"));
    shot("pages-2-3");
    QTest::keyClick(m_parent.windowHandle(), Qt::Key_PageUp);
    EXPECT_EQ(session()->currentPage(), 1);
    EXPECT_EQ(editor(CPageViewWnd::kRightWndId)->pageIndex(), 1);
    EXPECT_EQ(nav->labels().right, QStringLiteral("封面"));

    // Saved, the pages are what the edit file holds.
    m_frame->SaveEditData();
    const QString editFile = session()->productEditPath();
    std::vector<PageSnapshot> kept;
    for (const auto &p : session()->pages())
        kept.push_back(PageSnapshot::take(*p));
    const QString folder = session()->orderFolder();
    const int make = session()->makeNumber();
    ASSERT_TRUE(session()->waitForPreviews());

    // Home, keeping the order.
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame->handleMessage(0x657);
    EXPECT_NE(std::find(m_sent.begin(), m_sent.end(), UM_GO_HOME), m_sent.end());
    EXPECT_EQ(session()->pageCount(), 0);

    PageList restored;
    ProductEditFile::restorePages(editFile, 6, restored);
    ASSERT_EQ(restored.pageCount(), 6);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        PageSnapshot want = kept[size_t(n - 1)];
        // a framed photo layer without photo is not restored
        std::erase_if(want.layers, [](const CLayerRecord &l) { return l.layerclass == LAYER_PHOTO && !l.hasPhoto(); });
        const PageSnapshot got = PageSnapshot::take(*restored.page(n));
        ASSERT_EQ(got.layers.size(), want.layers.size());
        for (size_t i = 0; i < want.layers.size(); ++i)
            EXPECT_TRUE(got.layers[i] == want.layers[i]) << "layer " << i;
        ASSERT_EQ(got.texts.size(), want.texts.size());
        for (size_t i = 0; i < want.texts.size(); ++i)
            EXPECT_TRUE(got.texts[i] == want.texts[i]) << "text " << i;
    }
    // The previews of the pages shown, whole 300-dpi JPEGs.
    for (int n = 1; n <= 3; ++n) {
        QImageReader reader(folder + QStringLiteral("mi/%1-%2.jpg").arg(make).arg(n));
        EXPECT_FALSE(reader.read().isNull()) << n;
    }
}

// Undo and redo are the editor window's keys: after a message box has closed they act at once,
// whichever child had the focus before it and without a click on the page first.
TEST_F(EditingTest, UndoKeysWorkRightAfterAMessageBox)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), QString::fromLatin1(kRun), 10, 8, QStringLiteral("T1001"),
                                       QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                       QString()));
    EXPECT_EQ(m_frame->DropPhotos(m_photos.mid(0, 1)), 1);
    const CPageRecord &page1 = *session()->pages().page(1);
    auto photos = [&] {
        int n = 0;
        for (const auto &l : page1.layers)
            n += l->hasPhoto() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(photos(), 1);

    // A real question: "delete all" with nothing selected in the page pressed last, answered No
    // with the mouse. The page editor asks it naming no window; it comes up over the editor's
    // window, modal to it.
    QTest::mouseClick(window(CPageViewWnd::kLeftWndId), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(editor(CPageViewWnd::kLeftWndId)->selectedLayer(), -1);
    setPrompter(CFrameMainWnd::editorPrompter());
    const BoxSeen no = answerDeleteAllWithNo();
    ASSERT_EQ(no.seen, 1);
    EXPECT_EQ(no.parent, m_frame->window());
    EXPECT_TRUE(no.modal);
    ASSERT_EQ(photos(), 1);

    QTest::keyClick(m_parent.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(photos(), 0);
    QTest::keyClick(m_parent.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(photos(), 1);
}

// A question the logic asks while no window of the program is active (the customer is in another
// program) still comes up over the editor's window, which the frame named as the customer's.
TEST_F(EditingTest, AQuestionAskedWhileNoWindowIsActiveComesUpOverTheEditor)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), QString::fromLatin1(kRun), 10, 8, QStringLiteral("T1001"),
                                       QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                       QString()));
    ASSERT_EQ(m_frame->DropPhotos(m_photos.mid(0, 1)), 1);
    QTest::mouseClick(window(CPageViewWnd::kLeftWndId), Qt::LeftButton, {}, QPoint(3, 3));
    setPrompter(CFrameMainWnd::editorPrompter());
    QWidget other; // a window of the program that came up later, not the customer's
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other)); // no activation left to come
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    const BoxSeen no = answerDeleteAllWithNo();
    ASSERT_EQ(no.seen, 1);
    EXPECT_EQ(no.parent, m_frame->window());
    EXPECT_TRUE(no.modal);
}

// What the customer sees of the selection handles and of a page with an edit rectangle, in the
// real frame: the template's fixed frame selected shows its outline alone, the heart (which may
// turn and resize) its knob and corners; page 2 shows its items where the page picture puts them,
// the work edit window over the rectangle and the outer frame window around it.
TEST_F(EditingTest, HandlesAndTheEditRectanglePageOnScreen)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), QString::fromLatin1(kRun), 10, 8, QStringLiteral("T1001"),
                                       QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                       QString()));
    CWorkEditWnd *w = window(CPageViewWnd::kLeftWndId);
    PageEditor *e = editor(CPageViewWnd::kLeftWndId);
    EXPECT_EQ(m_frame->DropPhotos(m_photos.mid(0, 2)), 2);
    auto select = [&](auto which) {
        for (int i = 0; i < e->layerCount(); ++i) {
            if (which(e->layerView(i))) {
                QTest::mouseClick(w, Qt::LeftButton, {}, e->layerView(i)->box().center());
                return;
            }
        }
        ADD_FAILURE() << "no such layer";
    };
    select([](const CLayerView *v) { return v->kind() == LAYER_PHOTO && v->isFixed(); });
    ASSERT_NE(e->selectionBox(), nullptr);
    EXPECT_FALSE(e->selectionBox()->hasHandles());
    shot("handles-template-frame");
    select([](const CLayerView *v) { return v->kind() == LAYER_MASKPHOTO && !v->isFixed(); });
    ASSERT_NE(e->selectionBox(), nullptr);
    EXPECT_TRUE(e->selectionBox()->hasHandles());
    shot("handles-own-frame");

    m_frame->handleMessage(MSG_NEXT_PAGE);
    ASSERT_EQ(e->pageIndex(), 2);
    const QRect edit = e->editRectOnPage();
    ASSERT_FALSE(edit.isEmpty());
    EXPECT_EQ(w->size(), edit.size());
    ASSERT_TRUE(view()->outFrameWnd()->isVisible());
    // the window shows the page under the rectangle: the whole page composed on its own, cut there
    CPageComposer whole;
    whole.load(session()->pages().page(2), e->background().size(), 2);
    whole.compose();
    const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = whole.canvas().copy(edit).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, expected);
    shot("editrect-page-2");
}

// The live edits of the shown pages are the session's. A resize of the page display window shows
// the pages again at the new size and writes no file; a save takes the shown page's edits in
// whether or not its window is visible: the empty frame the customer added is left out and the
// page's preview is written.
TEST_F(EditingTest, ResizeWritesNothingAndSaveDoesNotDependOnVisibleWindows)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), QString::fromLatin1(kRun), 10, 8, QStringLiteral("T1001"),
                                       QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                       QString()));
    CWorkEditWnd *w = window(CPageViewWnd::kLeftWndId);
    PageEditor *e = editor(CPageViewWnd::kLeftWndId);
    ASSERT_EQ(e, session()->pageEditor(EditSession::kLeftEditor));
    EXPECT_EQ(m_frame->DropPhotos(m_photos.mid(0, 1)), 1);
    m_frame->SaveEditData();
    const QStringList files = {session()->productEditPath(), session()->orderInfoPath(), session()->photoListPath()};
    // each file dated far back, so that any write shows
    const QDateTime old(QDate(2020, 1, 1), QTime(12, 0));
    QList<QByteArray> bytes;
    for (const QString &f : files) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << f.toStdString();
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        bytes << file.readAll();
    }
    auto unchanged = [&] {
        for (qsizetype i = 0; i < files.size(); ++i) {
            QFile file(files[i]);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes[i]) << files[i].toStdString();
            EXPECT_EQ(QFileInfo(files[i]).lastModified(), old) << files[i].toStdString();
        }
    };

    // The heart moved, then the page display window resized twice: the page follows the size,
    // the move is still there, nothing is written.
    int heart = -1;
    for (int i = 0; i < e->layerCount(); ++i)
        if (e->layerView(i)->kind() == LAYER_MASKPHOTO && !e->layerView(i)->isFixed())
            heart = i;
    ASSERT_GE(heart, 0);
    CLayerRecord *heartRecord = e->layerView(heart)->record();
    const QPoint from = e->layerView(heart)->box().center();
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, from + QPoint(15, 10));
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(30, 20));
    const PixRect moved = heartRecord->oposrect;
    const QSize size = view()->size();
    view()->resize(size - QSize(200, 100));
    EXPECT_LT(e->image().width(), 600);
    view()->resize(size);
    ASSERT_TRUE(e->hasPage());
    EXPECT_EQ(e->image().size(), w->size());
    EXPECT_EQ(heartRecord->oposrect, moved);
    unchanged();

    // An empty frame added, then the page's window hidden: the save still takes the page in.
    e->drop(PageEditor::DropMask, m_data.path(QStringLiteral("maskframe/heart/thumb/mk01.jpg")), QPoint(10, 10),
            QPoint(20, 20));
    ASSERT_TRUE(session()->pages().page(1)->layer(0)->maskfile.endsWith(QStringLiteral("mk01.bmp")));
    const QString preview = session()->orderFolder() + QStringLiteral("mi/%1-1.jpg").arg(session()->makeNumber());
    ASSERT_TRUE(session()->waitForPreviews());
    QFile::remove(preview);
    w->hide();
    m_frame->SaveEditData();
    auto saved = ProductEditFile::restorePage(session()->productEditPath(), 1);
    ASSERT_TRUE(saved);
    for (const auto &l : saved->layers)
        EXPECT_FALSE(l->maskfile.endsWith(QStringLiteral("mk01.bmp"))) << "the empty frame was kept";
    bool heartSaved = false;
    for (const auto &l : saved->layers)
        heartSaved = heartSaved || (l->maskfile == heartRecord->maskfile && l->oposrect == moved);
    EXPECT_TRUE(heartSaved);
    ASSERT_TRUE(session()->waitForPreviews());
    EXPECT_TRUE(QFileInfo(preview).isFile());
}

// Photos from the photo panel and a mask from the mask library, dragged out of their tabs onto the
// cover with the mouse.
TEST_F(EditingTest, PhotoPanelAndLibraryThumbnailsDragOntoThePage)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P02"), QString::fromLatin1(kRun), 8, 8, QStringLiteral("T2001"),
                                       QStringLiteral("8寸对开相册"), QStringLiteral("1003"), QStringLiteral("album"),
                                       QStringLiteral("spread")));
    auto *tabs = parts().libTabBar();
    ASSERT_NE(tabs, nullptr);
    CWorkEditWnd *cover = window(CPageViewWnd::kRightWndId);
    PageEditor *e = editor(CPageViewWnd::kRightWndId);
    CPageRecord &page1 = *session()->pages().page(1);

    // A thumbnail dragged from `list` and released over `target` on the cover.
    auto dragOnto = [&](CThumbList *list, int item, const QPoint &target) {
        const QPoint from = list->cellRect(item).center();
        const QPoint to = list->mapFromGlobal(cover->mapToGlobal(target));
        QTest::mousePress(list, Qt::LeftButton, {}, from);
        QTest::mouseMove(list, from + QPoint(8, -8));
        QTest::mouseMove(list, to);
        QTest::mouseRelease(list, Qt::LeftButton, {}, to);
    };

    // The photo panel: two photos opened, the first dragged into the round frame.
    QTest::mouseClick(tabs->tabButton(1415), Qt::LeftButton);
    auto *panel = parts().photoPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    m_user.pickers.queueFiles(m_photos.mid(0, 2));
    panel->openPhotos();
    ASSERT_EQ(panel->list()->count(), 2);
    int round = -1;
    for (int i = 0; i < e->layerCount(); ++i)
        if (e->layerView(i)->kind() == LAYER_MASKPHOTO && !e->layerView(i)->record()->canDelete())
            round = i;
    ASSERT_GE(round, 0);
    const CLayerRecord *roundRecord = e->layerView(round)->record();
    // the thumbnail's corner (where it is dropped) and the release point inside the frame
    dragOnto(panel->list(), 0, e->layerView(round)->box().center());
    EXPECT_EQ(roundRecord->photofile, m_photos[0]);
    EXPECT_EQ(session()->uploadList().size(), 1u);
    ASSERT_TRUE(shopfiles::waitUntil([&] { return panel->list()->isLoaded(0) && panel->list()->isLoaded(1); }, 10000));
    shot("photo-panel");

    // The mask library: its category page in the real browser, the heart category, a mask dragged
    // onto the cover.
    QTest::mouseClick(tabs->tabButton(1418), Qt::LeftButton);
    CLibraryPage *masks = nullptr;
    for (CLibraryPage *p : m_frame->findChildren<CLibraryPage *>())
        if (p->kind() == LibraryKind::Mask)
            masks = p;
    ASSERT_TRUE(masks && masks->isVisible() && masks->browser());
    QSignalSpy loaded(masks, &CLibraryPage::categoryLoaded);
    ASSERT_TRUE(shopfiles::waitUntil(
        [&] {
            // clicked again until the page has loaded and the category is listed
            if (loaded.isEmpty()) {
                masks->browser()->page()->runJavaScript(
                    QStringLiteral("var a = document.getElementById('cat-heart'); if (a) a.click();"));
                loaded.wait(300);
            }
            return !loaded.isEmpty();
        },
        20000));
    ASSERT_EQ(masks->list()->count(), 2);
    const int layers = page1.layerCount();
    dragOnto(masks->list(), 0, QPoint(30, 30));
    ASSERT_EQ(page1.layerCount(), layers + 1) << m_user.prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(page1.layer(0)->layerclass, LAYER_MASKPHOTO);
    EXPECT_TRUE(QFileInfo(page1.layer(0)->maskfile).isFile());
    EXPECT_TRUE(page1.layer(0)->maskfile.endsWith(QStringLiteral("maskframe/heart/image/mk01.bmp")));
    shot("mask-library");
}

} // namespace
