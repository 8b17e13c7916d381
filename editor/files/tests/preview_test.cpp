// Page previews: 300-dpi JPEGs in the order's "mi" folder, written off the caller's thread and
// always whole on disk.
#include "orderfolderfixture.h"
#include "previewwriter.h"
#include "testfiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Gradients with grain, so the JPEG takes a while to encode and is not trivially small.
QImage photoLike(const QSize &size, int seed)
{
    QImage img(size, QImage::Format_RGB32);
    quint32 noise = 2166136261u ^ quint32(seed * 7919);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 27) - 16;
            line[x] =
                qRgb(std::clamp(x * 200 / size.width() + 30 + n, 0, 255),
                     std::clamp(y * 200 / size.height() + 30 - n, 0, 255), std::clamp(seed * 40 + n + 60, 0, 255));
        }
    }
    return img;
}

QImage plain(const QSize &size, QRgb colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

bool startsAndEndsLikeAJpeg(const QByteArray &data)
{
    return data.size() >= 4 && data.startsWith("\xFF\xD8") && data.endsWith("\xFF\xD9");
}

// The size a JPEG's header gives when the file starts with SOI and ends with EOI, else empty.
QSize wholeJpegSize(const QByteArray &data)
{
    if (!startsAndEndsLikeAJpeg(data))
        return {};
    QBuffer buf;
    buf.setData(data);
    return QImageReader(&buf, "jpeg").size();
}

// A whole JPEG, decoded.
QImage decodeWhole(const QByteArray &data)
{
    if (!startsAndEndsLikeAJpeg(data))
        return {};
    return QImage::fromData(data, "jpeg");
}

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class PreviewTest : public OrderFolderTest
{
protected:
    QString previewPath(int page) const { return PreviewWriter::path(m_orderFolder, 2, page); }
};

} // namespace

TEST_F(PreviewTest, WrittenAsA300DpiJpegOfTheImage)
{
    EXPECT_EQ(previewPath(7), m_orderFolder + "mi/2-7.jpg");
    const QString path = previewPath(7);
    const QImage img = photoLike({640, 480}, 1);

    PreviewWriter writer;
    QSignalSpy spy(&writer, &PreviewWriter::written);
    writer.write(path, img);
    EXPECT_TRUE(writer.isPending(path));
    ASSERT_TRUE(writer.waitForAll()); // the missing "mi" folder is made
    EXPECT_FALSE(writer.isPending(path));

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(640, 480));
    const QImage back = reader.read();
    EXPECT_EQ(back.dotsPerMeterX(), 11811);
    EXPECT_EQ(back.dotsPerMeterY(), 11811);
    // quality 100: the same pixels as the reference encoder gives at that quality
    QBuffer reference;
    reference.open(QIODevice::WriteOnly);
    QImageWriter refWriter(&reference, "jpeg");
    refWriter.setQuality(100);
    ASSERT_TRUE(refWriter.write(img));
    EXPECT_TRUE(back == QImage::fromData(reference.data()).convertToFormat(back.format()));
    // the caller's image keeps its own resolution
    EXPECT_NE(img.dotsPerMeterX(), 11811);

    // the notice comes through the writer's own event loop
    EXPECT_EQ(spy.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), path);
    EXPECT_TRUE(spy[0][1].toBool());
    EXPECT_EQ(filesBelow(m_orderFolder), QStringList{"mi/2-7.jpg"});
}

TEST_F(PreviewTest, ReplacesAnOlderPreviewWhole)
{
    const QString path = previewPath(1);
    ASSERT_TRUE(PreviewWriter::writeNow(path, photoLike({1600, 1200}, 2)));

    PreviewWriter writer;
    writer.write(path, photoLike({1200, 900}, 3));
    // while the new preview is encoded, the file on disk is always one whole JPEG, old or new
    int reads = 0;
    do {
        const QSize seen = wholeJpegSize(readFile(path));
        ASSERT_TRUE(seen == QSize(1600, 1200) || seen == QSize(1200, 900)) << "read " << reads;
        ++reads;
    } while (writer.isPending(path));
    ASSERT_TRUE(writer.waitForAll());
    EXPECT_EQ(decodeWhole(readFile(path)).size(), QSize(1200, 900));
    EXPECT_EQ(filesBelow(m_orderFolder), QStringList{"mi/2-1.jpg"}); // no temporary file left
}

TEST_F(PreviewTest, WriterDestroyedRightAfterWriteStillLeavesTheWholePreview)
{
    const QString path = previewPath(4);
    {
        PreviewWriter writer;
        writer.write(path, photoLike({1600, 1200}, 4));
        writer.write(previewPath(5), photoLike({1000, 800}, 5));
    } // a page closed while its preview is still being encoded
    EXPECT_EQ(decodeWhole(readFile(path)).size(), QSize(1600, 1200));
    EXPECT_EQ(decodeWhole(readFile(previewPath(5))).size(), QSize(1000, 800));
    EXPECT_EQ(filesBelow(m_orderFolder), (QStringList{"mi/2-4.jpg", "mi/2-5.jpg"}));
}

// The first two previews of an order start on both encoder threads at once, and both make the
// "mi" folder: neither may fail for the other having made it.
TEST_F(PreviewTest, FirstPreviewsOfAnOrderOnBothThreadsAreBothWritten)
{
    for (int round = 0; round < 200; ++round) {
        const QString folder = m_orderFolder + QStringLiteral("r%1/").arg(round);
        ASSERT_TRUE(QDir().mkdir(folder));
        PreviewWriter writer;
        writer.write(PreviewWriter::path(folder, 1, 1), plain({8, 8}, qRgb(10, 20, 30)));
        writer.write(PreviewWriter::path(folder, 1, 2), plain({8, 8}, qRgb(30, 20, 10)));
        ASSERT_TRUE(writer.waitForAll()) << "round " << round;
        ASSERT_TRUE(QFileInfo::exists(PreviewWriter::path(folder, 1, 2))) << "round " << round;
    }
}

TEST_F(PreviewTest, LaterPreviewOfTheSameFileSupersedesTheQueuedOne)
{
    PreviewWriter writer;
    QSignalSpy spy(&writer, &PreviewWriter::written);
    // both encoder threads busy with large pages, so the next two previews wait in the queue
    writer.write(previewPath(1), photoLike({3000, 2400}, 1));
    writer.write(previewPath(2), photoLike({3000, 2400}, 2));
    const QString path = previewPath(3);
    writer.write(path, plain({300, 200}, qRgb(200, 30, 30)));
    writer.write(path, plain({300, 200}, qRgb(30, 30, 200)));
    ASSERT_TRUE(writer.waitForAll());

    const QImage back = decodeWhole(readFile(path));
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(near(back.pixel(150, 100), qRgb(30, 30, 200))) << Qt::hex << back.pixel(150, 100);
    QCoreApplication::processEvents();
    const int writesOfPath = int(
        std::count_if(spy.begin(), spy.end(), [&](const QList<QVariant> &args) { return args[0].toString() == path; }));
    EXPECT_EQ(writesOfPath, 1); // the first image of the file was never encoded
    EXPECT_EQ(spy.count(), 3);

    // the same file written again and again ends with the last image, whatever was running
    for (int i = 0; i < 6; ++i)
        writer.write(path, plain({300, 200}, i % 2 ? qRgb(30, 200, 30) : qRgb(200, 200, 30)));
    ASSERT_TRUE(writer.waitForAll());
    EXPECT_TRUE(near(decodeWhole(readFile(path)).pixel(10, 10), qRgb(30, 200, 30)));
}

TEST_F(PreviewTest, UnwritablePreviewGivesFalseAndLeavesNothing)
{
    struct Case
    {
        const char *what;
        QString path;
        std::function<void()> prepare;
    };
    const QString order = m_orderFolder;
    const Case cases[] = {
        {"mi is a file", order + "mi/2-1.jpg", [&] { ASSERT_TRUE(writeFile(order + "mi", "not a folder")); }},
        {"the preview is a folder", order + "mi/2-1.jpg", [&] { ASSERT_TRUE(QDir().mkpath(order + "mi/2-1.jpg")); }},
        {"no order folder", order + "gone/mi/2-1.jpg", [] {}},
    };
    for (const Case &c : cases) {
        QDir(order).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(order));
        c.prepare();
        const QStringList before = filesBelow(order);

        PreviewWriter writer;
        writer.write(c.path, photoLike({400, 300}, 6));
        EXPECT_FALSE(writer.waitForAll()) << c.what;
        EXPECT_EQ(filesBelow(order), before) << c.what;
        EXPECT_FALSE(QDir(order + "gone").exists()) << c.what;
        EXPECT_TRUE(writer.waitForAll()) << c.what; // the failure is reported once
    }

    // a null image is not written
    EXPECT_FALSE(PreviewWriter::writeNow(previewPath(1), QImage()));
    PreviewWriter writer;
    writer.write(previewPath(1), QImage());
    EXPECT_FALSE(writer.waitForAll());
    EXPECT_FALSE(QFile::exists(previewPath(1)));
}

TEST_F(PreviewTest, ReadBackAtTheSizeTheCanvasHasNowAndNothingFromWhatIsNoPreview)
{
    const QString path = previewPath(3);
    const QImage img = photoLike({800, 600}, 4);
    ASSERT_TRUE(PreviewWriter::writeNow(path, img));
    // The page shown at half the size it had when the preview was taken.
    const QImage half = PreviewWriter::read(path, {400, 300});
    ASSERT_EQ(half.size(), QSize(400, 300));
    EXPECT_TRUE(near(half.pixel(200, 150), img.pixel(400, 300), 12));
    EXPECT_EQ(PreviewWriter::read(path, {800, 600}).size(), QSize(800, 600));

    // What an order folder may hold instead of a preview reads as none.
    const QString text = previewPath(4), folder = previewPath(5), missing = previewPath(6);
    ASSERT_TRUE(writeFile(text, "not a picture"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &p : {text, folder, missing})
        EXPECT_TRUE(PreviewWriter::read(p, {400, 300}).isNull()) << p.toStdString();
    EXPECT_TRUE(PreviewWriter::read(path, {}).isNull());
    EXPECT_TRUE(PreviewWriter::read(path, {100000, 300}).isNull());
}
