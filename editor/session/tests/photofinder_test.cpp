// Finding moved photos in a folder tree: by name and size, then by name and capture time, then by
// name; a file of another name with the photo's size and capture time is marked as renamed.
#include "layerrecord.h"
#include "photofinder.h"
#include "testphotos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using photofind::How;

class PhotoFinderTest : public ::testing::Test
{
protected:
    // A small real JPEG at `rel`, taken at `date` (none when empty); seed makes its bytes differ.
    QString put(const QString &rel, int seed, const QByteArray &date = {})
    {
        const QString path = m_dir.filePath(rel);
        QDir().mkpath(QFileInfo(path).path());
        QByteArray jpeg = encodeJpeg(photoLike(QSize(40 + seed, 30), seed, 8), 85);
        if (!date.isEmpty())
            jpeg = withExifDate(jpeg, date);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
        return path;
    }
    qint64 sizeOf(const QString &path) const { return QFileInfo(path).size(); }
    QString root() const { return m_dir.path(); }

    QTemporaryDir m_dir;
};

QDateTime at(int minute)
{
    return QDateTime(QDate(2020, 5, 1), QTime(9, minute));
}

TEST_F(PhotoFinderTest, EachMissingPhotoIsFoundByTheSurestMatchBelowThePickedFolder)
{
    // The tree the customer picks: photos moved into sub-folders, some renamed, some look-alikes.
    const QString a = put(QStringLiteral("2020/may/IMG_0001.JPG"), 1, "2020:05:01 09:01:00");
    const QString aOther = put(QStringLiteral("other/img_0001.jpg"), 2, "2020:05:01 09:01:00");
    const QString b = put(QStringLiteral("2020/IMG_0002.jpg"), 3, "2020:05:01 09:02:00");
    const QString bOther = put(QStringLiteral("IMG_0002.jpg"), 4, "2020:05:01 09:22:00");
    const QString c = put(QStringLiteral("trip/beach.jpg"), 5);
    const QString renamed = put(QStringLiteral("trip/edited/sunset_final.jpg"), 6, "2020:05:01 09:06:00");
    const QString deep = put(QStringLiteral("1/2/3/4/5/6/7/deep.jpg"), 7);
    put(QStringLiteral("trip/notes.txt"), 8);

    struct Case
    {
        const char *name;
        photofind::Wanted wanted;
        QString path;
        How how;
    };
    const QList<Case> cases = {
        {"name and size, case ignored, over a shallower file of the same name",
         {QStringLiteral("img_0001.jpg"), sizeOf(a), at(1)},
         a,
         How::NameAndSize},
        {"name and capture time when the size differs (a re-saved copy)",
         {QStringLiteral("IMG_0002.jpg"), sizeOf(b) + 7, at(2)},
         b,
         How::NameAndTime},
        {"name only when nothing else is known", {QStringLiteral("beach.jpg"), -1, {}}, c, How::Name},
        {"size and time under another name: renamed, to be offered",
         {QStringLiteral("sunset.jpg"), sizeOf(renamed), at(6)},
         renamed,
         How::Renamed},
        {"not below the depth searched", {QStringLiteral("deep.jpg"), -1, {}}, QString(), How::None},
        {"nowhere", {QStringLiteral("gone.jpg"), 1234, at(9)}, QString(), How::None},
    };
    QList<photofind::Wanted> wanted;
    for (const Case &c : cases)
        wanted.append(c.wanted);
    const QList<photofind::Found> found = photofind::find(root(), wanted);
    ASSERT_EQ(found.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(found[i].path, cases[i].path);
        EXPECT_EQ(found[i].how, cases[i].how);
    }
    Q_UNUSED(aOther);
    Q_UNUSED(bOther);
    Q_UNUSED(deep);
}

TEST_F(PhotoFinderTest, TwoPhotosOfTheSameNameTakeTwoFilesAndTheWalkStopsAtItsLimits)
{
    const QString first = put(QStringLiteral("x/DSC_1.jpg"), 1);
    const QString second = put(QStringLiteral("y/DSC_1.jpg"), 2);
    const QList<photofind::Found> found = photofind::find(
        root(), {{QStringLiteral("DSC_1.jpg"), sizeOf(second), {}}, {QStringLiteral("DSC_1.jpg"), -1, {}}});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].path, second);
    EXPECT_EQ(found[1].path, first);

    // A walk that may look at one file only never sees the one of the right size: the first in
    // name order is taken by its name alone.
    const QList<photofind::Found> bounded =
        photofind::find(root(), {{QStringLiteral("DSC_1.jpg"), sizeOf(second), {}}}, {6, 1});
    EXPECT_EQ(bounded[0].path, first);
    EXPECT_EQ(bounded[0].how, How::Name);
    EXPECT_TRUE(
        photofind::find(root() + QStringLiteral("/none"), {{QStringLiteral("DSC_1.jpg"), -1, {}}})[0].path.isEmpty());
}

TEST_F(PhotoFinderTest, APlacedPhotoIsRememberedBySizeAndCaptureTimeAndGarbledValuesReadAsUnknown)
{
    const QString taken = put(QStringLiteral("a/IMG_1.jpg"), 1, "2020:05:01 09:01:00");
    const QString plain = put(QStringLiteral("a/IMG_2.jpg"), 2);
    CLayerRecord layer;
    layer.photofile = taken;
    photofind::remember(layer, taken);
    EXPECT_EQ(layer.photobytes, sizeOf(taken));
    EXPECT_EQ(layer.phototaken, QStringLiteral("2020:05:01 09:01:00"));
    photofind::Wanted w = photofind::remembered(layer);
    EXPECT_EQ(w.name, QStringLiteral("IMG_1.jpg"));
    EXPECT_EQ(w.size, sizeOf(taken));
    EXPECT_EQ(w.taken, at(1));
    photofind::remember(layer, plain); // no Exif block
    EXPECT_EQ(layer.photobytes, sizeOf(plain));
    EXPECT_TRUE(layer.phototaken.isEmpty());
    photofind::remember(layer, root() + QStringLiteral("/gone.jpg"));
    EXPECT_EQ(layer.photobytes, -1);

    // What an edit file may hold instead: nothing of it is taken for a size or a time.
    struct Case
    {
        int bytes;
        const char *taken;
        qint64 size;
        bool timed;
    };
    const Case cases[] = {
        {-1, "", -1, false},
        {-5, "2020:05:01 09:01:00 and more", -1, false},
        {12345, "2020:13:45 99:00:00", 12345, false},
        {0, "not a time at all!!", 0, false},
        {7, "2020:05:01 09:01:00", 7, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.taken);
        CLayerRecord l;
        l.photofile = QStringLiteral("/photos/x.jpg");
        l.photobytes = c.bytes;
        l.phototaken = QString::fromLatin1(c.taken);
        const photofind::Wanted r = photofind::remembered(l);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.taken.isValid(), c.timed);
    }
}

} // namespace
