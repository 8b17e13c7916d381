// Missing photos of an order on devshop's single-page album: while missing, a frame shows the
// order's copy of its photo (or, without one, its part of the page's preview) as a stand-in;
// asked once, the customer picks the folder the photos are in now, what is found below it is
// relinked as one undo step, and the report counts it.
#include "devshoptest.h"
#include "directeditordialogs.h"
#include "directtemplatesource.h"
#include "editsession.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "photorecovery.h"
#include "producteditfile.h"
#include "scripteduser.h"
#include "shopproducts.h"
#include "tempdatadir.h"
#include "testfiles.h"
#include "testphotos.h"
#include "uploadlistfile.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

constexpr const char *kRun = "20190107000124";
const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};

class PhotoRecoveryTest : public DevShopTest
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
        m_editor.setDialogs(&m_dialogs);
        m_editor.setPageSize(QSize(500, 400));
        m_editor.loadPage(1);
        ASSERT_TRUE(m_editor.hasPage());
    }
    int layerOfKind(int kind) const
    {
        for (int i = 0; i < m_editor.layerCount(); ++i)
            if (m_editor.layerView(i)->kind() == kind)
                return i;
        return -1;
    }
    void dropPhoto(const QString &photo, int kind)
    {
        const QPoint c = m_editor.layerView(layerOfKind(kind))->box().center();
        m_editor.drop(PageEditor::DropPhoto, photo, c, c);
    }
    // The order read back after its backups were lost.
    void reopen()
    {
        ASSERT_TRUE(QDir(m_session.orderFolder() + QStringLiteral("photobk")).removeRecursively());
        m_editor.clear();
        const int pages = m_session.pageCount();
        m_session.pages().releaseAll();
        ProductEditFile::restorePages(m_session.productEditPath(), pages, m_session.pages());
        m_session.uploadList().clear();
        UploadListFile::read(m_session.photoListPath(), m_session.uploadList());
        m_editor.loadPage(1);
    }
    QList<const CLayerView *> photoViews() const
    {
        QList<const CLayerView *> views;
        for (int i = 0; i < m_editor.layerCount(); ++i)
            if (m_editor.layerView(i)->hasPhoto())
                views.append(m_editor.layerView(i));
        return views;
    }

    TempDataDir m_data;
    ScopedUser m_user;
    DirectTemplateSource m_templates{kFast};
    EditSession m_session;
    DirectEditorDialogs m_dialogs{[](CTextRecord &, bool, const QPoint &) { return false; }, kFast};
    PageEditor m_editor{&m_session, 2001};
};

TEST_F(PhotoRecoveryTest, MissingPhotosShowTheOrdersCopyAndComeBackFromBelowThePickedFolderInOneUndoStep)
{
    const QString beach = writePhoto(m_data.base() + QStringLiteral("/photos/beach.jpg"), 1600, 1200, 3);
    const QString sea = writePhoto(m_data.base() + QStringLiteral("/photos/sea.jpg"), 1400, 1000, 4);
    dropPhoto(beach, LAYER_PHOTO);
    dropPhoto(sea, LAYER_MASKPHOTO);
    ASSERT_TRUE(m_editor.savePage());
    ASSERT_TRUE(m_session.saveOrderSummary());
    // Nothing missing: nothing is asked.
    EXPECT_EQ(photorecovery::offer(m_session).missing, 0);
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());

    // The beach photo was prepared for upload: its copy is in the order's "photo/" folder.
    const CLayerRecord *beachLayer = nullptr;
    for (const auto &l : m_session.pages().page(1)->layers)
        if (l->photofile == beach)
            beachLayer = l.get();
    ASSERT_TRUE(beachLayer);
    ASSERT_FALSE(
        writePhoto(m_session.orderFolder() + QStringLiteral("photo/%1.jpg").arg(beachLayer->uploadindex), 800, 600, 3)
            .isEmpty());
    // The photos move two folders down; the backups are lost.
    const QString moved = m_data.base() + QStringLiteral("/moved/2019/july");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
    ASSERT_TRUE(QDir().rename(m_data.base() + QStringLiteral("/photos"), moved));
    ASSERT_TRUE(m_session.waitForPreviews());
    reopen();

    // The beach frame shows the order's copy; the sea frame, of which the order has no copy, its
    // part of the page's preview. Both are marked.
    ASSERT_EQ(photoViews().size(), 2);
    int fromPreview = 0;
    for (const CLayerView *v : photoViews()) {
        EXPECT_TRUE(v->photoMissing());
        EXPECT_TRUE(v->showsStandIn());
        fromPreview += v->showsStandInPicture() ? 1 : 0;
    }
    EXPECT_EQ(fromPreview, 1);
    QStringList badges;
    for (const auto &b : m_editor.photoBadges())
        badges.append(b.text);
    EXPECT_EQ(badges,
              (QStringList{QStringLiteral("照片丢失 · 显示的是副本"), QStringLiteral("照片丢失 · 显示的是副本")}));

    // Declined: nothing changes. Then yes, the folder above the photos.
    const int steps = m_session.undoStack()->count();
    m_user.prompter.queue(Prompter::No);
    EXPECT_EQ(photorecovery::offer(m_session).relinked, 0);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("有2张照片找不到了,要找回吗?"));
    EXPECT_TRUE(m_user.pickers.asked.isEmpty());
    m_user.prompter.queue(Prompter::Yes);
    m_user.pickers.queueFolder(m_data.base() + QStringLiteral("/moved"));
    const photorecovery::Outcome outcome = photorecovery::offer(m_session);
    EXPECT_EQ(outcome.relinked, 2);
    EXPECT_EQ(outcome.missing, 0);
    EXPECT_EQ(m_user.prompter.asked.last().text, QStringLiteral("已找回2张,仍缺0张"));
    EXPECT_EQ(m_session.undoStack()->count(), steps + 1);
    for (const CLayerView *v : photoViews()) {
        EXPECT_FALSE(v->showsStandIn());
        EXPECT_EQ(v->photoStatus(), PhotoCache::Status::Decoded);
    }
    for (const auto &l : m_session.pages().page(1)->layers) {
        if (!l->hasPhoto())
            continue;
        EXPECT_TRUE(l->photofile.startsWith(moved));
        EXPECT_EQ(readFile(l->bkfile), readFile(l->photofile));
    }

    // One undo brings the missing photos back, one redo the found ones.
    ASSERT_TRUE(m_session.undo());
    EXPECT_EQ(m_session.missingPhotoCount(), 2);
    ASSERT_TRUE(m_session.redo());
    EXPECT_EQ(m_session.missingPhotoCount(), 0);
}

TEST_F(PhotoRecoveryTest, WhatIsNotFoundIsCountedAndACancelledChoiceChangesNothing)
{
    const QString beach = writePhoto(m_data.base() + QStringLiteral("/photos/beach.jpg"), 1600, 1200, 3);
    dropPhoto(beach, LAYER_PHOTO);
    ASSERT_TRUE(m_editor.savePage());
    ASSERT_TRUE(QFile::remove(beach));
    reopen();
    ASSERT_EQ(m_session.missingPhotoCount(), 1);

    m_user.prompter.queue(Prompter::Yes); // and the chooser is cancelled
    EXPECT_EQ(photorecovery::offer(m_session).missing, 1);
    EXPECT_EQ(m_user.prompter.asked.size(), 1);

    m_user.pickers.queueFolder(m_data.base());
    const photorecovery::Outcome outcome = photorecovery::find(m_session);
    EXPECT_EQ(outcome.relinked, 0);
    EXPECT_EQ(m_user.prompter.asked.last().text, QStringLiteral("已找回0张,仍缺1张"));
}

} // namespace
