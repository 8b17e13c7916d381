// Photos gone missing through the real editor frame against devshop's single-page album: the
// product is filled, its photos' folder moves and the order's backups are lost; opening it again,
// the frames show the order's copies as stand-ins and the customer is asked once to look for the
// photos; the folder picked holds them further down, they come back as one undo step of the frame.
// A reopened order knows its photos by the size and capture time its edit file keeps, and a frame
// whose photo has no copy in the order shows its part of the page's preview; so does a page whose
// background photo is gone.
#include "cuploaddlg.h"
#include "editsession.h"
#include "eventwait.h"
#include "layerkinds.h"
#include "onmodal.h"
#include "orderjourney.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "pageviewwnd.h"
#include "previewwriter.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testphotos.h"
#include "unfinishedorderdlg.h"
#include "workeditwnd.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kGoHome = 0x657;

class RelinkFrameTest : public ShopFrameTest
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
    bool open()
    {
        return m_frame->OpenAnProduct(QStringLiteral("P01"), m_run, 10, 8, QStringLiteral("T1001"),
                                      QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                      QString());
    }
    PageEditor *shownEditor() const
    {
        auto *view = m_frame->findChild<CPageViewWnd *>(QStringLiteral("1008"));
        return view ? view->editor(CPageViewWnd::kLeftWndId) : nullptr;
    }
    // Waits until every photo placed so far is uploaded: the order's copies prepared for upload are
    // then all made.
    bool uploadsDone()
    {
        return QTest::qWaitFor(
            [&] {
                for (const auto &r : session()->uploadList())
                    if (r->bvalue && r->status != CPhotoRecord::Uploaded)
                        return false;
                return parts().uploadDialog()->isIdle();
            },
            20000);
    }
    // The order is kept and left, then continued later from the unfinished orders; the answers for
    // what it asks are queued before.
    void leaveAndContinue()
    {
        m_user.prompter.queueLeave(LeaveChoice::Keep);
        m_frame->handleMessage(kGoHome);
        ASSERT_TRUE(session()->basket().empty());
        Profile::forgetAll();
        OnModal<CUnfinishedOrderDlg> choose(orderjourney::chooseFirst);
        m_frame->ShowHOList();
        ASSERT_EQ(choose.seen(), 1);
        ASSERT_EQ(session()->runNumber(), m_run);
    }
    // With LV_RELINK_SHOTS naming a folder, the screen is saved there once the page is on show.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("LV_RELINK_SHOTS");
        if (dir.isEmpty())
            return;
        auto *view = m_frame->findChild<CPageViewWnd *>(QStringLiteral("1008"));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            CWorkEditWnd *w = view ? view->workEditWnd(CPageViewWnd::kLeftWndId) : nullptr;
            return w && w->isVisible() && !w->size().isEmpty();
        }));
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + name);
    }
    QStringList placedPhotos() const
    {
        QStringList files;
        for (const auto &l : session()->pages().page(1)->layers)
            if (l->hasPhoto())
                files << l->photofile;
        files.sort();
        return files;
    }

    ScopedUser m_user;
    // Designed yesterday: the unfinished orders looked for are those of the last days.
    const QString m_run =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000325");
};

TEST_F(RelinkFrameTest, ContinuingAnOrderWithMissingPhotosShowsStandInsAndBringsThemBackInOneUndoStep)
{
    ASSERT_TRUE(open());
    QStringList photos;
    for (int i = 0; i < 6; ++i)
        photos << writePhoto(m_data.base() + QStringLiteral("/camera/IMG_%1.jpg").arg(i), 1600, 1200, quint32(i + 1));
    ASSERT_EQ(session()->autofill(photos), 6);
    ASSERT_TRUE(session()->saveLivePages(false));
    ASSERT_TRUE(session()->saveOrderSummary());
    EXPECT_TRUE(m_user.prompter.asked.isEmpty()); // nothing was missing when it opened

    // Every photo of the cover was prepared for upload: the order keeps a copy of each.
    int copies = 0;
    for (const auto &l : session()->pages().page(1)->layers) {
        if (l->hasPhoto() && l->uploadindex >= 0)
            copies += !writePhoto(session()->orderFolder() + QStringLiteral("photo/%1.jpg").arg(l->uploadindex), 400,
                                  300, quint32(l->uploadindex + 1))
                           .isEmpty();
    }
    ASSERT_GT(copies, 0);
    // The camera folder moves into an archive two levels down; the backups are lost.
    const QString archive = m_data.base() + QStringLiteral("/archive");
    ASSERT_TRUE(QDir().mkpath(archive + QStringLiteral("/2019")));
    ASSERT_TRUE(QDir().rename(m_data.base() + QStringLiteral("/camera"), archive + QStringLiteral("/2019/camera")));
    ASSERT_TRUE(QDir(session()->orderFolder() + QStringLiteral("photobk")).removeRecursively());

    // Kept and left; continued later: asked once, while the frames show the stand-ins.
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame->handleMessage(kGoHome);
    ASSERT_TRUE(session()->basket().empty());
    Profile::forgetAll();
    int standIns = -1;
    m_user.prompter.onAsked = [&](const ScriptedPrompter::Asked &a) {
        if (!a.text.startsWith(QStringLiteral("有")))
            return;
        // the upload rests while the question is open
        EXPECT_TRUE(parts().uploadDialog()->isIdle());
        standIns = 0;
        if (PageEditor *e = shownEditor())
            for (int i = 0; i < e->layerCount(); ++i)
                standIns += e->layerView(i)->showsStandIn() ? 1 : 0;
        if (const QString dir = qEnvironmentVariable("LV_RELINK_SHOTS"); !dir.isEmpty()) {
            // the shot waits for the page window to be on show
            auto *view = m_frame->findChild<CPageViewWnd *>(QStringLiteral("1008"));
            EXPECT_TRUE(QTest::qWaitFor([&] {
                CWorkEditWnd *w = view ? view->workEditWnd(CPageViewWnd::kLeftWndId) : nullptr;
                return w && w->isVisible() && !w->size().isEmpty();
            }));
            QApplication::processEvents();
            QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/relink-standin.png"));
        }
    };
    m_user.prompter.queue(Prompter::Yes);
    m_user.pickers.queueFolder(archive);
    OnModal<CUnfinishedOrderDlg> choose(orderjourney::chooseFirst);
    m_frame->ShowHOList();
    ASSERT_EQ(choose.seen(), 1);
    ASSERT_EQ(session()->runNumber(), m_run);
    ASSERT_TRUE(uiwait::waitFor([&] { return m_user.prompter.asked.size() >= 2; }, 10000));
    ASSERT_EQ(m_user.prompter.asked.size(), 2);
    EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("有6张照片找不到了,要找回吗?"));
    EXPECT_EQ(standIns, copies);
    ASSERT_EQ(m_user.pickers.asked.size(), 1);
    EXPECT_EQ(m_user.pickers.asked[0].kind, QStringLiteral("folder"));
    EXPECT_EQ(m_user.prompter.asked[1].text, QStringLiteral("已找回6张,仍缺0张"));
    EXPECT_EQ(session()->missingPhotoCount(), 0);
    PageEditor *e = shownEditor();
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < e->layerCount(); ++i) {
        if (!e->layerView(i)->hasPhoto())
            continue;
        EXPECT_FALSE(e->layerView(i)->showsStandIn()) << i;
        EXPECT_EQ(e->layerView(i)->photoStatus(), PhotoCache::Status::Decoded) << i;
    }

    // One undo of the frame: the photos are missing again.
    m_frame->handleMessage(CMD_UNDO);
    EXPECT_EQ(session()->missingPhotoCount(), 6);
    m_frame->handleMessage(CMD_REDO);
    EXPECT_EQ(session()->missingPhotoCount(), 0);
}

TEST_F(RelinkFrameTest, PhotosPlacedInAnOrderAreKnownBySizeAndCaptureTimeWhenTheyMoveUnderAnotherName)
{
    ASSERT_TRUE(open());
    const QString camera = m_data.base() + QStringLiteral("/camera/");
    const QString sunset =
        writeDatedPhoto(camera + QStringLiteral("IMG_0101.jpg"), 1600, 1200, 11, "2020:05:01 09:01:00");
    const QString beach =
        writeDatedPhoto(camera + QStringLiteral("IMG_0102.jpg"), 1600, 1200, 12, "2020:05:01 09:02:00");
    ASSERT_FALSE(sunset.isEmpty());
    ASSERT_FALSE(beach.isEmpty());
    ASSERT_EQ(m_frame->DropPhotos({sunset, beach}), 2);
    ASSERT_TRUE(session()->saveLivePages(false));
    ASSERT_TRUE(session()->saveOrderSummary());
    ASSERT_TRUE(uploadsDone());

    // The sunset is edited and kept under another name deep in an archive; the beach moves two
    // folders down, below another photo of the same name that the search meets first. The
    // order's backups are lost.
    const QString archive = m_data.base() + QStringLiteral("/archive");
    const QString renamed = archive + QStringLiteral("/2020/edited/sunset_final.jpg");
    const QString moved = archive + QStringLiteral("/2020/trip/IMG_0102.jpg");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(renamed).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
    ASSERT_TRUE(QFile::rename(sunset, renamed));
    ASSERT_TRUE(QFile::rename(beach, moved));
    ASSERT_FALSE(
        writeDatedPhoto(archive + QStringLiteral("/IMG_0102.jpg"), 1400, 1000, 13, "2021:03:04 10:00:00").isEmpty());
    ASSERT_TRUE(QDir(session()->orderFolder() + QStringLiteral("photobk")).removeRecursively());

    m_user.prompter.queue(Prompter::Yes); // look for them
    m_user.pickers.queueFolder(archive);
    m_user.prompter.queue(Prompter::Yes); // the renamed file is the photo
    leaveAndContinue();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(uiwait::waitFor([&] { return m_user.prompter.asked.size() >= 3; }, 10000));
    ASSERT_EQ(m_user.prompter.asked.size(), 3);
    EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("有2张照片找不到了,要找回吗?"));
    EXPECT_EQ(m_user.prompter.asked[1].text,
              QStringLiteral("没有找到照片“IMG_0101.jpg”,但“sunset_final.jpg”的大小和拍摄时间与它相同,要用它吗?"));
    EXPECT_EQ(m_user.prompter.asked[2].text, QStringLiteral("已找回2张,仍缺0张"));
    EXPECT_EQ(placedPhotos().join(u'\n').toStdString(), QStringList({renamed, moved}).join(u'\n').toStdString());
    EXPECT_EQ(session()->missingPhotoCount(), 0);
}

TEST_F(RelinkFrameTest, MissingPhotoWithoutTheOrdersCopyShowsItsPartOfThePagePreview)
{
    ASSERT_TRUE(open());
    const QString photo = writePhoto(m_data.base() + QStringLiteral("/camera/IMG_0201.jpg"), 1600, 1200, 21);
    ASSERT_EQ(m_frame->DropPhotos({photo}), 1);
    ASSERT_TRUE(session()->saveLivePages(false));
    ASSERT_TRUE(session()->saveOrderSummary());
    ASSERT_TRUE(session()->waitForPreviews());
    ASSERT_TRUE(uploadsDone());
    const QString previewFile = PreviewWriter::path(session()->orderFolder(), session()->makeNumber(), 1);
    ASSERT_TRUE(QFileInfo(previewFile).isFile());

    // The photo, its backup and the copy prepared for upload are all gone.
    ASSERT_TRUE(QDir(m_data.base() + QStringLiteral("/camera")).removeRecursively());
    ASSERT_TRUE(QDir(session()->orderFolder() + QStringLiteral("photobk")).removeRecursively());
    ASSERT_TRUE(QDir(session()->orderFolder() + QStringLiteral("photo")).removeRecursively());

    m_user.prompter.queue(Prompter::No); // not now
    leaveAndContinue();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(uiwait::waitFor([&] { return m_user.prompter.asked.size() >= 1; }, 10000));
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("有1张照片找不到了,要找回吗?"));
    PageEditor *e = shownEditor();
    ASSERT_NE(e, nullptr);
    const CLayerView *v = nullptr;
    for (int i = 0; i < e->layerCount(); ++i)
        if (e->layerView(i)->hasPhoto())
            v = e->layerView(i);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->showsStandIn());
    EXPECT_TRUE(v->showsStandInPicture());
    EXPECT_TRUE(v->photoMissing());
    QStringList badges;
    for (const PageEditor::PhotoBadge &b : e->photoBadges())
        badges << b.text;
    EXPECT_EQ(badges, QStringList{QStringLiteral("照片丢失 · 显示的是副本")});

    // Inside the frame the page shows what its preview showed there, not a white frame.
    const QImage shown = e->image();
    const QImage preview = QImage(previewFile).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(preview.isNull());
    const QRect inner =
        v->box().adjusted(v->box().width() / 4, v->box().height() / 4, -v->box().width() / 4, -v->box().height() / 4);
    int compared = 0, white = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += std::max(1, inner.height() / 6)) {
        for (int x = inner.left(); x <= inner.right(); x += std::max(1, inner.width() / 6)) {
            const QColor a = shown.pixelColor(x, y), b = preview.pixelColor(x, y);
            EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 48)
                << x << "," << y;
            white += a.red() > 245 && a.green() > 245 && a.blue() > 245 ? 1 : 0;
            ++compared;
        }
    }
    EXPECT_GT(compared, 20);
    EXPECT_LT(white, compared / 4);
    // A denser screen is painted from the same image rather than from a page composed afresh
    // without the stand-in.
    EXPECT_TRUE(e->imageAtRatio(2.0).isNull());
    shot(QStringLiteral("relink-preview-standin.png"));
}

// A photo put in as the page's background and lost with its backup: the page shows the order's
// copy prepared for upload when there is one, else the page's last preview, marked like a frame's
// stand-in, and the photo counts as missing when the customer is asked to look for it; found
// again, it is the background once more.
class BackgroundStandInTest : public RelinkFrameTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(BackgroundStandInTest, MissingBackgroundPhotoShowsTheOrdersCopyOrElseThePagePreview)
{
    const bool keepCopy = GetParam();
    ASSERT_TRUE(open());
    auto *view = m_frame->findChild<CPageViewWnd *>(QStringLiteral("1008"));
    ASSERT_NE(view, nullptr);
    CWorkEditWnd *left = view->workEditWnd(CPageViewWnd::kLeftWndId);
    ASSERT_NE(left, nullptr);
    const QString photo = writePhoto(m_data.base() + QStringLiteral("/camera/IMG_0301.jpg"), 1600, 1200, 31);
    const QPoint corner = left->mapToGlobal(left->rect().center());
    ASSERT_TRUE(view->dropItem(corner, corner, PageEditor::DropPagePicture, photo));
    const CLayerRecord *bg = session()->pages().page(1)->background.get();
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->layerclass, LAYER_BGPHOTO);
    ASSERT_GE(bg->uploadindex, 0);
    const int index = bg->uploadindex;
    ASSERT_TRUE(session()->saveLivePages(false));
    ASSERT_TRUE(session()->saveOrderSummary());
    ASSERT_TRUE(uploadsDone());
    ASSERT_TRUE(session()->waitForPreviews());
    const QString previewFile = PreviewWriter::path(session()->orderFolder(), session()->makeNumber(), 1);
    ASSERT_TRUE(QFileInfo(previewFile).isFile());

    // The photo and its backup are gone. The order's copy is kept, here of another colour than
    // the photo so that it tells itself apart from the preview; or it is gone too.
    ASSERT_TRUE(QDir(m_data.base() + QStringLiteral("/camera")).removeRecursively());
    ASSERT_TRUE(QDir(session()->orderFolder() + QStringLiteral("photobk")).removeRecursively());
    const QString copy = session()->orderFolder() + QStringLiteral("photo/%1.jpg").arg(index);
    const QColor copyColor(40, 110, 210);
    if (keepCopy) {
        QImage solid(400, 300, QImage::Format_RGB32);
        solid.fill(copyColor);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
        ASSERT_TRUE(solid.save(copy, "JPG", 95));
    } else {
        ASSERT_TRUE(QDir(session()->orderFolder() + QStringLiteral("photo")).removeRecursively());
    }

    m_user.prompter.queue(Prompter::No); // not now
    leaveAndContinue();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(uiwait::waitFor([&] { return m_user.prompter.asked.size() >= 1; }, 10000));
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("有1张照片找不到了,要找回吗?"));
    EXPECT_EQ(session()->missingPhotoCount(), 1);
    PageEditor *e = shownEditor();
    ASSERT_NE(e, nullptr);
    QStringList badges;
    for (const PageEditor::PhotoBadge &b : e->photoBadges())
        badges << b.text;
    EXPECT_EQ(badges, QStringList{QStringLiteral("照片丢失 · 显示的是副本")});

    // Where no layer or text covers the page, it shows the copy's colour or the preview's pixels, not white.
    const QImage shown = e->image();
    const QImage preview = QImage(previewFile).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(preview.isNull());
    int compared = 0, alike = 0, white = 0;
    for (int y = shown.height() / 16; y < shown.height(); y += shown.height() / 8) {
        for (int x = shown.width() / 16; x < shown.width(); x += shown.width() / 8) {
            bool covered = false;
            for (int i = 0; i < e->layerCount() && !covered; ++i)
                covered = e->layerView(i)->drawable() && e->layerView(i)->boundingRect().contains(x, y);
            for (int i = 0; i < e->textCount() && !covered; ++i)
                covered = e->textView(i)->reach().contains(x, y);
            if (covered)
                continue;
            const QColor a = shown.pixelColor(x, y);
            const QColor b = keepCopy ? copyColor : preview.pixelColor(x, y);
            alike += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 48
                         ? 1
                         : 0;
            white += a.red() > 245 && a.green() > 245 && a.blue() > 245 ? 1 : 0;
            ++compared;
        }
    }
    EXPECT_GT(compared, 8);
    EXPECT_EQ(alike, compared);
    EXPECT_EQ(white, 0);
    // A denser screen composes the page afresh only when the copy can be decoded at its size.
    EXPECT_EQ(e->imageAtRatio(2.0).isNull(), !keepCopy);
    if (!keepCopy) {
        shot(QStringLiteral("relink-background-standin.png"));
        // Saved unchanged, the page keeps its preview: drawn again over the stand-in, its texts
        // would be laid over themselves once more with every save.
        QFile before(previewFile);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        ASSERT_TRUE(session()->saveLivePages(false));
        ASSERT_TRUE(session()->waitForPreviews());
        QFile after(previewFile);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after.readAll() == bytes);
    }

    // Found again, the photo itself is the background: no stand-in, no badge.
    const QString found = m_data.base() + QStringLiteral("/found");
    ASSERT_FALSE(writePhoto(found + QStringLiteral("/IMG_0301.jpg"), 1600, 1200, 31).isEmpty());
    ASSERT_EQ(session()->relinkMissingPhotos(found), 1);
    e = shownEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->photoBadges().isEmpty());
    EXPECT_FALSE(e->imageAtRatio(2.0).isNull());
    if (keepCopy) {
        const QColor a = e->image().pixelColor(e->image().width() * 3 / 4, e->image().height() * 3 / 4);
        EXPECT_GT(std::abs(a.red() - copyColor.red()) + std::abs(a.green() - copyColor.green()) +
                      std::abs(a.blue() - copyColor.blue()),
                  48);
    }
}

INSTANTIATE_TEST_SUITE_P(RelinkFrame, BackgroundStandInTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return std::string(p.param ? "WithTheOrdersCopy" : "WithoutIt");
                         });

} // namespace
