// Thumbnails of real JPEGs: their size in the cell, the eight Exif orientations shown upright,
// the embedded Exif thumbnail taken when it is large enough (a camera's black bands cut off), damaged and hostile
// files, and the background loader's order, stop and restart.
#include "eventwait.h"
#include "render_fixtures.h"
#include "testphotos.h"
#include "thumbnailer.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using Status = Thumbnailer::Status;

namespace {

// The expected sizes in the tests follow from this square: a 4:3 photo is shown at 60x45 and a 3:2
// photo at 60x40.
const QSize kCell(60, 60);

using uiwait::waitFor;

// Every decode on the shared pool has ended and what it reported has arrived: after this, a
// thumbnail that was still on its way has been reported or dropped.
void settlePool()
{
    ASSERT_TRUE(ThumbLoader::pool()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
}

QByteArray jpegBytes(const QImage &img, int quality = 90)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // A buffer has no file name to tell the format from, so it is named here.
    QImageWriter w(&buf, "jpeg");
    w.setQuality(quality);
    EXPECT_TRUE(w.write(img));
    return out;
}

// TIFF data inside Exif may be in either byte order, so the helpers take it as an argument and the
// tests can cover both.
void put16(QByteArray &b, quint16 v, bool big)
{
    char c[2];
    big ? qToBigEndian(v, c) : qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray &b, quint32 v, bool big)
{
    char c[4];
    big ? qToBigEndian(v, c) : qToLittleEndian(v, c);
    b.append(c, 4);
}
// Writes one 12-byte IFD entry: tag, type, a count of 1 and the value. Orientation 6 in big-endian
// order must end in 00 06 00 00; written as a 32-bit number it would be 00 00 00 06 and a reader
// of the SHORT would see 0.
void entry(QByteArray &b, quint16 tag, quint16 type, quint32 value, bool big)
{
    put16(b, tag, big);
    put16(b, type, big);
    put32(b, 1, big);
    if (type == 3) { // a SHORT sits left-justified in the value field
        put16(b, quint16(value), big);
        put16(b, 0, big);
    } else {
        put32(b, value, big);
    }
}

// An Exif APP1 segment: IFD0 with the orientation, and when `thumb` is given an IFD1 pointing at
// it. `thumbOffsetBias` moves the recorded offset, to make a lying one.
QByteArray exifSegment(int orientation, const QByteArray &thumb = {}, bool big = false, qint64 thumbOffsetBias = 0)
{
    QByteArray tiff;
    // The byte order mark starts the TIFF part. The offsets stored in it count from here, not from
    // the start of the segment or file.
    tiff.append(big ? "MM" : "II", 2);
    put16(tiff, 42, big);
    put32(tiff, 8, big);
    // IFD0 at 8: one entry, then the offset of IFD1.
    put16(tiff, 1, big);
    entry(tiff, 0x0112, 3, quint32(orientation), big);
    // Header 8, entry count 2, one entry 12 and the next-IFD offset 4 put IFD1 at 26. The tests
    // that patch bytes rely on this layout, so a second entry in IFD0 would break them.
    const quint32 ifd1 = 8 + 2 + 12 + 4;
    // An offset of 0 ends the chain of IFDs.
    put32(tiff, thumb.isEmpty() ? 0 : ifd1, big);
    if (!thumb.isEmpty()) {
        put16(tiff, 3, big);
        // The thumbnail follows IFD1 directly: 26 + 2 + 36 + 4 = 68. Changing the number of
        // entries means changing the 3 here and in the count above.
        const quint32 data = ifd1 + 2 + 3 * 12 + 4;
        entry(tiff, 0x0103, 3, 6, big);
        // The sum is made in 64 bits and then cut to 32, so a bias of 0xFFFFFFF0 wraps 68 round to
        // 52, which lies inside IFD1 itself.
        entry(tiff, 0x0201, 4, quint32(data + thumbOffsetBias), big);
        entry(tiff, 0x0202, 4, quint32(thumb.size()), big);
        put32(tiff, 0, big);
        tiff.append(thumb);
    }
    QByteArray seg("\xFF\xE1", 2);
    // JPEG segment lengths are big-endian whatever order the TIFF part uses. The length counts its
    // own two bytes and the six of the Exif tag but not the marker, and being 16 bits wide it
    // limits how large `thumb` may be.
    put16(seg, quint16(2 + 6 + tiff.size()), true);
    // The explicit length keeps the two zero bytes, which a plain C string append would drop.
    seg.append("Exif\0\0", 6);
    seg.append(tiff);
    return seg;
}

// The JPEG of `img` with an APP1 segment right after its start marker.
QByteArray withSegment(const QByteArray &jpeg, const QByteArray &segment)
{
    // The start marker is the first two bytes; the segments written by the encoder follow the
    // inserted one.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The file is closed when `f` goes out of scope, so the bytes are on disk before the caller uses
// the returned path.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A picture whose quarters tell where its top-left is.
struct Palette
{
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};
// In each quarter the two palettes differ by at least 220 in some channel, far beyond the
// tolerance of expectUpright, so the colours of a thumbnail tell whether it came from the photo or
// from the embedded picture.
const Palette kMain{qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220), qRgb(255, 255, 255)};
const Palette kEmbedded{qRgb(220, 0, 220), qRgb(0, 220, 220), qRgb(230, 230, 0), qRgb(0, 0, 0)};

QImage quarters(const QSize &size, const Palette &p)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= size.width() / 2, bottom = y >= size.height() / 2;
            img.setPixel(x, y, bottom ? (right ? p.bottomRight : p.bottomLeft) : (right ? p.topRight : p.topLeft));
        }
    return img;
}

// What a camera stores for an upright picture held in Exif orientation `o`, from where the
// stored picture's first row and first column are seen (Exif 2.3, tag 0x0112).
QImage storedFor(const QImage &upright, int o)
{
    const int W = upright.width(), H = upright.height();
    // Orientations 5 to 8 swap the axes, so the stored picture is H wide and W high.
    const bool turned = o >= 5;
    QImage s(turned ? QSize(H, W) : QSize(W, H), QImage::Format_RGB32);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            int X = x, Y = y;
            // For each stored pixel (x, y) this finds the upright pixel (X, Y) it holds. With
            // orientation 6 and a 480x360 picture, stored (0, 0) takes upright (479, 0): the
            // stored first row is the upright right-hand column, and a viewer must turn it
            // clockwise.
            switch (o) {
            case 2:
                X = W - 1 - x;
                break;
            case 3:
                X = W - 1 - x, Y = H - 1 - y;
                break;
            case 4:
                Y = H - 1 - y;
                break;
            case 5:
                X = y, Y = x;
                break;
            case 6:
                X = W - 1 - y, Y = x;
                break;
            case 7:
                X = W - 1 - y, Y = H - 1 - x;
                break;
            case 8:
                X = y, Y = H - 1 - x;
                break;
            default:
                break;
            }
            s.setPixel(x, y, upright.pixel(X, Y));
        }
    return s;
}

void expectUpright(const QImage &thumb, const Palette &p, const std::string &what)
{
    // An ASSERT leaves only this helper, which protects the pixel reads below; the calling test
    // goes on.
    ASSERT_FALSE(thumb.isNull()) << what;
    const int w = thumb.width(), h = thumb.height();
    const int tol = 40;
    // The samples sit in the middle of each quarter, away from the seams where scaling and JPEG
    // compression mix the colours. The tolerance takes up the remaining loss.
    EXPECT_LE(renderfix::channelDistance(thumb.pixel(w / 4, h / 4), p.topLeft), tol) << what << " top-left";
    EXPECT_LE(renderfix::channelDistance(thumb.pixel(3 * w / 4, h / 4), p.topRight), tol) << what << " top-right";
    EXPECT_LE(renderfix::channelDistance(thumb.pixel(w / 4, 3 * h / 4), p.bottomLeft), tol) << what << " bottom-left";
    EXPECT_LE(renderfix::channelDistance(thumb.pixel(3 * w / 4, 3 * h / 4), p.bottomRight), tol)
        << what << " bottom-right";
}

// Each test gets its own temporary directory, removed with the fixture. Within one test a repeated
// name overwrites the earlier file.
class ThumbnailerTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST(ThumbnailerFit, FitsTheCellKeepingTheAspect)
{
    // The side that reaches the cell first sets the scale. For 900x600 in 100x60 the height allows
    // 0.1 and the width 0.111, so 0.1 wins and the width is 90.
    struct Case
    {
        QSize source, cell, expected;
    } cases[] = {
        {{600, 900}, kCell, {40, 60}},     // portrait: full height
        {{900, 600}, kCell, {60, 40}},     // landscape: full width
        {{500, 500}, kCell, {60, 60}},     // square
        {{30, 20}, kCell, {60, 40}},       // smaller than the cell: enlarged to it
        {{1, 1000}, kCell, {1, 60}},       // a sliver keeps one pixel
        {{1000, 7}, kCell, {60, 1}},       // 7 x 60 / 1000 truncates to 0, kept at 1
        {{601, 900}, kCell, {40, 60}},     // 40.07 truncated
        {{900, 600}, {100, 60}, {90, 60}}, // a wide cell: the height fits first
        {{0, 600}, kCell, kCell},          // unknown size: the whole cell
        {{900, 600}, {0, 60}, {}},         // no cell
    };
    for (const Case &c : cases)
        EXPECT_EQ(Thumbnailer::fitSize(c.source, c.cell), c.expected) << c.source.width() << "x" << c.source.height();
}

TEST_F(ThumbnailerTest, CameraPhotosAreDecodedAtTheirShownSize)
{
    struct Case
    {
        QSize photo, expected;
    } cases[] = {{{3000, 2000}, {60, 40}}, {{2000, 3000}, {40, 60}}, {{1200, 1200}, {60, 60}}, {{40, 30}, {60, 45}}};
    for (const Case &c : cases) {
        const QString file =
            writePhoto(path(QStringLiteral("p%1.jpg").arg(c.photo.width())), c.photo.width(), c.photo.height(), 7);
        // Starting from a failure value shows that success really writes the status.
        Status status = Status::NoFile;
        const QImage t = Thumbnailer::thumbnail(file, kCell, &status);
        EXPECT_EQ(status, Status::Decoded);
        EXPECT_EQ(t.size(), c.expected);
        EXPECT_EQ(t.format(), QImage::Format_RGB32);
    }
}

TEST_F(ThumbnailerTest, EveryExifOrientationShowsUpright)
{
    const QImage upright = quarters({480, 360}, kMain);
    for (int o = 1; o <= 8; ++o) {
        const QImage stored = storedFor(upright, o);
        // Even orientations are written big-endian and odd ones little-endian, so both byte orders
        // are read.
        const QByteArray jpeg = withSegment(jpegBytes(stored), exifSegment(o, {}, o % 2 == 0));
        const QString file = writeFile(path(QStringLiteral("o%1.jpg").arg(o)), jpeg);
        Status status = Status::NoFile;
        const QImage t = Thumbnailer::thumbnail(file, kCell, &status);
        EXPECT_EQ(status, Status::Decoded) << o;
        // Orientations 5 to 8 are stored as 360x480; fitting the stored size without swapping the
        // sides would give 45x60.
        EXPECT_EQ(t.size(), QSize(60, 45)) << "orientation " << o;
        expectUpright(t, kMain, "orientation " + std::to_string(o));
    }
}

TEST_F(ThumbnailerTest, EmbeddedThumbnailIsUsedWhenLargeEnoughAndTurnedAsThePhoto)
{
    const QImage upright = quarters({480, 360}, kMain);
    for (int o = 1; o <= 8; ++o) {
        // The camera's thumbnail is stored in the same orientation as the photo.
        const QByteArray thumb = jpegBytes(storedFor(quarters({160, 120}, kEmbedded), o));
        const QByteArray jpeg = withSegment(jpegBytes(storedFor(upright, o)), exifSegment(o, thumb, o > 4));
        // Without a findable thumbnail the colour check below would fail for a reason unrelated to
        // turning, so this is settled first.
        ASSERT_TRUE(Thumbnailer::findExifThumbnail(jpeg).isValid());
        const QString file = writeFile(path(QStringLiteral("e%1.jpg").arg(o)), jpeg);
        const QImage t = Thumbnailer::thumbnail(file, kCell);
        EXPECT_EQ(t.size(), QSize(60, 45)) << "orientation " << o;
        // The embedded palette shows that the pixels came from the thumbnail, and its corners show
        // that the photo's orientation was applied to it.
        expectUpright(t, kEmbedded, "embedded, orientation " + std::to_string(o));
    }
}

TEST_F(ThumbnailerTest, EmbeddedThumbnailIsPassedOverWhenItWouldNotDo)
{
    const QImage upright = quarters({480, 360}, kMain);
    struct Case
    {
        const char *what;
        QSize thumb;
        // The 160x120 thumbnail would do for the usual cell but not for 200x200, where the photo
        // is shown 200 wide. The 160x90 one has enough pixels, but its 16:9 shape does not match a
        // 4:3 photo.
        QSize cell;
    } cases[] = {
        {"smaller than the cell", {40, 30}, kCell},
        {"narrower than a wide cell", {160, 120}, {200, 200}},
        {"other proportions", {160, 90}, kCell},
    };
    for (const Case &c : cases) {
        const QByteArray jpeg =
            withSegment(jpegBytes(upright), exifSegment(1, jpegBytes(quarters(c.thumb, kEmbedded))));
        const QString file = writeFile(path(QString::fromLatin1(c.what) + ".jpg"), jpeg);
        const QImage t = Thumbnailer::thumbnail(file, c.cell);
        EXPECT_EQ(t.size(), Thumbnailer::fitSize(upright.size(), c.cell)) << c.what;
        expectUpright(t, kMain, c.what);
    }
    // A photo cut short is not stood for by its intact thumbnail.
    const QByteArray whole = withSegment(jpegBytes(photoLike({800, 600}, 3, 12)),
                                         exifSegment(1, jpegBytes(quarters({160, 120}, kEmbedded))));
    Status status = Status::Decoded;
    EXPECT_TRUE(
        Thumbnailer::thumbnail(writeFile(path("cut.jpg"), whole.left(whole.size() * 2 / 3)), kCell, &status).isNull());
    EXPECT_EQ(status, Status::Damaged);
}

// A thumbnail as it comes out of a camera's JPEG coder, decoded again.
QImage throughJpeg(const QImage &img, int quality = 85)
{
    QImage out;
    out.loadFromData(jpegBytes(img, quality), "jpeg");
    return out.convertToFormat(QImage::Format_RGB32);
}

// Mean and largest difference of two images of one size, per channel.
void compareImages(const QImage &a, const QImage &b, double *mean, int *largest)
{
    qint64 sum = 0;
    *largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += std::abs(d);
                *largest = std::max(*largest, std::abs(d));
            }
        }
    *mean = double(sum) / (3.0 * a.width() * a.height());
}

TEST(ThumbnailerBands, ThePictureBetweenBlackBandsIsFound)
{
    const QImage bright = photoLike({960, 640}, 4, 8);
    // Dark at its top and bottom edges: a night sky over dark ground.
    QImage dark = photoLike({800, 600}, 5, 8);
    for (int y = 0; y < dark.height(); ++y)
        if (y < 90 || y >= 510)
            for (int x = 0; x < dark.width(); ++x)
                dark.setPixel(x, y, qRgb(4, 4, 6));
    QImage darkWide = photoLike({960, 640}, 6, 8);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < darkWide.width(); ++x)
            darkWide.setPixel(x, y, qRgb(3, 3, 3));
    // The picture at the top of the thumbnail: one band only, at the bottom.
    QImage oneBand(160, 120, QImage::Format_RGB32);
    oneBand.fill(Qt::black);
    QPainter(&oneBand).drawImage(0, 0, bright.scaled(160, 107, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const struct
    {
        const char *what;
        QImage thumb;
        QSize photo;
        QRect expected; // null: the thumbnail does not stand for the photo
    } cases[] = {
        {"3:2 photo, bands above and below", cameraThumbnail(bright), {6000, 4000}, {0, 7, 160, 106}},
        {"square photo, bands left and right",
         cameraThumbnail(photoLike({900, 900}, 7, 8)),
         {3000, 3000},
         {20, 0, 120, 120}},
        {"same proportions, no bands", throughJpeg(bright.scaled(150, 100)), {6000, 4000}, {0, 0, 150, 100}},
        {"a dark photo of the same proportions is not cut", cameraThumbnail(dark), {4000, 3000}, {0, 0, 160, 120}},
        {"a dark 3:2 photo is cut at its bands only", cameraThumbnail(darkWide), {6000, 4000}, {0, 7, 160, 106}},
        {"3:2 photo stretched into 4:3", bright.scaled(160, 120), {6000, 4000}, {}},
        {"a band at one end only", oneBand, {6000, 4000}, {}},
    };
    for (const auto &c : cases) {
        // Through a camera's JPEG coder: the bands' edges ring.
        const QImage thumb = throughJpeg(c.thumb);
        EXPECT_EQ(Thumbnailer::pictureArea(thumb, c.photo), c.expected) << c.what;
    }
}

TEST_F(ThumbnailerTest, BandedCameraThumbnailShowsThePhotoTurnedByItsOrientation)
{
    // A 3:2 camera photo whose 160x120 Exif thumbnail carries black bands, in the orientations a
    // camera writes. The embedded thumbnail is taken (its own colours show), upright, and looks as
    // a scaled decode of the photo does.
    const QImage stored = photoLike({1200, 800}, 9, 10);
    const QImage marked = quarters({1200, 800}, kEmbedded);
    const QList<QSize> cells = {kCell, {120, 80}};
    for (int o : {1, 3, 6, 8}) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const QByteArray photo = jpegBytes(stored);
        const QString plain = writeFile(path(QStringLiteral("plain%1.jpg").arg(o)), withSegment(photo, exifSegment(o)));
        const QString banded = writeFile(path(QStringLiteral("banded%1.jpg").arg(o)),
                                         withSegment(photo, exifSegment(o, jpegBytes(cameraThumbnail(stored), 85))));
        const QString colours =
            writeFile(path(QStringLiteral("colours%1.jpg").arg(o)),
                      withSegment(jpegBytes(storedFor(quarters({1200, 800}, kMain), o)),
                                  exifSegment(o, jpegBytes(cameraThumbnail(storedFor(marked, o)), 85))));
        for (const QSize &cell : cells) {
            const QImage reference = Thumbnailer::thumbnail(plain, cell);
            const QImage fromThumb = Thumbnailer::thumbnail(banded, cell);
            ASSERT_FALSE(reference.isNull());
            ASSERT_EQ(fromThumb.size(), reference.size());
            EXPECT_EQ(fromThumb.size(),
                      o >= 5 ? Thumbnailer::fitSize({800, 1200}, cell) : Thumbnailer::fitSize({1200, 800}, cell));
            double mean = 0;
            int largest = 0;
            compareImages(fromThumb, reference, &mean, &largest);
            EXPECT_LE(mean, 3.0) << cell.width();
            EXPECT_LE(largest, 48) << cell.width();
        }
        expectUpright(Thumbnailer::thumbnail(colours, kCell), kEmbedded, "banded, orientation " + std::to_string(o));
    }
}

TEST_F(ThumbnailerTest, BadFilesGiveNoThumbnailAndSayWhy)
{
    const QByteArray good = jpegBytes(photoLike({800, 600}, 5, 12));
    // A JPEG that declares 30000 x 30000 pixels in its frame header.
    QByteArray huge = jpegBytes(quarters({64, 64}, kMain));
    // The baseline frame header holds marker 2, length 2 and precision 1, so the height is at +5
    // and the width at +7. The pixel data still covers only 64x64, so TooLarge has to come from
    // the declared size.
    const int sof = huge.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    qToBigEndian<quint16>(30000, huge.data() + sof + 5);
    qToBigEndian<quint16>(30000, huge.data() + sof + 7);
    QDir(m_dir.path()).mkdir("folder.jpg");
    const QString fifo = path("fifo.jpg");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. The
    // file type must therefore be checked before opening, or the test hangs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The first 40 bytes end before the frame header, so there is no image to speak of. Half a
    // file has a size but incomplete pixels, and cutting the last two bytes removes just the end
    // marker; both count as damage.
    struct Case
    {
        const char *name;
        QByteArray bytes; // not written when empty and the file is named otherwise
        Status expected;
    } cases[] = {
        {"missing.jpg", {}, Status::NoFile},
        {"folder.jpg", {}, Status::NoFile},
        {"fifo.jpg", {}, Status::NoFile},
        {"empty.jpg", QByteArray(), Status::NotAnImage},
        {"text.jpg", "not a picture at all, only words", Status::NotAnImage},
        {"header-cut.jpg", good.left(40), Status::NotAnImage},
        {"half.jpg", good.left(good.size() / 2), Status::Damaged},
        {"all-but-the-end.jpg", good.left(good.size() - 2), Status::Damaged},
        {"huge.jpg", huge, Status::TooLarge},
    };
    for (const Case &c : cases) {
        const QString file = path(c.name);
        // The folder and the FIFO already exist and must not be written to; a write to the FIFO
        // would wait for a reader.
        if (!QFileInfo::exists(file) && QByteArray(c.name) != "missing.jpg")
            writeFile(file, c.bytes);
        Status status = Status::Decoded;
        EXPECT_TRUE(Thumbnailer::thumbnail(file, kCell, &status).isNull()) << c.name;
        EXPECT_EQ(status, c.expected) << c.name;
    }
    // Data after the end marker (a phone's motion clip) is no damage.
    Status status = Status::NoFile;
    EXPECT_EQ(
        Thumbnailer::thumbnail(writeFile(path("trailer.jpg"), good + QByteArray(100000, 'x')), kCell, &status).size(),
        QSize(60, 45));
    EXPECT_EQ(status, Status::Decoded);
}

TEST(ThumbnailerExif, LyingExifBlocksFindNoThumbnail)
{
    const QByteArray jpeg = jpegBytes(quarters({160, 120}, kMain));
    const QByteArray thumb = jpegBytes(quarters({80, 60}, kEmbedded));
    const QByteArray good = withSegment(jpeg, exifSegment(1, thumb));
    const Thumbnailer::ExifThumb found = Thumbnailer::findExifThumbnail(good);
    ASSERT_TRUE(found.isValid());
    // The offset counts from the start of the bytes passed in, not from the TIFF header as in the
    // file's own record.
    EXPECT_EQ(good.mid(found.offset, found.length), thumb);
    EXPECT_TRUE(Thumbnailer::findExifThumbnail(withSegment(jpeg, exifSegment(1, thumb, true))).isValid());

    QByteArray ifd1Far = good; // IFD1 offset pointing past the segment
    const int tiff = good.indexOf("Exif") + 6;
    // IFD0's single entry ends at 8 + 2 + 12 = 22, where the offset of the next IFD is stored.
    // data() detaches the copy first, so `good` stays intact for the other cases.
    qToLittleEndian<quint32>(0x7FFFFFF0, ifd1Far.data() + tiff + 8 + 2 + 12);
    QByteArray manyEntries = good; // IFD1 claiming 65535 entries
    // 26 is where exifSegment puts IFD1, which begins with its entry count.
    qToLittleEndian<quint16>(0xFFFF, manyEntries.data() + tiff + 26);
    QByteArray segmentTooShort = good; // the segment length says it ends inside the IFDs
    // Bytes 4 and 5 hold the segment length, after the start marker and the APP1 marker. A length
    // of 20 leaves 12 bytes of TIFF, which ends inside IFD0's entry.
    qToBigEndian<quint16>(20, segmentTooShort.data() + 4);
    QByteArray loop = good; // IFD1 is IFD0 again
    // IFD0 holds only the orientation, so reading it a second time yields no thumbnail, and the
    // search must still come to an end.
    qToLittleEndian<quint32>(8, loop.data() + tiff + 8 + 2 + 12);

    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"thumbnail offset past the segment", withSegment(jpeg, exifSegment(1, thumb, false, 1000000))},
        {"thumbnail offset wrapping", withSegment(jpeg, exifSegment(1, thumb, false, 0xFFFFFFF0LL))},
        {"thumbnail not a JPEG", withSegment(jpeg, exifSegment(1, QByteArray(200, 'x')))},
        {"head cut inside the thumbnail", good.left(good.indexOf(thumb) + thumb.size() / 2)},
        {"IFD1 past the segment", ifd1Far},
        {"IFD1 with too many entries", manyEntries},
        {"segment too short", segmentTooShort},
        {"IFD1 pointing back at IFD0", loop},
        {"no Exif", jpeg},
        {"not a JPEG", QByteArray("GIF89a and more")},
        {"nothing", QByteArray()},
        {"start marker only", QByteArray("\xFF\xD8", 2)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(Thumbnailer::findExifThumbnail(c.bytes).isValid()) << c.what;
}

class ThumbLoaderTest : public ThumbnailerTest
{
protected:
    // The names l0.jpg, l1.jpg and so on start over with each call, so a second list in the same
    // test would overwrite the first.
    QStringList photos(int n, const QSize &size = {640, 480})
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << writePhoto(path(QStringLiteral("l%1.jpg").arg(i)), size.width(), size.height(), quint32(i + 1));
        return out;
    }
};

TEST_F(ThumbLoaderTest, ReportsEveryFileOnItsOwnThreadFirstFileFirst)
{
    QStringList files = photos(6);
    // The missing file takes index 2 and moves the later ones up, so the reports run from 0 to 6.
    files.insert(2, path("missing.jpg"));
    // One worker makes the order of reports predictable; with several, a later file could be
    // decoded first.
    ThumbLoader loader(nullptr, 1);
    QList<int> order;
    QList<QSize> sizes;
    QList<QThread *> threads;
    // A lambda connected without a context object runs on the thread that emits the signal, so the
    // recorded thread shows where the loader reports from.
    QObject::connect(&loader, &ThumbLoader::thumbReady, [&](int i, const QImage &img) {
        order << i;
        sizes << img.size();
        threads << QThread::currentThread();
    });
    QSignalSpy finished(&loader, &ThumbLoader::finished);
    loader.start(files, kCell);
    EXPECT_TRUE(loader.isRunning());
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sizes[0], QSize(60, 45));
    EXPECT_EQ(sizes[2], QSize(0, 0)); // the missing file: reported, without picture
    EXPECT_EQ(threads.count(QThread::currentThread()), files.size());
    EXPECT_FALSE(loader.isRunning());

    // With all the pool's threads, every file still comes.
    ThumbLoader wide;
    QSignalSpy ready(&wide, &ThumbLoader::thumbReady);
    wide.start(files, kCell);
    // Only the number of reports is checked here, since several workers may finish in a different
    // order.
    ASSERT_TRUE(waitFor([&] { return ready.count() == files.size(); }));
}

TEST_F(ThumbLoaderTest, StopLeavesTheRestAndRestartReportsOnlyTheNewList)
{
    const QStringList files = photos(24, {1600, 1200});
    ThumbLoader loader(nullptr, 1);
    QList<int> indexes;
    QList<QSize> sizes;
    QObject::connect(&loader, &ThumbLoader::thumbReady, [&](int i, const QImage &img) {
        indexes << i;
        sizes << img.size();
        if (indexes.size() == 2)
            loader.stop(); // from inside the report, as an owner clearing its list would
    });
    loader.start(files, kCell);
    ASSERT_TRUE(waitFor([&] { return indexes.size() >= 2; }));
    settlePool();
    EXPECT_EQ(indexes, (QList<int>{0, 1}));
    EXPECT_FALSE(loader.isRunning());

    // A new start while the first load runs: only the second load's files, at its cell.
    indexes.clear();
    sizes.clear();
    QObject::disconnect(&loader, nullptr, nullptr, nullptr);
    QObject::connect(&loader, &ThumbLoader::thumbReady, [&](int i, const QImage &img) {
        indexes << i;
        sizes << img.size();
    });
    loader.start(files, kCell);
    loader.start(files.mid(0, 3), QSize(40, 40));
    ASSERT_TRUE(waitFor([&] { return !loader.isRunning(); }));
    settlePool();
    EXPECT_EQ(indexes, (QList<int>{0, 1, 2}));
    for (const QSize &s : sizes)
        EXPECT_EQ(s, QSize(40, 30));
}

TEST_F(ThumbLoaderTest, LoaderDeletedWhileDecodingReportsNothingAndNothingBreaks)
{
    const QStringList files = photos(8, {1600, 1200});
    int reported = 0;
    {
        ThumbLoader loader;
        QObject::connect(&loader, &ThumbLoader::thumbReady, [&] { ++reported; });
        loader.start(files, kCell);
    }
    settlePool();
    EXPECT_EQ(reported, 0);
}

} // namespace

TEST_F(ThumbLoaderTest, ThumbnailsDecodedCloseTogetherReachTheListTogether)
{
    // A camera photo's thumbnail comes out of its Exif block in a fraction of a millisecond: the
    // list's thread is woken for a batch of them, not for each, so that the decoding threads do
    // not spend more on the hand-over than on decoding.
    const QImage stored = photoLike({1200, 800}, 3, 10);
    const QByteArray bytes = withExifThumbnail(encodeJpeg(stored, 85), encodeJpeg(cameraThumbnail(stored), 85));
    QStringList files;
    for (int i = 0; i < 240; ++i) {
        files << path(QStringLiteral("cam%1.jpg").arg(i));
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    ThumbLoader loader(nullptr, 2);
    int wakes = 0, arrived = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakes; });
    QObject::connect(&loader, &ThumbLoader::thumbReady, [&](int, const QImage &img) { arrived += !img.isNull(); });
    QSignalSpy finished(&loader, &ThumbLoader::finished);
    QElapsedTimer clock;
    clock.start();
    loader.start(files, kCell);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(arrived, files.size());
    // a few wake-ups for every hand-over delay of the load at most, however slow the machine, and
    // far fewer than one a file
    EXPECT_LT(wakes, std::min<qint64>(files.size() / 2, clock.elapsed() / 3 + 10)) << clock.elapsed() << " ms";
}
