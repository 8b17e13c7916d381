// The editor's photo upload through the real editor frame against devshop: photos placed while
// the customer goes on editing reach the shop re-encoded to their print size, and a placement
// undone while its photo is on the way stops that transfer and takes the photo out.
#include "cuploaddlg.h"
#include "cwaituploaddlg.h"
#include "datadir.h"
#include "editsession.h"
#include "framewindows.h"
#include "pageeditor.h"
#include "pageviewwnd.h"
#include "photoreencode.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testfiles.h"
#include "testphotos.h"
#include "uploadlistfile.h"
#include "uploadshop.h"
#include "workeditwnd.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using uploadshop::served;

namespace {

class UploadEditorTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        ASSERT_TRUE(DataDir(m_data.data()).createLayout());
        ASSERT_TRUE(s_shop->clearLog());
        static const QSize sizes[] = {{2400, 1600}, {1600, 2400}, {3000, 2000}, {1200, 900}};
        for (int i = 0; i < 4; ++i)
            m_photos << writePhoto(m_data.base() + QStringLiteral("/photos/p%1.jpg").arg(i), sizes[i].width(),
                                   sizes[i].height(), quint32(i + 1));
    }
    void openAlbum(const QString &run)
    {
        ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), run, 10, 8, QStringLiteral("T1001"),
                                           QStringLiteral("10寸单页相册"), QStringLiteral("1000"),
                                           QStringLiteral("album"), QString()));
        ASSERT_NE(uploadDialog(), nullptr);
    }
    const PhotoList &list() const { return session()->uploadList(); }
    int fileKey(int n, const char *key) const
    {
        Profile::forgetAll();
        return Profile::readInt(session()->photoListPath(), QString::number(n), QLatin1String(key), -1);
    }
    bool allSent() const
    {
        for (const auto &r : list())
            if (r->bvalue == 1 && r->status != CPhotoRecord::Uploaded)
                return false;
        return !list().empty();
    }
    PageEditor *shownEditor() const
    {
        auto *view = parts().pageView();
        for (int id : {CPageViewWnd::kLeftWndId, CPageViewWnd::kRightWndId})
            if (PageEditor *e = view->editor(id); e && e->hasPage() && view->workEditWnd(id)->isVisible())
                return e;
        return nullptr;
    }

    ScopedUser m_user;
    QStringList m_photos;
};

} // namespace

TEST_F(UploadEditorTest, PlacedPhotosReachTheShopWhilePagesAreEdited)
{
    openAlbum(QStringLiteral("20190107000301"));
    CUpLoadDlg *upload = uploadDialog();
    QSignalSpy uploaded(upload->cycle(), &PhotoUploadCycle::recordUploaded);
    // Page 1 takes photos; the upload starts at once and the customer goes on.
    const int first = m_frame->DropPhotos(m_photos.mid(0, 2));
    ASSERT_GE(first, 1);
    EXPECT_FALSE(upload->isIdle());
    // A placed photo dragged across its page while the upload runs.
    PageEditor *e = shownEditor();
    ASSERT_NE(e, nullptr);
    CWorkEditWnd *wnd = nullptr;
    for (auto *w : m_frame->findChildren<CWorkEditWnd *>())
        if (w->isVisible())
            wnd = w;
    ASSERT_NE(wnd, nullptr);
    int movable = -1;
    for (int i = 0; i < e->layerCount(); ++i)
        if (e->layerView(i)->record()->resmodif == 1 && e->layerView(i)->hasPhoto())
            movable = i;
    ASSERT_GE(movable, 0);
    const CLayerRecord *moved = e->layerView(movable)->record();
    const PixRect before = moved->oposrect;
    const QPoint from = e->layerView(movable)->box().center();
    QTest::mousePress(wnd, Qt::LeftButton, {}, from);
    QTest::mouseMove(wnd, from + QPoint(8, 4));
    QTest::mouseMove(wnd, from + QPoint(20, 10));
    QTest::mouseRelease(wnd, Qt::LeftButton, {}, from + QPoint(20, 10));
    EXPECT_FALSE(moved->oposrect == before);
    // The next pages take the others.
    m_frame->handleMessage(MSG_NEXT_PAGE);
    const int second = m_frame->DropPhotos(m_photos.mid(2));
    ASSERT_GE(second, 1);
    const size_t placed = size_t(first + second);
    ASSERT_EQ(list().size(), placed);

    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->isIdle() && allSent(); }, 60000));
    EXPECT_EQ(size_t(uploaded.count()), placed);
    Profile::forgetAll();
    PhotoList saved;
    UploadListFile::read(session()->photoListPath(), saved);
    ASSERT_EQ(saved.size(), placed);
    for (size_t i = 0; i < placed; ++i) {
        SCOPED_TRACE(i);
        const CPhotoRecord &r = *list()[i];
        const QString copy = session()->orderFolder() + QStringLiteral("photo/%1.jpg").arg(i);
        // The copy that went is the photo at its print size; the shop holds exactly it.
        QImageReader source(r.srcFile);
        source.setAutoTransform(true);
        const QSize expected =
            PhotoReencode::coverSize(source.size(), PhotoReencode::targetPixels(r.SizeW, r.SizeH, r.unit));
        EXPECT_EQ(QImageReader(copy).size(), expected);
        EXPECT_EQ(readFile(served(*s_shop, r.dstFile)), readFile(copy));
        EXPECT_EQ(r.dstFile, session()->orderDate() + u'\\' + session()->runNumber() + QStringLiteral("\\photo\\") +
                                 QString::number(i) + QStringLiteral(".jpg"));
        EXPECT_EQ(saved[i]->status, int(CPhotoRecord::Uploaded));
    }
    // The account was asked once, the folders once, each photo sent once.
    const QStringList requests = uploadshop::uploadRequests(*s_shop);
    EXPECT_EQ(requests.count(QStringLiteral("GetServerInfo.asp")), 1);
    EXPECT_EQ(requests.count(QStringLiteral("dbupload.asp")), qsizetype(placed));
}

// The customer undoes a placement while its photo is on the way: the record is kept as it is
// until the transfer has stopped, then it is no longer wanted, in the list and in its file.
// Redone, it goes again.
TEST_F(UploadEditorTest, PlacementUndoneWhileItsPhotoIsOnTheWay)
{
    openAlbum(QStringLiteral("20190107000302"));
    CUpLoadDlg *upload = uploadDialog();
    QSignalSpy uploaded(upload->cycle(), &PhotoUploadCycle::recordUploaded);
    QSignalSpy failed(upload->cycle(), &PhotoUploadCycle::attemptFailed);
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("reply_delay_ms"), QStringLiteral("3000"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp"), 1));
    ASSERT_EQ(m_frame->DropPhotos(m_photos.mid(0, 1)), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !upload->nameEdit()->text().isEmpty(); }, 10000));
    ASSERT_EQ(list()[0]->status, int(CPhotoRecord::Uploading));

    ASSERT_TRUE(session()->undo());
    ASSERT_TRUE(failed.count() == 1 || failed.wait(5000)); // well before the shop's reply
    EXPECT_EQ(list()[0]->bvalue, 0);
    EXPECT_EQ(list()[0]->status, int(CPhotoRecord::Waiting));
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->isIdle(); }, 5000));
    EXPECT_EQ(uploaded.count(), 0);
    // The photo list file says "not wanted, not uploaded": the photo does not travel with the
    // order.
    EXPECT_EQ(fileKey(1, "bvalue"), 0);
    EXPECT_EQ(fileKey(1, "status"), 0);

    ASSERT_TRUE(session()->redo());
    EXPECT_EQ(list()[0]->bvalue, 1);
    EXPECT_EQ(fileKey(1, "bvalue"), 1);
    ASSERT_TRUE(uploaded.count() == 1 || uploaded.wait(20000));
    EXPECT_EQ(list()[0]->status, int(CPhotoRecord::Uploaded));
    EXPECT_EQ(readFile(served(*s_shop, list()[0]->dstFile)),
              readFile(session()->orderFolder() + QStringLiteral("photo/0.jpg")));
}

// Undone and redone before the stopped transfer is back, the photo stays wanted: the attempt
// fails and the photo goes again.
TEST_F(UploadEditorTest, PlacementUndoneAndRedoneWhileItsPhotoIsOnTheWay)
{
    openAlbum(QStringLiteral("20190107000303"));
    CUpLoadDlg *upload = uploadDialog();
    QSignalSpy uploaded(upload->cycle(), &PhotoUploadCycle::recordUploaded);
    QSignalSpy failed(upload->cycle(), &PhotoUploadCycle::attemptFailed);
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("reply_delay_ms"), QStringLiteral("3000"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp"), 1));
    ASSERT_EQ(m_frame->DropPhotos(m_photos.mid(1, 1)), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !upload->nameEdit()->text().isEmpty(); }, 10000));
    ASSERT_TRUE(session()->undo());
    ASSERT_TRUE(session()->redo()); // in the same turn of the event loop: the report is not back
    EXPECT_EQ(list()[0]->bvalue, 1);
    ASSERT_TRUE(uploaded.count() == 1 || uploaded.wait(20000));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(list()[0]->bvalue, 1);
    EXPECT_EQ(list()[0]->status, int(CPhotoRecord::Uploaded));
}

// Undoing the drop of a photo that is already on the server takes it out of the order: its entry
// in the photo list file is no longer wanted, so a continued order does not send it, unless
// another layer still shows the photo.
TEST_F(UploadEditorTest, UndoneDropIsNotWantedInThePhotoListFile)
{
    openAlbum(QStringLiteral("20190107000304"));
    CUpLoadDlg *upload = uploadDialog();
    ASSERT_EQ(m_frame->DropPhotos(m_photos.mid(0, 1)), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->isIdle() && allSent(); }, 20000));
    EXPECT_EQ(fileKey(1, "bvalue"), 1);
    EXPECT_EQ(fileKey(1, "status"), 2);

    ASSERT_TRUE(session()->undo());
    EXPECT_EQ(list()[0]->bvalue, 0);
    EXPECT_EQ(fileKey(1, "bvalue"), 0);
    PhotoList restored;
    UploadListFile::read(session()->photoListPath(), restored);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0]->bvalue, 0);

    ASSERT_TRUE(session()->redo());
    EXPECT_EQ(fileKey(1, "bvalue"), 1);
}

// A placed photo's backup is gone before its upload, and the photo itself was moved: the order's
// wait asks, the customer names the folder it went to, and the session links the frame to it
// again (a new backup), which then goes to the shop and the wait ends.
TEST_F(UploadEditorTest, OrderWaitFindsAPlacedPhotoWhoseBackupIsGone)
{
    openAlbum(QStringLiteral("20190107000305"));
    CUpLoadDlg *upload = uploadDialog();
    // The shop does not take the order's folders yet: the photo stays on the customer's disk.
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("http_status"), QStringLiteral("500"),
                                 QStringLiteral("/zadadirud/clientupload/CreateDir.asp")));
    ASSERT_EQ(m_frame->DropPhotos(m_photos.mid(3, 1)), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->isIdle(); }, 10000));
    const QString backup = list()[0]->srcFile;
    ASSERT_TRUE(QFile::remove(backup));
    const QString moved = m_data.base() + QStringLiteral("/moved/");
    ASSERT_TRUE(QDir().mkpath(moved));
    ASSERT_TRUE(QFile::rename(m_photos[3], moved + QStringLiteral("p3.jpg")));
    ASSERT_TRUE(s_shop->clearFaults());
    ASSERT_TRUE(session()->saveOrderSummary());

    m_user.prompter.queue(Prompter::Yes);
    m_user.pickers.queueFolder(moved);
    CWaitUploadDlg wait(upload, session()->orderFileList(), session()->orderInfoPath(), session()->orderDate(),
                        session()->runNumber(), nullptr, 0);
    wait.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wait.result() == QDialog::Accepted; }, 20000))
        << m_user.prompter.texts().join(u'\n').toStdString();
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_TRUE(m_user.prompter.asked[0].text.startsWith(QStringLiteral("找不到照片“p3.jpg”的文件")));
    const CPhotoRecord &r = *list()[0];
    EXPECT_NE(r.srcFile, backup);
    EXPECT_TRUE(QFileInfo(r.srcFile).isFile());
    EXPECT_TRUE(r.srcFile.startsWith(session()->orderFolder() + QStringLiteral("photobk/")));
    EXPECT_EQ(r.status, int(CPhotoRecord::Uploaded));
    EXPECT_EQ(readFile(served(*s_shop, r.dstFile)), readFile(session()->orderFolder() + QStringLiteral("photo/0.jpg")));
    upload->dropOrderFiles();
}
