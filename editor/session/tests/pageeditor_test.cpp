// The editing of a shown page without a window, on devshop's single-page album: every kind of
// edit as one undo step (the page's records and the written edit file back to what they were,
// and forward again), drops of devshop's library items, placed photos with their backups and
// upload records, page load and save with the preview.
#include "devshoptest.h"
#include "directeditordialogs.h"
#include "directtemplatesource.h"
#include "editsession.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "pagesnapshot.h"
#include "producteditfile.h"
#include "scripteduser.h"
#include "shopproducts.h"
#include "tempdatadir.h"
#include "testfiles.h"
#include "testphotos.h"
#include "uploadlistfile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr const char *kRun = "20190107000123";
const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};
const QSize kPage(500, 400); // the template's 1000 x 800 pictures at half size

class PageEditorTest : public DevShopTest
{
public:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_data.isValid());
        m_session.setDataPath(m_data.data());
        m_session.setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        m_session.setTemplateSource(&m_templates);
        ASSERT_EQ(m_session.openProduct(shopproducts::album(QString::fromLatin1(kRun))),
                  EditSession::OpenResult::Opened);
        m_photo = writePhoto(m_data.base() + QStringLiteral("/photos/beach.jpg"), 1600, 1200, 3);
        ASSERT_GT(QFileInfo(m_photo).size(), 150001);
        m_editor.setDialogs(&m_dialogs);
        m_editor.setPageSize(kPage);
        m_editor.loadPage(1);
        ASSERT_TRUE(m_editor.hasPage());
    }

    CPageRecord &page(int n = 1) { return *m_session.pages().page(n); }
    PageSnapshot state(int n = 1) { return PageSnapshot::take(page(n)); }
    // The page as the product edit file holds it after a save.
    PageSnapshot saved(int n = 1)
    {
        EXPECT_TRUE(m_editor.savePage());
        auto p = ProductEditFile::restorePage(m_session.productEditPath(), n);
        return p ? PageSnapshot::take(*p) : PageSnapshot();
    }
    int layerOfKind(int kind) const
    {
        for (int i = 0; i < m_editor.layerCount(); ++i)
            if (m_editor.layerView(i)->kind() == kind)
                return i;
        return -1;
    }
    static int layerOfKindIn(const PageEditor *e, int kind)
    {
        for (int i = 0; i < e->layerCount(); ++i)
            if (e->layerView(i)->kind() == kind)
                return i;
        return -1;
    }
    int layerOfIndexOf(const CLayerRecord *r) const
    {
        for (int i = 0; i < m_editor.layerCount(); ++i)
            if (m_editor.layerView(i)->record() == r)
                return i;
        return -1;
    }
    QPoint centreOf(int layer) const { return m_editor.layerView(layer)->box().center(); }
    void drag(const QPoint &from, const QPoint &to)
    {
        m_editor.leftPress(from);
        m_editor.pointerMove((from + to) / 2);
        m_editor.pointerMove(to);
        m_editor.leftRelease(to);
    }
    // Selects the layer by a press and release where it lies.
    void select(int layer)
    {
        const QPoint c = centreOf(layer);
        m_editor.leftPress(c);
        m_editor.leftRelease(c);
        ASSERT_GE(m_editor.selectedLayer(), 0);
    }
    QString thumb(const char *library, const char *category, const char *item)
    {
        return m_data.path(QStringLiteral("%1/%2/thumb/%3").arg(library, QString::fromUtf8(category), item));
    }
    int undoCount() const { return m_session.undoStack()->count(); }

    TempDataDir m_data;
    ScopedUser m_user;
    DirectTemplateSource m_templates{kFast};
    EditSession m_session;
    DirectEditorDialogs m_dialogs{[](CTextRecord &r, bool, const QPoint &) {
                                      r.textstr = QStringLiteral("海边的一天");
                                      r.specific = 1;
                                      r.linewidth = 2;
                                      return true;
                                  },
                                  kFast};
    PageEditor m_editor{&m_session, 2001};
    QString m_photo;
};

// Every edit is one step; undoing it puts the page's records and the edit file written at the
// next save back to what they were before, redoing it to what the edit made.
TEST_F(PageEditorTest, EveryEditIsOneStepUndoneAndRedoneExactly)
{
    struct Case
    {
        const char *name;
        std::function<void(PageEditorTest &)> prepare; // not part of the step
        std::function<void(PageEditorTest &)> edit;
    };
    auto none = [](PageEditorTest &) {};
    auto heart = [](PageEditorTest &t) { return t.layerOfKind(LAYER_MASKPHOTO); };
    const QList<Case> cases = {
        {"move", none,
         [&](PageEditorTest &t) {
             const QPoint c = t.centreOf(heart(t));
             t.drag(c, c + QPoint(30, 20));
         }},
        {"resize", none,
         [&](PageEditorTest &t) {
             t.select(heart(t));
             const QPoint corner = t.m_editor.selectionBox()->points()[CPlacementBox::Corner2];
             t.drag(corner, corner + QPoint(20, 20));
         }},
        {"rotate", none,
         [&](PageEditorTest &t) {
             t.select(heart(t));
             const QPoint knob = t.m_editor.selectionBox()->points()[CPlacementBox::Knob];
             t.drag(knob, knob + QPoint(0, 60));
         }},
        {"zoom", [&](PageEditorTest &t) { t.select(heart(t)); }, [](PageEditorTest &t) { t.m_editor.zoomIn(); }},
        {"turn", [&](PageEditorTest &t) { t.select(heart(t)); }, [](PageEditorTest &t) { t.m_editor.turnRight(); }},
        {"copy", [&](PageEditorTest &t) { t.select(heart(t)); }, [](PageEditorTest &t) { t.m_editor.copyLayer(); }},
        {"delete one",
         [&](PageEditorTest &t) {
             t.select(heart(t));
             t.m_user.prompter.queue(Prompter::Yes);
         },
         [](PageEditorTest &t) { t.m_editor.deleteItem(); }},
        {"delete all", [](PageEditorTest &t) { t.m_user.prompter.queue(Prompter::Yes); },
         [](PageEditorTest &t) { t.m_editor.deleteItem(); }},
        {"photo drop", none,
         [](PageEditorTest &t) {
             const QPoint c = t.centreOf(t.layerOfKind(LAYER_PHOTO));
             t.m_editor.drop(PageEditor::DropPhoto, t.m_photo, c, c);
         }},
        {"pan",
         [](PageEditorTest &t) {
             const QPoint c = t.centreOf(t.layerOfKind(LAYER_PHOTO));
             t.m_editor.drop(PageEditor::DropPhoto, t.m_photo, c, c);
         },
         [](PageEditorTest &t) {
             const QPoint c = t.centreOf(t.layerOfKind(LAYER_PHOTO));
             t.drag(c, c + QPoint(-15, 10));
         }},
        {"text add", none, [](PageEditorTest &t) { t.m_editor.addOrEditText(QPoint(20, 380)); }},
        {"text delete",
         [](PageEditorTest &t) {
             const QPoint c = t.m_editor.textView(0)->box().center();
             t.m_editor.leftPress(c);
             t.m_editor.leftRelease(c);
             t.m_user.prompter.queue(Prompter::Yes);
         },
         [](PageEditorTest &t) { t.m_editor.deleteItem(); }},
        {"background colour", none,
         [](PageEditorTest &t) {
             QImage blue(8, 8, QImage::Format_RGB32);
             blue.fill(qRgb(20, 40, 200));
             const QString file = t.m_data.path(QStringLiteral("backcolor/solid/blue.bmp"));
             QDir().mkpath(QFileInfo(file).path());
             ASSERT_TRUE(blue.save(file));
             // the photo dropped above lies in a template frame, which the background hides
             t.m_user.prompter.queue(Prompter::Yes);
             t.m_editor.drop(PageEditor::DropColor, file, QPoint(5, 5), QPoint(5, 5));
         }},
        {"restore background",
         [](PageEditorTest &t) {
             QImage red(8, 8, QImage::Format_RGB32);
             red.fill(qRgb(200, 20, 20));
             const QString file = t.m_data.path(QStringLiteral("backcolor/solid/red.bmp"));
             QDir().mkpath(QFileInfo(file).path());
             ASSERT_TRUE(red.save(file));
             t.m_editor.drop(PageEditor::DropColor, file, QPoint(5, 5), QPoint(5, 5));
         },
         [](PageEditorTest &t) { t.m_editor.restoreBackground(); }},
        {"mask drop", none,
         [](PageEditorTest &t) {
             t.m_editor.drop(PageEditor::DropMask, t.thumb("maskframe", "heart", "mk01.jpg"), QPoint(10, 10),
                             QPoint(40, 40));
         }},
        {"stamp drop", none,
         [](PageEditorTest &t) {
             t.m_editor.drop(PageEditor::DropStamp, t.thumb("sigil", "cartoon", "st01.jpg"), QPoint(10, 10),
                             QPoint(40, 40));
         }},
        {"art frame drop", none,
         [](PageEditorTest &t) {
             t.m_editor.drop(PageEditor::DropArtFrame, t.thumb("artframe", "huabian", "af01.gif"), QPoint(10, 10),
                             QPoint(40, 40));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_editor.loadPage(1);
        c.prepare(*this);
        const PageSnapshot fileBefore = saved();
        const PageSnapshot before = state();
        const int steps = undoCount();

        c.edit(*this);
        ASSERT_EQ(undoCount(), steps + 1) << m_user.prompter.texts().join(u'|').toStdString();
        const PageSnapshot after = state();
        ASSERT_FALSE(after == before);
        const PageSnapshot fileAfter = saved();

        ASSERT_TRUE(m_session.undo());
        EXPECT_TRUE(state() == before);
        EXPECT_TRUE(saved() == fileBefore);

        ASSERT_TRUE(m_session.redo());
        EXPECT_TRUE(state() == after);
        EXPECT_TRUE(saved() == fileAfter);
    }
}

TEST_F(PageEditorTest, DeleteAllKeepsFixedLayersAndAsksFirst)
{
    const int fixed =
        int(std::count_if(page().layers.begin(), page().layers.end(), [](const auto &l) { return !l->canDelete(); }));
    ASSERT_GT(fixed, 0);
    ASSERT_LT(fixed, page().layerCount());
    m_user.prompter.queue(Prompter::No);
    m_editor.deleteItem();
    EXPECT_EQ(m_user.prompter.asked.last().text, QStringLiteral("确认要删除所有用户定义的图层吗?"));
    EXPECT_EQ(m_user.prompter.asked.last().defaultAnswer, Prompter::No);
    EXPECT_EQ(page().textCount(), 2);

    m_user.prompter.queue(Prompter::Yes);
    m_editor.deleteItem();
    EXPECT_EQ(page().layerCount(), fixed);
    EXPECT_EQ(page().textCount(), 0);
    EXPECT_EQ(m_editor.layerCount(), fixed);
}

TEST_F(PageEditorTest, PlacedPhotoIsBackedUpRecordedAndReleasedByUndo)
{
    const int frame = layerOfKind(LAYER_PHOTO);
    const QPoint c = centreOf(frame);
    m_editor.drop(PageEditor::DropPhoto, m_photo, c, c);
    ASSERT_EQ(m_session.uploadList().size(), 1u);
    const CLayerRecord &placed = *page().layer(0);
    EXPECT_EQ(placed.photofile, m_photo);
    EXPECT_EQ(placed.bkfile, m_session.orderFolder() + QStringLiteral("photobk/beach_0.jpg"));
    EXPECT_EQ(readFile(placed.bkfile), readFile(m_photo));
    EXPECT_EQ(placed.uploadindex, 0);
    const CPhotoRecord &r = *m_session.uploadList()[0];
    EXPECT_EQ(r.srcFile, placed.bkfile);
    EXPECT_EQ(r.dstFile, QStringLiteral("2019-1-7\\20190107000123\\photo\\0.jpg"));
    EXPECT_EQ(r.bvalue, 1);
    EXPECT_EQ(r.pageindex, 1);
    // upload.spf has the entry
    EXPECT_TRUE(readFile(m_session.photoListPath()).contains("photobk"));

    // Undone, the photo is no longer wanted; redone, it is again. The backup stays.
    const QString backup = placed.bkfile;
    ASSERT_TRUE(m_session.undo());
    EXPECT_FALSE(page().layer(layerOfKind(LAYER_PHOTO))->hasPhoto());
    EXPECT_EQ(m_session.uploadList()[0]->bvalue, 0);
    EXPECT_TRUE(QFileInfo(backup).isFile());
    ASSERT_TRUE(m_session.redo());
    EXPECT_EQ(m_session.uploadList()[0]->bvalue, 1);

    // A record being uploaded is never dropped by an undo.
    m_session.uploadList()[0]->status = CPhotoRecord::Uploading;
    ASSERT_TRUE(m_session.undo());
    EXPECT_EQ(m_session.uploadList()[0]->bvalue, 1);
}

TEST_F(PageEditorTest, SameNamedPhotosFromTwoFoldersGetTheirOwnBackups)
{
    const QString a = writePhoto(m_data.base() + QStringLiteral("/trip/day1/IMG_0001.jpg"), 1600, 1200, 7);
    const QString b = writePhoto(m_data.base() + QStringLiteral("/trip/day2/IMG_0001.jpg"), 1600, 1200, 8);
    const int frame = layerOfKind(LAYER_PHOTO);
    const int heart = layerOfKind(LAYER_MASKPHOTO);
    const CLayerRecord *frameRecord = m_editor.layerView(frame)->record();
    const CLayerRecord *heartRecord = m_editor.layerView(heart)->record();
    m_user.pickers.queueFiles({a});
    ASSERT_TRUE(m_editor.importPhoto(frame));
    m_user.pickers.queueFiles({b});
    ASSERT_TRUE(m_editor.importPhoto(layerOfIndexOf(heartRecord)));
    EXPECT_EQ(m_user.pickers.asked.last().filter, QStringLiteral("图片文件(*.jpg);;(*.bmp)"));
    ASSERT_NE(frameRecord->bkfile, heartRecord->bkfile);
    EXPECT_EQ(readFile(frameRecord->bkfile), readFile(a));
    EXPECT_EQ(readFile(heartRecord->bkfile), readFile(b));
    // Importing the photo a frame shows already changes nothing and makes no backup.
    const auto files = filesBelow(m_session.orderFolder() + QStringLiteral("photobk"));
    m_user.pickers.queueFiles({b});
    ASSERT_TRUE(m_editor.importPhoto(layerOfIndexOf(heartRecord)));
    EXPECT_EQ(filesBelow(m_session.orderFolder() + QStringLiteral("photobk")), files);
    EXPECT_EQ(m_session.uploadList().size(), 2u);
}

TEST_F(PageEditorTest, PhotoDropRules)
{
    // A small photo asks first; No drops nothing.
    const QString small = writePhoto(m_data.base() + QStringLiteral("/photos/small.jpg"), 200, 150, 5);
    const QPoint c = centreOf(layerOfKind(LAYER_PHOTO));
    m_user.prompter.queue(Prompter::No);
    m_editor.drop(PageEditor::DropPhoto, small, c, c);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("重要提示!"));
    EXPECT_TRUE(m_session.uploadList().empty());

    // A frame that shows the dropped photo already passes it to the next frame at that point.
    select(layerOfKind(LAYER_MASKPHOTO));
    m_editor.copyLayer(); // an empty copy at the top-left corner, over the heart
    const QPoint p(60, 90);
    m_editor.drop(PageEditor::DropPhoto, m_photo, p, p);
    ASSERT_EQ(m_session.uploadList().size(), 1u);
    const CLayerRecord *first = page().layer(0);
    EXPECT_EQ(first->photofile, m_photo);
    m_editor.drop(PageEditor::DropPhoto, m_photo, p, p);
    ASSERT_EQ(m_session.uploadList().size(), 2u);
    EXPECT_EQ(page().layer(0)->photofile, m_photo);
    EXPECT_NE(page().layer(0), first);
    EXPECT_EQ(page().layer(0)->bkfile, m_session.orderFolder() + QStringLiteral("photobk/beach_1.jpg"));

    // Outside every frame (the album's ptstyle is 0) the photo gets a new layer in the default
    // frame, fetched from the shop.
    const QPoint outside(490, 10);
    const int before = page().layerCount();
    m_editor.drop(PageEditor::DropPhoto, m_photo, outside, outside);
    ASSERT_EQ(page().layerCount(), before + 1);
    const CLayerRecord &framed = *page().layer(0);
    EXPECT_EQ(framed.layerclass, LAYER_PHOTO);
    EXPECT_EQ(framed.purlid, QStringLiteral("yjf-0"));
    EXPECT_EQ(framed.photofile, m_photo);
    EXPECT_TRUE(QFileInfo(m_data.path(QStringLiteral("artframe/yuanframe/image/yjf-0.zip"))).isFile());

    // A page that may not be edited takes no drop.
    m_editor.loadPage(4);
    ASSERT_EQ(page(4).noedit, 1);
    const PageSnapshot locked = state(4);
    m_editor.drop(PageEditor::DropPhoto, m_photo, QPoint(200, 150), QPoint(200, 150));
    EXPECT_TRUE(state(4) == locked);
}

TEST_F(PageEditorTest, LibraryDropsMakeTheirKindsOfLayers)
{
    struct Case
    {
        int type;
        const char *library, *category, *item;
        int kind, reservation, resmodif;
        const char *picture; // file name of the layer's picture
    };
    const Case cases[] = {
        {PageEditor::DropStamp, "sigil", "cartoon", "black01.jpg", LAYER_BLACKSTAMP, 1, 1, "black01.png"},
        {PageEditor::DropStamp, "sigil", "cartoon", "st01.jpg", LAYER_STAMP, 1, 1, "st01.png"},
        {PageEditor::DropArtFrame, "artframe", "huabian", "af01.gif", LAYER_ARTFRAME, 1, 1, "af01_p.png"},
        {PageEditor::DropArtFrame, "artframe", "huabian", "af02.gif", LAYER_MASKPHOTO, 1, 1, "af02.bmp"},
        {PageEditor::DropArtFrame, "artframe", "yuanframe", "yjf-1.gif", LAYER_PHOTO, 0, 0, "yjf-1.gif"},
        {PageEditor::DropMask, "maskframe", "heart", "mk01.jpg", LAYER_MASKPHOTO, 0, 0, "mk01.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const int before = page().layerCount();
        m_editor.drop(c.type, thumb(c.library, c.category, c.item), QPoint(20, 30), QPoint(40, 50));
        ASSERT_EQ(page().layerCount(), before + 1) << m_user.prompter.texts().join(u'|').toStdString();
        const CLayerRecord &r = *page().layer(0);
        EXPECT_EQ(r.layerclass, c.kind);
        EXPECT_EQ(r.reservation, c.reservation);
        EXPECT_EQ(r.resmodif, c.resmodif);
        EXPECT_EQ(QFileInfo(r.maskfile).fileName(), QString::fromLatin1(c.picture));
        // a border frame names its package; its tiles lie in the unpacked folder
        if (c.kind == LAYER_PHOTO)
            EXPECT_TRUE(QFileInfo(r.purlpathname + r.purlid + QStringLiteral("/yjf-1_1.jpg")).isFile());
        else
            EXPECT_TRUE(QFileInfo(r.maskfile).isFile());
        EXPECT_EQ(r.layid, before);
        EXPECT_EQ(m_editor.selectedLayer(), 0);
        // the new layer starts at the thumbnail's corner
        EXPECT_EQ(m_editor.layerView(0)->box().topLeft(), QPoint(20, 30));
    }
    // The items were fetched from the shop's library folders.
    for (const QString &url : m_dialogs.fetchedUrls())
        EXPECT_TRUE(url.contains(QStringLiteral("/zadadirud/"))) << url.toStdString();

    // A library background picture replaces the page's background; the fixed layers hide.
    m_editor.drop(PageEditor::DropBackgroundPicture, thumb("backphoto", "scenery_w", "sc1.jpg"), QPoint(5, 5),
                  QPoint(5, 5));
    ASSERT_TRUE(page().background);
    EXPECT_EQ(page().background->layerclass, LAYER_BGPICTURE);
    EXPECT_EQ(page().bdiy, 1);
    EXPECT_TRUE(QFileInfo(m_data.path(QStringLiteral("backphoto/scenery_w/image/sc1.jpg"))).isFile());
    EXPECT_FALSE(page().backgroundImage.isNull());

    // Saving drops the user's empty photo frames (the mask and the framed layer) but keeps stamps
    // and dressed pictures.
    m_editor.savePage();
    int user = 0;
    for (const auto &l : page().layers)
        if (l->reservation != 1 && (l->layerclass == LAYER_MASKPHOTO || l->layerclass == LAYER_PHOTO))
            ++user;
    EXPECT_EQ(user, 0);
}

TEST_F(PageEditorTest, SaveWritesTheEditFileAndAWholePreviewAndRevisitsReuseImages)
{
    const qint64 backgroundKey = page().cacheImage[0].cacheKey();
    const QPoint c = centreOf(layerOfKind(LAYER_MASKPHOTO));
    drag(c, c + QPoint(12, 8));
    ASSERT_TRUE(m_editor.savePage());
    ASSERT_TRUE(m_session.waitForPreviews());
    const QString preview = m_session.orderFolder() + QStringLiteral("mi/%1-1.jpg").arg(m_session.makeNumber());
    QImageReader reader(preview);
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(img.size(), m_editor.image().size());
    EXPECT_NEAR(img.dotsPerMeterX(), 11811, 2);
    auto restored = ProductEditFile::restorePage(m_session.productEditPath(), 1);
    ASSERT_TRUE(restored);
    // everything but the template's empty framed photo layer, which is not restored
    const int restorable = int(std::count_if(page().layers.begin(), page().layers.end(), [](const auto &l) {
        return l->layerclass != LAYER_PHOTO || l->hasPhoto();
    }));
    EXPECT_EQ(restored->layerCount(), restorable);
    EXPECT_LT(restorable, page().layerCount());

    // The page shown again takes its kept background instead of decoding it again.
    m_editor.clear();
    m_editor.loadPage(1);
    EXPECT_EQ(page().cacheImage[0].cacheKey(), backgroundKey);
    EXPECT_EQ(page().browser, 1);
}

TEST_F(PageEditorTest, UndoOfAnotherPageShowsThatPageFirstAndHistoryHoldsManySteps)
{
    QList<int> shown;
    QObject::connect(&m_session, &EditSession::showPageRequested, &m_editor, [&](int p) {
        shown.append(p);
        if (m_editor.pageIndex() != p) {
            m_editor.savePage();
            m_editor.loadPage(p);
        }
    });
    const PageSnapshot start = state(1);
    select(layerOfKind(LAYER_MASKPHOTO));
    for (int i = 0; i < 210; ++i)
        m_editor.nudge(2);
    EXPECT_EQ(undoCount(), 210);
    m_editor.savePage();
    m_editor.loadPage(3);
    while (m_session.undo()) {
    }
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), 1);
    EXPECT_EQ(m_editor.pageIndex(), 1);
    EXPECT_TRUE(state(1) == start);

    // An inserted blank page is a step too.
    const int pages = m_session.pageCount();
    m_session.insertBlankPage();
    EXPECT_EQ(m_session.pageCount(), pages + 1);
    ASSERT_TRUE(m_session.undo());
    EXPECT_EQ(m_session.pageCount(), pages);
    ASSERT_TRUE(m_session.redo());
    EXPECT_EQ(m_session.pageCount(), pages + 1);
}

// An order continued after its photos' folder was moved and its backups were lost: every frame
// reports its photo missing; relinking from the folder the photos are in now gives every frame
// a new backup, and the upload list, "upload.spf" and the edit file name them. Undo steps made
// before the relink bring the photos back under their new names.
TEST_F(PageEditorTest, MissingPhotosOfARestoredOrderAreRelinkedFromTheirNewFolder)
{
    const QString sea = writePhoto(m_data.base() + QStringLiteral("/photos/sea.jpg"), 1400, 1000, 4);
    const QPoint frame = centreOf(layerOfKind(LAYER_PHOTO));
    m_editor.drop(PageEditor::DropPhoto, m_photo, frame, frame);
    const QPoint heart = centreOf(layerOfKind(LAYER_MASKPHOTO));
    m_editor.drop(PageEditor::DropPhoto, sea, heart, heart);
    ASSERT_EQ(m_session.uploadList().size(), 2u);
    ASSERT_TRUE(m_editor.savePage());
    ASSERT_TRUE(m_session.saveOrderSummary());
    EXPECT_EQ(m_session.relinkMissingPhotos(m_data.base() + QStringLiteral("/photos")), 0); // nothing missing

    // The photos move (one renamed in capitals), the backups are gone; the order is read back.
    const QString moved = m_data.base() + QStringLiteral("/moved");
    ASSERT_TRUE(QDir().rename(m_data.base() + QStringLiteral("/photos"), moved));
    ASSERT_TRUE(QFile::rename(moved + QStringLiteral("/sea.jpg"), moved + QStringLiteral("/SEA.JPG")));
    ASSERT_TRUE(QDir(m_session.orderFolder() + QStringLiteral("photobk")).removeRecursively());
    // The page previews are gone too: nothing stands in for the photos.
    ASSERT_TRUE(m_session.waitForPreviews());
    ASSERT_TRUE(QDir(m_session.orderFolder() + QStringLiteral("mi")).removeRecursively());
    m_editor.clear();
    const int pages = m_session.pageCount();
    m_session.pages().releaseAll();
    ProductEditFile::restorePages(m_session.productEditPath(), pages, m_session.pages());
    m_session.uploadList().clear();
    UploadListFile::read(m_session.photoListPath(), m_session.uploadList());
    ASSERT_EQ(m_session.uploadList().size(), 2u);
    m_editor.loadPage(1);

    auto badgesOf = [&](PageEditor::PhotoBadge::Kind kind) {
        int n = 0;
        for (const auto &b : m_editor.photoBadges())
            n += b.kind == kind ? 1 : 0;
        return n;
    };
    EXPECT_EQ(badgesOf(PageEditor::PhotoBadge::Missing), 2);
    EXPECT_EQ(m_session.missingPhotoCount(), 2);
    for (const auto &b : m_editor.photoBadges())
        EXPECT_EQ(b.text, QStringLiteral("照片丢失"));

    // A folder without them relinks nothing; the folder they are in now relinks both.
    EXPECT_EQ(m_session.relinkMissingPhotos(m_data.base()), 0);
    QSignalSpy relinked(&m_session, &EditSession::photosRelinked);
    EXPECT_EQ(m_session.relinkMissingPhotos(moved), 2);
    EXPECT_EQ(relinked.count(), 1);
    EXPECT_EQ(m_session.missingPhotoCount(), 0);
    EXPECT_EQ(badgesOf(PageEditor::PhotoBadge::Missing), 0); // the shown page was built anew
    for (int i = 0; i < m_editor.layerCount(); ++i)
        if (m_editor.layerView(i)->hasPhoto()) {
            EXPECT_EQ(m_editor.layerView(i)->photoStatus(), PhotoCache::Status::Decoded);
        }

    PhotoList saved;
    UploadListFile::read(m_session.photoListPath(), saved);
    auto restored = ProductEditFile::restorePage(m_session.productEditPath(), 1);
    ASSERT_TRUE(restored);
    int checked = 0;
    for (const auto &l : page().layers) {
        if (!l->hasPhoto())
            continue;
        SCOPED_TRACE(l->photofile.toStdString());
        ++checked;
        EXPECT_TRUE(l->photofile.startsWith(moved));
        EXPECT_TRUE(QFileInfo(l->bkfile).isFile());
        EXPECT_EQ(readFile(l->bkfile), readFile(l->photofile));
        const CPhotoRecord &r = *m_session.uploadList()[size_t(l->uploadindex)];
        EXPECT_EQ(r.srcFile, l->bkfile);
        EXPECT_EQ(r.bvalue, 1);
        EXPECT_EQ(r.status, CPhotoRecord::Waiting);
        EXPECT_EQ(saved[size_t(l->uploadindex)]->srcFile, l->bkfile);
        bool inEditFile = false;
        for (const auto &rl : restored->layers)
            inEditFile |= rl->bkfile == l->bkfile && rl->photofile == l->photofile;
        EXPECT_TRUE(inEditFile);
    }
    EXPECT_EQ(checked, 2);
    // nothing is deleted by a relink
    EXPECT_TRUE(QFileInfo(moved + QStringLiteral("/beach.jpg")).isFile());
    EXPECT_TRUE(QFileInfo(moved + QStringLiteral("/SEA.JPG")).isFile());

    // Undoing the last drop and redoing it puts the photo back under its new name.
    const QString seaBackup = page().layer(0)->bkfile;
    ASSERT_TRUE(m_session.undo());
    ASSERT_TRUE(m_session.redo());
    EXPECT_EQ(page().layer(0)->bkfile, seaBackup);
    EXPECT_EQ(m_session.missingPhotoCount(), 0);
}

} // namespace

namespace {
// Pixels of `a` and `b` (same size) whose channels differ by more than `tolerance`.
int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > tolerance ||
                std::abs(qGreen(p[col]) - qGreen(q[col])) > tolerance ||
                std::abs(qBlue(p[col]) - qBlue(q[col])) > tolerance)
                ++n;
    }
    return n;
}
} // namespace

// A page with an edit rectangle shows the part of the whole composed page under the rectangle:
// every layer and text where it lies on the page picture, none shifted or cut off, in the window
// and in the saved preview. Page 2 of the album has the rectangle 50,40-950,760 and a text at
// (900,600); the narrower 100,100-900,700 keeps its art frame, black bar and turned mask.
TEST_F(PageEditorTest, EditRectanglePageShowsThePageUnderTheRectangle)
{
    struct Case
    {
        PixRect edit;
        bool textShows; // the right-aligned text at (900,600) lies inside the rectangle
    };
    const Case cases[] = {{{50, 40, 950, 760}, true}, {{100, 100, 900, 700}, false}};
    for (const auto &[edit, textShows] : cases) {
        SCOPED_TRACE(edit.left);
        m_editor.clear();
        CPageRecord &p = page(2);
        p.editrect = edit;
        p.cacheImage[0] = QImage();
        m_editor.loadPage(2);
        ASSERT_TRUE(m_editor.hasPage());
        const QRect onPage = m_editor.editRectOnPage();
        ASSERT_EQ(onPage, QRect(edit.left / 2, edit.top / 2, edit.width() / 2, edit.height() / 2));
        ASSERT_EQ(m_editor.image().size(), onPage.size());

        // the whole page composed on its own, without the rectangle
        CPageComposer whole;
        whole.load(&p, kPage, 2);
        whole.compose();
        const QImage expected = whole.canvas().copy(onPage);
        // the page's items are on show in the expected part: it is not the bare background
        EXPECT_GT(differingPixels(expected, whole.background().copy(onPage), 8), 20000);
        const QRect text = whole.textView(0)->box().translated(-onPage.topLeft()) & expected.rect();
        if (textShows) {
            EXPECT_GT(differingPixels(expected.copy(text), whole.background().copy(onPage).copy(text), 8), 150);
        }

        EXPECT_EQ(differingPixels(m_editor.image(), expected, 1), 0);
        // the items are where they are after a save and a new load too
        ASSERT_TRUE(m_editor.savePage());
        m_editor.clear();
        m_editor.loadPage(2);
        EXPECT_EQ(differingPixels(m_editor.image(), expected, 1), 0);

        ASSERT_TRUE(m_session.waitForPreviews());
        const QString preview = m_session.orderFolder() + QStringLiteral("mi/%1-2.jpg").arg(m_session.makeNumber());
        const QImage img(preview);
        ASSERT_EQ(img.size(), expected.size());
        // a JPEG of quality 100: close to every pixel, apart from a few at sharp edges
        EXPECT_LT(differingPixels(img, expected, 48), expected.width() * expected.height() / 1000);
    }

    // Items made on the page lie where they were made on the window: a new text at the point
    // given, a copy at the window's top-left corner (the last rectangle is on show).
    const PixRect edit = cases[1].edit;
    CPageRecord &p = page(2);
    m_editor.addOrEditText(QPoint(150, 250));
    ASSERT_EQ(m_editor.selectedText(), 0);
    EXPECT_EQ(m_editor.textView(0)->corner(), QPoint(150, 250));
    EXPECT_EQ(p.text(0)->offsetpt, QPoint(edit.left + 300, edit.top + 500));
    select(layerOfKind(LAYER_ARTFRAME));
    m_editor.copyLayer();
    ASSERT_EQ(m_editor.selectedLayer(), 0);
    EXPECT_EQ(m_editor.layerView(0)->box().topLeft(), QPoint(0, 0));
    EXPECT_EQ(p.layer(0)->oposrect.left, edit.left);
    EXPECT_EQ(p.layer(0)->oposrect.top, edit.top);
}

// A new background hides the template's fixed frames: when the customer has placed a photo in
// one, the drop asks first. No leaves the page as it was, Yes replaces the background and the
// undo step brings the frame with its photo back. With nothing placed in them it does not ask.
TEST_F(PageEditorTest, BackgroundDropOverPlacedTemplatePhotosAsksFirst)
{
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(qRgb(20, 40, 200));
    const QString colour = m_data.path(QStringLiteral("backcolor/solid/blue.bmp"));
    QDir().mkpath(QFileInfo(colour).path());
    ASSERT_TRUE(blue.save(colour));
    const QString question = QStringLiteral("更换底版会隐藏模板中的照片框,要继续吗?");

    // nothing placed in a template frame: no question
    m_editor.drop(PageEditor::DropColor, colour, QPoint(5, 5), QPoint(5, 5));
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
    ASSERT_TRUE(page().background);
    ASSERT_TRUE(m_session.undo());
    ASSERT_FALSE(page().background);

    const int fixed = layerOfKind(LAYER_PHOTO); // the template's framed photo
    ASSERT_TRUE(m_editor.layerView(fixed)->isFixed());
    const QPoint c = centreOf(fixed);
    m_editor.drop(PageEditor::DropPhoto, m_photo, c, c);
    ASSERT_TRUE(page().layer(0)->hasPhoto());
    const PageSnapshot placed = state();
    const QImage shown = m_editor.image().copy();
    const int steps = undoCount();

    m_user.prompter.queue(Prompter::No);
    m_editor.drop(PageEditor::DropColor, colour, QPoint(5, 5), QPoint(5, 5));
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].text, question);
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("提示!"));
    EXPECT_TRUE(state() == placed);
    EXPECT_EQ(m_editor.image(), shown);
    EXPECT_EQ(undoCount(), steps);

    m_user.prompter.queue(Prompter::Yes);
    m_editor.drop(PageEditor::DropColor, colour, QPoint(5, 5), QPoint(5, 5));
    ASSERT_EQ(m_user.prompter.asked.size(), 2);
    ASSERT_TRUE(page().background);
    EXPECT_NE(m_editor.image(), shown);
    ASSERT_TRUE(m_session.undo());
    EXPECT_TRUE(state() == placed);
    EXPECT_EQ(m_editor.image(), shown);
}

// The session holds the live edits of the shown pages: its own editors, the position shown and
// the editing flag. Its steps take the edits in themselves: a save writes them (the empty frame
// the customer added is left out, the preview written, the page stays shown), a page turn saves
// and lets the page go, suspending the product for another one lets it go as well.
TEST_F(PageEditorTest, SessionStepsTakeTheLiveEditsOfItsEditors)
{
    m_editor.clear();
    PageEditor *live = m_session.pageEditor(EditSession::kLeftEditor);
    ASSERT_NE(live, nullptr);
    EXPECT_NE(m_session.pageEditor(EditSession::kRightEditor), nullptr);
    EXPECT_EQ(m_session.pageEditor(7), nullptr);
    m_session.setEditorDialogs(&m_dialogs);
    m_session.setPosition(PageNavigation::start(false));
    m_session.setEditing(true);
    live->setPageSize(kPage);
    live->loadPage(m_session.position().current);
    ASSERT_TRUE(live->hasPage());

    live->drop(PageEditor::DropMask, thumb("maskframe", "heart", "mk01.jpg"), QPoint(10, 10), QPoint(40, 40));
    ASSERT_TRUE(page().layer(0)->maskfile.endsWith(QStringLiteral("mk01.bmp")));
    const int added = page().layerCount();
    ASSERT_TRUE(m_session.savePages());
    EXPECT_TRUE(live->hasPage());
    EXPECT_EQ(page().layerCount(), added - 1);
    auto saved = ProductEditFile::restorePage(m_session.productEditPath(), 1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->layerCount(), page().layerCount() - 1); // the template's empty framed photo
    ASSERT_TRUE(m_session.waitForPreviews());
    EXPECT_TRUE(
        QFileInfo(m_session.orderFolder() + QStringLiteral("mi/%1-1.jpg").arg(m_session.makeNumber())).isFile());

    const QPoint c = live->layerView(layerOfKindIn(live, LAYER_MASKPHOTO))->box().center();
    live->leftPress(c);
    live->pointerMove(c + QPoint(20, 10));
    live->leftRelease(c + QPoint(20, 10));
    const PixRect moved = page().layer(0)->oposrect;
    const auto next = PageNavigation::next(m_session.position(), m_session.pageCount(), false);
    ASSERT_TRUE(next);
    EXPECT_TRUE(m_session.moveTo(*next));
    EXPECT_FALSE(live->hasPage());
    EXPECT_EQ(m_session.currentPage(), 2);
    saved = ProductEditFile::restorePage(m_session.productEditPath(), 1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->layer(0)->oposrect, moved);

    live->loadPage(2);
    m_session.suspendOpenProduct();
    EXPECT_FALSE(live->hasPage());
}
