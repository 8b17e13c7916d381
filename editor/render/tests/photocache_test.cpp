// Photos decoded for showing are shared between layer views while the file stays the same; a
// file changed in place is decoded anew.
#include "photocache.h"
#include "photoreencode.h"
#include "render_fixtures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PhotoCacheTest, ChangedFileIsDecodedAgainSameFileIsShared)
{
    QTemporaryDir dir;
    const QString path =
        renderfix::save(dir.path(), QStringLiteral("p.jpg"), renderfix::solid(400, 300, qRgb(200, 0, 0)));
    PhotoCache first;
    const QImage red = first.photo(path, QSize(200, 150));
    ASSERT_FALSE(red.isNull());
    EXPECT_LE(renderfix::channelDistance(red.pixel(100, 75), qRgb(200, 0, 0)), 8);

    // Another view of the same file at the same size gets the same pixels.
    PhotoCache second;
    EXPECT_EQ(second.photo(path, QSize(200, 150)), red);

    // The customer changes the photo in place (same name, same byte count is possible).
    renderfix::save(dir.path(), QStringLiteral("p.jpg"), renderfix::solid(400, 300, qRgb(0, 0, 200)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    PhotoCache third;
    const QImage blue = third.photo(path, QSize(200, 150));
    EXPECT_LE(renderfix::channelDistance(blue.pixel(100, 75), qRgb(0, 0, 200)), 8);
}

TEST(PhotoCacheTest, FilesOfTheKernelAndEmptyFilesAreNeverOpened)
{
    // An edit file may name a file of /proc (it reports size 0 and passes as a regular file), or a
    // link to one; /sys files report 4096 bytes. None of them is opened as a picture.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("mem.jpg");
    ASSERT_TRUE(QFile::link("/proc/self/mem", link));
    QStringList kernel = {"/proc/self/mem", "/proc/self/status", link};
    for (const char *sys : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state"})
        if (QFileInfo(sys).isFile())
            kernel << sys;
    for (const QString &path : kernel) {
        SCOPED_TRACE(path.toStdString());
        PhotoCache::Status status = PhotoCache::Status::Decoded;
        EXPECT_FALSE(PhotoCache::imageSize(path, &status).isValid());
        EXPECT_EQ(status, PhotoCache::Status::NoFile);
        status = PhotoCache::Status::Decoded;
        EXPECT_TRUE(PhotoCache::loadPicture(path, &status).isNull());
        EXPECT_EQ(status, PhotoCache::Status::NoFile);
        status = PhotoCache::Status::Decoded;
        EXPECT_TRUE(PhotoCache::decodeForShowing(path, QSize(100, 100), &status).isNull());
        EXPECT_EQ(status, PhotoCache::Status::NoFile);
        const QString copy = dir.filePath("copy.jpg");
        EXPECT_EQ(PhotoReencode::reencode(path, copy, 6, 4, 0), PhotoReencode::Result::Failed);
        EXPECT_FALSE(QFile::exists(copy));
    }
    // An empty file is not read either: there is no picture in it.
    QFile empty(dir.filePath("empty.jpg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    PhotoCache::Status status = PhotoCache::Status::Decoded;
    EXPECT_FALSE(PhotoCache::imageSize(empty.fileName(), &status).isValid());
    EXPECT_EQ(status, PhotoCache::Status::NotAnImage);
}
