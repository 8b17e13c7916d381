// Finding moved photos in a folder tree: by name and size, then by name and capture time, then by
// name; a file of another name with the photo's size and capture time is marked as renamed.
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

// A JPEG with an Exif block whose DateTime (IFD0) is `date`, big-endian as many cameras write it.
QByteArray withDate(const QByteArray &jpeg, const QByteArray &date)
{
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    auto u16 = [](QByteArray &b, quint16 v) {
        b.append(char(v >> 8));
        b.append(char(v & 0xff));
    };
    auto u32 = [&](QByteArray &b, quint32 v) {
        u16(b, quint16(v >> 16));
        u16(b, quint16(v & 0xffff));
    };
    u16(tiff, 1);
    u16(tiff, 0x0132), u16(tiff, 2), u32(tiff, 20), u32(tiff, 8 + 2 + 12 + 4);
    u32(tiff, 0);
    tiff += date + '\0';
    QByteArray app1("\xff\xe1", 2);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    u16(app1, quint16(body.size() + 2));
    return jpeg.left(2) + app1 + body + jpeg.mid(2);
}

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
            jpeg = withDate(jpeg, date);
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

} // namespace
