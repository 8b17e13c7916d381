// Photos re-encoded for upload: the print size in pixels, the cover rule that never enlarges,
// the Exif orientation, the encoder's default quality, and photos that cannot be re-encoded
// going as they are.
#include "photoreencode.h"

#include "testfiles.h"
#include "testphotos.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

namespace {

using Result = PhotoReencode::Result;

QSize sizeOf(const QString &path)
{
    return QImageReader(path).size();
}

QByteArray jpegBytes(const QImage &img, int quality = -1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(img));
    return buffer.data();
}

// An APP1 segment with the Exif orientation tag alone (big-endian TIFF, one IFD entry).
QByteArray exifOrientation(int orientation)
{
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(2, 0);
    tiff += QByteArray(4, 0);
    const QByteArray body = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(body.size()) + 2;
    return QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body;
}

// The JPEG with the width and height of its frame header replaced (the data stays as it was).
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xff && (uchar(jpeg[i + 1]) == 0xc0 || uchar(jpeg[i + 1]) == 0xc2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xff);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xff);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

class PhotoReencodeTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(PhotoReencodeSizes, PrintSizeInPixels)
{
    struct Case
    {
        double w, h;
        int unit;
        QSize expected;
    };
    const Case cases[] = {
        {6, 4, 0, QSize(1800, 1200)},
        {15, 10, 1, QSize(1800, 1200)}, // centimetres: 120 a centimetre
        {15, 10, 7, QSize(1800, 1200)}, // every unit but 0 is centimetres
        {16, 12, 0, QSize(4800, 3600)},
        {15.24, 10.16, 1, QSize(1828, 1219)}, // truncated
        {0, 4, 0, QSize()},
        {6, -4, 0, QSize()},
        {std::numeric_limits<double>::quiet_NaN(), 4, 0, QSize()},
        {std::numeric_limits<double>::infinity(), 4, 0, QSize()},
        {1e9, 4, 0, QSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " unit " << c.unit);
        EXPECT_EQ(PhotoReencode::targetPixels(c.w, c.h, c.unit), c.expected);
    }
}

TEST(PhotoReencodeSizes, CoverTheTargetKeepingTheAspectNeverEnlarging)
{
    struct Case
    {
        QSize source, target, expected;
    };
    const Case cases[] = {
        {{3000, 2000}, {1800, 1200}, {1800, 1200}}, // same aspect
        {{1000, 800}, {1800, 1200}, {1000, 800}},   // smaller than the print: kept
        {{2000, 3000}, {1800, 1200}, {1800, 2700}}, // portrait over a landscape print: the width meets it
        {{4000, 3000}, {1800, 1200}, {1800, 1350}}, // 4:3 over 3:2
        {{3000, 2000}, {2100, 1500}, {2250, 1500}}, // 3:2 over 7:5: the height meets it
        {{6000, 4000}, {1800, 1200}, {1800, 1200}},
        {{1900, 1100}, {1800, 1200}, {1900, 1100}}, // covering would need 2072 x 1200 > its own pixels
        {{3000, 2001}, {1800, 1200}, {1800, 1200}}, // truncated: 2001 x 1800 / 3000 = 1200.6
        {{3000, 2000}, {}, {3000, 2000}},           // no print size: its own size
        {{1, 20000}, {1800, 1200}, {1, 20000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " for " << c.target.width()
                                        << "x" << c.target.height());
        EXPECT_EQ(PhotoReencode::coverSize(c.source, c.target), c.expected);
    }
}

TEST_F(PhotoReencodeTest, SavedAtTheCoverSizeOfItsPrint)
{
    struct Case
    {
        QSize photo;
        double w, h;
        int unit;
        QSize saved;
    };
    const Case cases[] = {
        {{3000, 2000}, 6, 4, 0, {1800, 1200}},   {{1000, 800}, 6, 4, 0, {1000, 800}},
        {{3000, 2000}, 15, 10, 1, {1800, 1200}}, {{2000, 3000}, 6, 4, 0, {1800, 2700}},
        {{3000, 2000}, 0, 0, 0, {3000, 2000}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.photo.width() << "x" << c.photo.height() << " at " << c.w << "x" << c.h);
        const QString src =
            writePhoto(path("src") + QString::number(n) + ".jpg", c.photo.width(), c.photo.height(), quint32(n + 1));
        const QString copy = m_dir.path() + QStringLiteral("/order/photo/%1.jpg").arg(n++);
        ASSERT_EQ(PhotoReencode::reencode(src, copy, c.w, c.h, c.unit), Result::Reencoded);
        EXPECT_EQ(sizeOf(copy), c.saved);
        // The picture is the photo's, scaled: the mean colour stays.
        const QImage a = QImage(src).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage b = QImage(copy).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        long diff = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                diff += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
        EXPECT_LT(diff / (64 * 64), 6);
    }
}

// The copy is what Qt's JPEG writer makes of the decoded photo with its default settings
// (quality 75), not a higher quality.
TEST_F(PhotoReencodeTest, EncoderDefaultSettings)
{
    const QString src = writePhoto(path("small.jpg"), 1000, 800, 3, 95);
    const QString copy = path("copy.jpg");
    ASSERT_EQ(PhotoReencode::reencode(src, copy, 6, 4, 0), Result::Reencoded);
    const QByteArray written = readFile(copy);
    QImageReader reader(src);
    reader.setAutoTransform(true);
    const QImage decoded = reader.read().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(written, jpegBytes(decoded));
    EXPECT_EQ(written, jpegBytes(decoded, 75));
    EXPECT_NE(written, jpegBytes(decoded, 90));
}

// A camera held upright stores a portrait photo as landscape pixels with orientation 6: the copy
// is upright, its size that of the photo as shown.
TEST_F(PhotoReencodeTest, ExifOrientationIsApplied)
{
    // Shown 2000 x 3000: the top third red, the rest blue. Stored turned back: 3000 x 2000 with
    // the red third on the left.
    QImage stored(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 3000; ++x)
            stored.setPixel(x, y, x < 1000 ? qRgb(220, 30, 30) : qRgb(30, 60, 200));
    QByteArray bytes = jpegBytes(stored, 90);
    bytes.insert(2, exifOrientation(6));
    const QString src = path("upright.jpg");
    ASSERT_TRUE(writeFile(src, bytes));
    const QString copy = path("upright-copy.jpg");
    ASSERT_EQ(PhotoReencode::reencode(src, copy, 6, 4, 0), Result::Reencoded);
    const QImage out(copy);
    ASSERT_EQ(out.size(), QSize(1800, 2700));
    EXPECT_GT(qRed(out.pixel(900, 100)), 180);   // top: red
    EXPECT_GT(qBlue(out.pixel(900, 2600)), 160); // bottom: blue
    // The copy carries no orientation of its own that would turn it again.
    QImageReader again(copy);
    again.setAutoTransform(true);
    EXPECT_EQ(again.size(), QSize(1800, 2700));
}

TEST_F(PhotoReencodeTest, TransparencyBecomesBlack)
{
    QImage img(400, 300, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            img.setPixel(x, y, qRgb(250, 250, 250));
    const QString src = path("holes.png");
    ASSERT_TRUE(img.save(src));
    const QString copy = path("holes-copy.jpg");
    ASSERT_EQ(PhotoReencode::reencode(src, copy, 6, 4, 0), Result::Reencoded);
    const QImage out(copy);
    ASSERT_EQ(out.size(), QSize(400, 300));
    EXPECT_LT(qGray(out.pixel(50, 150)), 10);
    EXPECT_GT(qGray(out.pixel(350, 150)), 240);
}

// What cannot be re-encoded goes unchanged; what cannot be read leaves no copy at all, not even
// the one an earlier attempt left.
TEST_F(PhotoReencodeTest, PhotosThatCannotBeReencoded)
{
    const QByteArray small = jpegBytes(photoLike(QSize(300, 200), 5, 12), 90);
    struct Case
    {
        const char *name;
        QByteArray bytes; // empty: no file made
        Result result;
    };
    const Case cases[] = {
        {"text.jpg", QByteArray("not a picture at all"), Result::Copied},
        {"empty.jpg", QByteArray(), Result::Failed},
        // A header that claims more pixels than any camera gives is not decoded.
        {"huge.jpg", withDeclaredSize(small, 30000, 30000), Result::Copied},
        // Kept at its own size (the print is larger) it would decode to 72 megapixels.
        {"large.jpg", withDeclaredSize(small, 9000, 8000), Result::Copied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = path(c.name);
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(writeFile(src, c.bytes));
        }
        const QString copy = path("out/copy.jpg");
        ASSERT_TRUE(writeFile(copy, "an earlier attempt"));
        const double print = QByteArray(c.name) == "large.jpg" ? 100 : 6;
        EXPECT_EQ(PhotoReencode::reencode(src, copy, print, print, 0), c.result);
        if (c.result == Result::Copied) {
            EXPECT_EQ(readFile(copy), c.bytes);
        } else {
            EXPECT_FALSE(QFile::exists(copy));
        }
    }
    // A folder is no photo, and a FIFO would block the reader.
    EXPECT_EQ(PhotoReencode::reencode(m_dir.path(), path("out/d.jpg"), 6, 4, 0), Result::Failed);
    if (makeFifo(path("fifo.jpg"))) {
        EXPECT_EQ(PhotoReencode::reencode(path("fifo.jpg"), path("out/f.jpg"), 6, 4, 0), Result::Failed);
    }
    // A copy that cannot be written (its folder is a file) is no copy.
    const QString src = writePhoto(path("fine.jpg"), 600, 400, 9);
    ASSERT_TRUE(writeFile(path("blocked"), "a file"));
    EXPECT_EQ(PhotoReencode::reencode(src, path("blocked/photo/0.jpg"), 6, 4, 0), Result::Failed);
}

// A photo is re-encoded on the thread that asks for it: with every thread of the process's shared
// pool busy (thumbnails, pages), a re-encode still ends, and its picture is the photo's scaled
// smoothly (within a few levels of QImage's smooth scaling at every pixel).
TEST_F(PhotoReencodeTest, ReencodesWhileTheSharedPoolIsBusy)
{
    const QString src = writePhoto(path("busy.jpg"), 3000, 2000, 9, 90, 14);
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore started, release;
    const int blockers = pool->maxThreadCount();
    for (int i = 0; i < blockers; ++i)
        pool->start([&] {
            started.release();
            release.tryAcquire(1, 60000);
        });
    ASSERT_TRUE(started.tryAcquire(blockers, 30000));
    auto done =
        std::async(std::launch::async, [&] { return PhotoReencode::reencode(src, path("busy-copy.jpg"), 6, 4, 0); });
    const bool ended = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release.release(blockers);
    pool->waitForDone();
    ASSERT_TRUE(ended);
    ASSERT_EQ(done.get(), Result::Reencoded);

    QImage expected = QImage(src).scaled(1800, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage copy(path("busy-copy.jpg"));
    ASSERT_EQ(copy.size(), expected.size());
    // the copy went through JPEG at quality 75: compare it with the smooth scale encoded the same way
    QImage reference;
    ASSERT_TRUE(reference.loadFromData(jpegBytes(expected), "jpeg"));
    long total = 0;
    int worst = 0;
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); ++x) {
            const QRgb a = copy.pixel(x, y), b = reference.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            total += d;
            worst = std::max(worst, d);
        }
    EXPECT_LT(double(total) / (copy.width() * copy.height()), 2.0);
    EXPECT_LE(worst, 40);
}
