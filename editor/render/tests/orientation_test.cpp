// Photos are shown upright as their Exif orientation says: a JPEG stored in each of the eight
// orientations shows its top-left corner at the frame's top-left corner, sizes are the sizes as
// shown, and a photo decoded smaller keeps its detail (the reader scales the stored pixels, so a
// quarter-turned photo must be asked for its size turned back). Also the print resolution rule.
#include "layerrules.h"
#include "pagecomposer.h"
#include "photocache.h"
#include "render_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace renderfix;

namespace {

const QRgb kRed = qRgb(220, 30, 30), kGreen = qRgb(30, 180, 60), kBlue = qRgb(30, 60, 200);

// An APP1 segment holding a big-endian TIFF header and one IFD with the Orientation tag (0x0112,
// SHORT, one value).
QByteArray exifSegment(int orientation)
{
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);          // byte order, 42, IFD at offset 8
    tiff += QByteArray("\x00\x01", 2);                         // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // tag, type SHORT, count 1
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(2, 0); // value padded to four bytes
    tiff += QByteArray(4, 0); // no next IFD
    const QByteArray body = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(body.size()) + 2;
    return QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body;
}

// Where the stored pixel (sx, sy) of a stored image sw x sh shows, for each Exif orientation
// (1 as stored, 2 mirrored, 3 turned half, 4 flipped, 5 transposed, 6 turned a quarter
// clockwise, 7 transversed, 8 turned a quarter anticlockwise).
QPoint shownAt(int orientation, int sx, int sy, int sw, int sh)
{
    switch (orientation) {
    case 2:
        return {sw - 1 - sx, sy};
    case 3:
        return {sw - 1 - sx, sh - 1 - sy};
    case 4:
        return {sx, sh - 1 - sy};
    case 5:
        return {sy, sx};
    case 6:
        return {sh - 1 - sy, sx};
    case 7:
        return {sh - 1 - sy, sw - 1 - sx};
    case 8:
        return {sy, sw - 1 - sx};
    default:
        return {sx, sy};
    }
}

// A JPEG that shows `shown` (colour of each shown pixel) at `size` once turned as `orientation`
// says: the stored pixels are laid out by shownAt(), the Exif segment spliced in after SOI.
QString writeOriented(const QString &path, const QSize &size, int orientation,
                      const std::function<QRgb(int, int)> &shown)
{
    const QSize stored = orientation >= 5 ? size.transposed() : size;
    QImage img(stored, QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const QPoint p = shownAt(orientation, x, y, stored.width(), stored.height());
            img.setPixel(x, y, shown(p.x(), p.y()));
        }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(img));
    QByteArray bytes = buffer.data();
    bytes.insert(2, exifSegment(orientation));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Mean difference of neighbouring grey values: how much detail an image keeps.
double detail(const QImage &img)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y + 1 < img.height(); ++y)
        for (int x = 0; x + 1 < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            sum += std::abs(g - qGray(img.pixel(x + 1, y))) + std::abs(g - qGray(img.pixel(x, y + 1)));
            n += 2;
        }
    return n ? sum / n : 0;
}

} // namespace

// What the reader does in this Qt: size() is the stored size even with auto-transform, and a
// scaled size is applied to the stored pixels before they are turned. The photo cache relies on
// both (it turns the sizes itself).
TEST(Orientation, ReaderReportsAndScalesStoredPixels)
{
    QTemporaryDir dir;
    const QString path = writeOriented(dir.path() + "/six.jpg", QSize(400, 200), 6, [](int, int) { return kBlue; });
    QImageReader reader(path);
    reader.setAutoTransform(true);
    EXPECT_EQ(reader.size(), QSize(200, 400));
    EXPECT_TRUE(reader.transformation().testFlag(QImageIOHandler::TransformationRotate90));
    reader.setScaledSize(QSize(100, 200));
    EXPECT_EQ(reader.read().size(), QSize(200, 100));
}

TEST(Orientation, EveryOrientationShowsUprightInAFrame)
{
    QTemporaryDir dir;
    const QSize shown(400, 200);
    // top-left quarter red, top-right quarter green, bottom half blue
    auto marked = [&](int x, int y) {
        if (y >= shown.height() / 2)
            return kBlue;
        return x < shown.width() / 2 ? kRed : kGreen;
    };
    // fine detail everywhere: a checker of 3-pixel cells
    auto checker = [](int x, int y) { return (x / 3 + y / 3) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); };
    const QString page = save(dir.path(), "page.jpg", solid(300, 200, qRgb(128, 128, 128)));
    const QString shape = save(dir.path(), "shape.bmp", solid(8, 8, qRgb(255, 255, 255)));
    double uprightDetail = 0;
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const QString photo = writeOriented(dir.path() + QStringLiteral("/o%1.jpg").arg(o), shown, o, marked);
        EXPECT_EQ(PhotoCache::imageSize(photo), shown);
        PhotoCache cache;
        EXPECT_EQ(cache.sourceSize(photo), shown);

        // a 200 x 100 frame at (50, 50) of a 300 x 200 page shown at its own size
        CPageRecord rec;
        rec.tpfile = page;
        auto l = std::make_unique<CLayerRecord>();
        l->layerclass = LAYER_MASKPHOTO;
        l->maskfile = shape;
        l->oposrect = l->posrect = PixRect::fromQRect(QRect(50, 50, 200, 100));
        l->bkfile = l->photofile = photo;
        rec.appendLayer(std::move(l));
        const QImage img = CPageComposer::composePage(rec, QSize(300, 200), 1);
        EXPECT_LE(channelDistance(img.pixel(50 + 25, 50 + 12), kRed), 40);
        EXPECT_LE(channelDistance(img.pixel(50 + 175, 50 + 12), kGreen), 40);
        EXPECT_LE(channelDistance(img.pixel(50 + 25, 50 + 88), kBlue), 40);
        EXPECT_LE(channelDistance(img.pixel(50 + 175, 50 + 88), kBlue), 40);

        // the page preview's background decode, stretched to a size of its own
        const QImage stretched = PhotoCache::decodeScaled(photo, QSize(100, 80));
        ASSERT_EQ(stretched.size(), QSize(100, 80));
        EXPECT_LE(channelDistance(stretched.pixel(10, 10), kRed), 40);
        EXPECT_LE(channelDistance(stretched.pixel(90, 10), kGreen), 40);

        // decoded at half size, a turned photo keeps the detail of an upright one
        const QString fine = writeOriented(dir.path() + QStringLiteral("/fine%1.jpg").arg(o), shown, o, checker);
        const QImage half = PhotoCache::decodeForShowing(fine, QSize(200, 100));
        ASSERT_EQ(half.size(), QSize(200, 100));
        if (o == 1)
            uprightDetail = detail(half);
        EXPECT_GT(detail(half), 0.8 * uprightDetail);
    }
}

// The photo's pixels per printed inch, the lower of the two axes. The product is 10 x 8 inches
// on a template page of 1000 x 800 template pixels (100 template pixels an inch), shown at half
// size (display scales 0.5).
TEST(Orientation, PrintResolution)
{
    struct Case
    {
        const char *name;
        QSize photo, drawn;
        QRect frame;
        QPoint shift;
        bool quarter;
        double ppi;
    };
    const QSizeF product(10, 8);
    const QSize page(1000, 800);
    // a 200 x 100 screen frame is 400 x 200 template pixels: 4 x 2 inches
    const QRect frame(10, 10, 200, 100);
    const QList<Case> cases = {
        {"photo fills the frame", QSize(1200, 600), QSize(200, 100), frame, {}, false, 300},
        {"cover fit, wider photo cut at the sides", QSize(1800, 600), QSize(300, 100), frame, {}, false, 300},
        {"zoomed in twice as far", QSize(1200, 600), QSize(400, 200), frame, {}, false, 150},
        {"zoomed out: the part that shows is the whole photo", QSize(1200, 600), QSize(100, 50), frame, {}, false, 600},
        {"shifted: what is left in the frame", QSize(1200, 600), QSize(200, 100), frame, {150, 0}, false, 300},
        {"shifted out of the frame", QSize(1200, 600), QSize(200, 100), frame, {250, 0}, false, 0},
        {"lower axis decides (a stretched framed photo)", QSize(1200, 300), QSize(200, 100), frame, {}, false, 150},
        {"turned a quarter: the photo's height lies across", QSize(600, 1200), QSize(100, 200), frame, {}, true, 300},
        {"no photo", QSize(), QSize(200, 100), frame, {}, false, 0},
        {"empty frame", QSize(1200, 600), QSize(200, 100), QRect(10, 10, 0, 0), {}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(layerrules::printResolution(c.photo, c.drawn, c.frame, c.shift, c.quarter, 0.5, 0.5, product, page),
                    c.ppi, 1e-6);
    }
    // no product size, no template page, no scales: no figure
    EXPECT_EQ(layerrules::printResolution({1200, 600}, {200, 100}, frame, {}, false, 0.5, 0.5, QSizeF(), page), 0);
    EXPECT_EQ(layerrules::printResolution({1200, 600}, {200, 100}, frame, {}, false, 0.5, 0.5, product, QSize()), 0);
    EXPECT_EQ(layerrules::printResolution({1200, 600}, {200, 100}, frame, {}, false, 0, 0.5, product, page), 0);
}
