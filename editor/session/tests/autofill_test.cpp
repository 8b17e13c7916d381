// "自动填充" without a window: the choice of photo per frame (capture order, best shape among the
// next three), the capture date from a JPEG's Exif block, and the filling of devshop's
// single-page album as one undo step that keeps the frames already filled.
#include "autofill.h"
#include "devshoptest.h"
#include "directtemplatesource.h"
#include "editsession.h"
#include "pagerecord.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopproducts.h"
#include "tempdatadir.h"
#include "testfiles.h"
#include "testphotos.h"
#include "uploadlistfile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUndoStack>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using autofill::Frame;
using autofill::Photo;

QDateTime at(int minute)
{
    return QDateTime(QDate(2019, 7, 1), QTime(10, minute));
}

TEST(AutofillPlan, FramesTakeTheBestShapeAmongTheNextThreeInCaptureOrder)
{
    const QSize wide(1500, 1000), tall(1000, 1500), square(1000, 1000);
    struct Case
    {
        const char *name;
        QList<QSize> frames;
        QList<Photo> photos;
        QList<int> expected; // photo per frame
    };
    const QList<Case> cases = {
        {"capture order, not the order given",
         {wide, wide, wide},
         {{"c", wide, at(30)}, {"a", wide, at(10)}, {"b", wide, at(20)}},
         {1, 2, 0}},
        {"a tall frame takes the tall photo two places on",
         {tall, wide, wide},
         {{"a", wide, at(1)}, {"b", wide, at(2)}, {"c", tall, at(3)}},
         {2, 0, 1}},
        {"never beyond the next three",
         {tall},
         {{"a", wide, at(1)}, {"b", wide, at(2)}, {"c", wide, at(3)}, {"d", tall, at(4)}},
         {0}},
        {"a tie goes to the earliest", {square, square}, {{"a", wide, at(1)}, {"b", tall, at(2)}}, {0, 1}},
        {"photos without a time come last", {wide, wide}, {{"a", wide, QDateTime()}, {"b", wide, at(5)}}, {1, 0}},
        {"more frames than photos: the rest stay empty", {wide, wide, wide}, {{"a", wide, at(1)}}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Frame> frames;
        for (const QSize &s : c.frames)
            frames.append({1, int(frames.size()), s});
        const QList<autofill::Placement> got = autofill::plan(frames, c.photos);
        ASSERT_EQ(got.size(), c.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].frame, i);
            EXPECT_EQ(got[i].photo, c.expected[i]) << "frame " << i;
        }
    }
}

TEST(AutofillPlan, TheCaptureDateIsTheExifsOriginalThenItsDateThenTheFileTime)
{
    QTemporaryDir dir;
    const QByteArray jpeg = encodeJpeg(photoLike(QSize(64, 48), 1, 4), 80);
    const QString both = dir.filePath(QStringLiteral("both.jpg")), changedOnly = dir.filePath(QStringLiteral("c.jpg")),
                  none = dir.filePath(QStringLiteral("none.jpg"));
    ASSERT_TRUE(writeFile(both, withExifDates(jpeg, "2020:01:02 03:04:05", "2019:07:01 10:30:00")));
    ASSERT_TRUE(writeFile(changedOnly, withExifDates(jpeg, "2020:01:02 03:04:05", "                   ")));
    ASSERT_TRUE(writeFile(none, jpeg));
    EXPECT_FALSE(QImage(both).isNull());
    EXPECT_EQ(autofill::captureTime(both), QDateTime(QDate(2019, 7, 1), QTime(10, 30)));
    EXPECT_EQ(autofill::captureTime(changedOnly), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(autofill::captureTime(none), QFileInfo(none).lastModified());
    EXPECT_FALSE(autofill::exifDate(dir.filePath(QStringLiteral("gone.jpg"))).isValid());
    // Damaged blocks: cut anywhere, nothing is read beyond them.
    const QByteArray whole = withExifDates(jpeg, "2020:01:02 03:04:05", "2019:07:01 10:30:00");
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    for (int n = 4; n < 120; n += 3) {
        ASSERT_TRUE(writeFile(cut, whole.left(n)));
        autofill::exifDate(cut);
    }
}

const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};

class AutofillSessionTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_data.isValid());
        m_session.setDataPath(m_data.data());
        m_session.setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        m_session.setTemplateSource(&m_templates);
        ASSERT_EQ(m_session.openProduct(shopproducts::album(QStringLiteral("20190107000124"))),
                  EditSession::OpenResult::Opened);
    }
    // A photo taken `minute` minutes into the morning (its file time).
    QString photo(const char *name, int w, int h, int minute)
    {
        const QString path = writePhoto(m_data.base() + QStringLiteral("/camera/") + QLatin1String(name), w, h,
                                        quint32(minute + 1), 85, 6);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(at(minute), QFileDevice::FileModificationTime));
        return path;
    }
    struct Slot
    {
        int page, layer;
        QString photo;
    };
    std::vector<Slot> frames() const
    {
        std::vector<Slot> v;
        for (int n = 1; n <= m_session.pageCount(); ++n) {
            const CPageRecord *p = m_session.pages().page(n);
            for (int i = 0; i < p->layerCount(); ++i)
                if (needsPhoto(p->layer(i)->layerclass))
                    v.push_back({n, i, QFileInfo(p->layer(i)->photofile).fileName()});
        }
        return v;
    }

    TempDataDir m_data;
    ScopedUser m_user;
    DirectTemplateSource m_templates{kFast};
    EditSession m_session;
};

TEST_F(AutofillSessionTest, EmptyFramesAreFilledInOneUndoStepAndFilledOnesStay)
{
    // The album's photo frames, page by page (devshop's T1001: two on each of pages 1 to 3).
    const std::vector<Slot> before = frames();
    ASSERT_EQ(before.size(), 6u);
    // The customer filled the cover's second frame already.
    const QString own = photo("own.jpg", 1200, 900, 0);
    CLayerRecord *kept = m_session.pages().page(before[1].page)->layer(before[1].layer);
    kept->photofile = kept->bkfile = own;

    QStringList panel;
    for (int i = 0; i < 7; ++i)
        panel << photo(qPrintable(QStringLiteral("p%1.jpg").arg(i)), i == 2 ? 900 : 1200, i == 2 ? 1200 : 900, 50 - i);
    panel << own; // on a page already: not used twice
    const int steps = m_session.undoStack()->count();
    const int uploads = int(m_session.uploadList().size());

    EXPECT_EQ(m_session.autofill(panel), 5);
    EXPECT_EQ(m_session.undoStack()->count(), steps + 1);
    EXPECT_EQ(int(m_session.uploadList().size()), uploads + 5);
    const std::vector<Slot> after = frames();
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[1].photo, QStringLiteral("own.jpg"));
    QStringList placed;
    for (const Slot &s : after)
        placed << s.photo;
    // p6 is the earliest; every photo is used once, the frames in page order take them in capture
    // order, the frames' shapes choosing among the next three.
    EXPECT_EQ(QSet<QString>(placed.begin(), placed.end()).size(), 6);
    EXPECT_EQ(placed[0], QStringLiteral("p6.jpg")) << placed.join(u' ').toStdString();
    EXPECT_FALSE(placed.contains(QStringLiteral("p0.jpg"))) << placed.join(u' ').toStdString();
    for (const Slot &s : after) {
        const CLayerRecord *l = m_session.pages().page(s.page)->layer(s.layer);
        EXPECT_TRUE(QFileInfo(l->bkfile).isFile()) << s.photo.toStdString();
        EXPECT_EQ(l->offsetx, 0);
        EXPECT_EQ(l->offsety, 0);
    }

    // One undo takes every photo out again, the customer's own stays.
    ASSERT_TRUE(m_session.undo());
    const std::vector<Slot> undone = frames();
    for (size_t i = 0; i < undone.size(); ++i)
        EXPECT_EQ(undone[i].photo, i == 1 ? QStringLiteral("own.jpg") : QString()) << i;
    ASSERT_TRUE(m_session.redo());
    EXPECT_EQ(frames()[0].photo, QStringLiteral("p6.jpg"));

    // Nothing left to fill: nothing happens, no step.
    EXPECT_EQ(m_session.autofill(panel), 0);
    EXPECT_EQ(m_session.undoStack()->count(), steps + 1);
}

// The records of a fill reach the upload list in one write of the file, whatever their number,
// and read back as they are in memory.
TEST_F(AutofillSessionTest, TheFilledPhotosReachTheUploadListInOneWrite)
{
    QStringList panel;
    for (int i = 0; i < 6; ++i)
        panel << photo(qPrintable(QStringLiteral("p%1.jpg").arg(i)), 1200, 900, 50 - i);
    const int uploads = int(m_session.uploadList().size());
    const quint64 writes = Profile::persistCount();
    ASSERT_EQ(m_session.autofill(panel), 6);
    // the upload list once, the order's summary once
    EXPECT_LE(Profile::persistCount() - writes, 2u);

    Profile::forgetAll();
    PhotoList read;
    UploadListFile::read(m_session.photoListPath(), read);
    const PhotoList &list = m_session.uploadList();
    ASSERT_EQ(read.size(), list.size());
    ASSERT_EQ(int(list.size()), uploads + 6);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(read[i]->srcFile, list[i]->srcFile) << i;
        EXPECT_EQ(read[i]->dstFile, list[i]->dstFile) << i;
        EXPECT_EQ(read[i]->SizeW, list[i]->SizeW) << i;
        EXPECT_EQ(read[i]->pageindex, list[i]->pageindex) << i;
        EXPECT_EQ(read[i]->bvalue, 1) << i;
    }
}

} // namespace
