// Photos decoded for showing are shared between layer views while the file stays the same; a
// file changed in place is decoded anew.
#include "photocache.h"
#include "render_fixtures.h"

#include <QDateTime>
#include <QFile>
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
