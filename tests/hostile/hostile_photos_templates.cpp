// Odd and hostile input through the real entry points: photo files through the decoder and a
// composed page, records as an edit file may hold them through the composition, and template
// folders through the loader. Every row states its outcome; a row passes when the call returns
// with it. The process runs with a data limit, so an absurd allocation fails here instead of
// taking the machine's memory.
#include "layerrules.h"
#include "pagecomposer.h"
#include "photocache.h"
#include "render_fixtures.h"
#include "templateloader.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

using namespace renderfix;

namespace {
// The page differs from the photo by 20 in red, 160 in green and 180 in blue, so the tolerance of
// 12 used below cannot mistake one for the other. Neither is white, the colour of an empty frame.
const QRgb kPage = qRgb(180, 200, 220), kPhoto = qRgb(200, 40, 40);

// A new instance, and so a new folder, serves each test, while the memory cap is shared by the
// whole suite. The members are public because the rows' lambdas reach them through a HostileInput
// reference; protected access would not allow that from the class TEST_F derives.
class HostileInput : public ::testing::Test
{
public:
    // The cast has to come before the shift: 3 << 30 is 3221225472 bytes, 3 GiB, which does not
    // fit a 32-bit int.
    static void SetUpTestSuite() { s_cap = std::make_unique<MemoryCap>(qint64(3) << 30); }
    // A static pointer would otherwise live until the process exits, so the cap is dropped here
    // and does not outlast this suite.
    static void TearDownTestSuite() { s_cap.reset(); }
    static inline std::unique_ptr<MemoryCap> s_cap;

    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }
    // Replaces any file of that name and returns its full path, so a row can create its file and
    // name it in one expression. The file is closed, and its data flushed, when f goes out of
    // scope on return.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return f.fileName();
    }
    // Goes through a scratch file that each call overwrites, and hands back the bytes so that a
    // caller can cut or rename them. The format must be passed, since the .tmp suffix tells QImage
    // nothing.
    QByteArray encoded(const QImage &img, const char *format) const
    {
        const QString tmp = path(QStringLiteral("encode.tmp"));
        img.save(tmp, format, 90);
        QFile f(tmp);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QString solidFile(const QString &name, int w, int h, const char *format) const
    {
        return write(name, encoded(solid(w, h, kPhoto), format));
    }
    // The cut keeps the start of the file, where the format stores the picture's size, and loses
    // the end of the pixel data. The size can thus be read although the picture is incomplete.
    QString halfOf(const QString &name, const char *format) const
    {
        const QByteArray whole = encoded(solid(640, 480, kPhoto), format);
        return write(name, whole.left(whole.size() / 2));
    }
    // Nothing ever writes to the fifo, so an ordinary blocking open for reading would hang the
    // test. A row using it passes only if the code under test turns the file away without waiting
    // on it.
    QString fifo(const QString &name) const
    {
        makeFifo(path(name));
        return path(name);
    }
    QString folder(const QString &name) const
    {
        QDir().mkpath(path(name));
        return path(name);
    }

    QTemporaryDir m_dir;
};

// --- photos ---------------------------------------------------------------------------------

enum class Photo {
    Shown,       // decoded, no larger than the photo itself; a solid photo shows its colour
    ShownPartly, // decoded as far as the data goes
    Refused,     // not decoded: the layer is an empty frame, a page picture gives the placeholder
};

using Why = PhotoCache::Status;

struct PhotoRow
{
    const char *name;
    // Called when the row's turn comes, not while the table is built, so that the file is created
    // inside the row's trace.
    std::function<QString(const HostileInput &)> make;
    Photo outcome;
    Why why; // what the layer tells the window
};

TEST_F(HostileInput, EachPhotoIsShownOrAnEmptyFrame)
{
    // The sizes probe two separate dangers. A picture of 100000 x 100000 would need 40 GB at four
    // bytes a pixel, far over the cap. One of 4 x 999999 has only about 4 million pixels, and the
    // 40000 x 1 strip fewer still, so those two must be refused for the length of a side and not
    // for their area. Sides of 20000 are still expected to pass.
    const QList<PhotoRow> rows = {
        {"ordinary 640 x 480 jpeg", [](const HostileInput &t) { return t.solidFile("plain.jpg", 640, 480, "JPG"); },
         Photo::Shown, Why::Decoded},
        {"1 x 20000 png", [](const HostileInput &t) { return t.solidFile("tall.png", 1, 20000, "PNG"); }, Photo::Shown,
         Why::Decoded},
        {"20000 x 1 png", [](const HostileInput &t) { return t.solidFile("wide.png", 20000, 1, "PNG"); }, Photo::Shown,
         Why::Decoded},
        {"png declaring 100000 x 100000",
         [](const HostileInput &t) { return t.write("huge.png", pngHeaderOnly(100000, 100000)); }, Photo::Refused,
         Why::TooLarge},
        {"png declaring 4 x 999999",
         [](const HostileInput &t) { return t.write("long.png", pngHeaderOnly(4, 999999)); }, Photo::Refused,
         Why::TooLarge},
        {"jpeg 40000 x 1, longer than any camera's",
         [](const HostileInput &t) { return t.solidFile("strip.jpg", 40000, 1, "JPG"); }, Photo::Refused,
         Why::TooLarge},
        {"first half of a jpeg", [](const HostileInput &t) { return t.halfOf("half.jpg", "JPG"); }, Photo::ShownPartly,
         Why::Decoded},
        {"first half of a png", [](const HostileInput &t) { return t.halfOf("half.png", "PNG"); }, Photo::Refused,
         Why::Damaged},
        {"zero-byte file", [](const HostileInput &t) { return t.write("empty.jpg", QByteArray()); }, Photo::Refused,
         Why::NotAnImage},
        {"text file named .jpg", [](const HostileInput &t) { return t.write("note.jpg", "not a picture\n"); },
         Photo::Refused, Why::NotAnImage},
        {"fifo named .jpg", [](const HostileInput &t) { return t.fifo("pipe.jpg"); }, Photo::Refused, Why::NoFile},
        {"directory named .jpg", [](const HostileInput &t) { return t.folder("dir.jpg"); }, Photo::Refused,
         Why::NoFile},
        {"missing file", [](const HostileInput &t) { return t.path("gone.jpg"); }, Photo::Refused, Why::NoFile},
    };
    // All white and shared by every row: the mask hides no part of the photo, so the pixel checks
    // see the photo or the empty frame itself.
    const QString mask = save(m_dir.path(), "full.bmp", solid(50, 50, qRgb(255, 255, 255)));
    for (const PhotoRow &row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = row.make(*this);
        const QSize own = PhotoCache::imageSize(file);

        // the photo as a 200 x 200 layer at zoom 2 wants it: decoded no larger than the photo itself
        PhotoCache cache;
        // A file whose size cannot be read still needs a request, so 200 x 200 stands in. Refused
        // files therefore go through the cache as well instead of being skipped.
        const QSize wanted =
            own.isValid() ? layerrules::zoomedSize(layerrules::coverFit(own, {200, 200}), 2.0f) : QSize(200, 200);
        const QImage shown = cache.photo(file, wanted);
        // the page: a full-mask photo layer in the middle
        CPageRecord page;
        page.tpfile = save(m_dir.path(), "page.png", solid(100, 100, kPage));
        auto layer = std::make_unique<CLayerRecord>();
        layer->layerclass = LAYER_MASKPHOTO;
        layer->maskfile = mask;
        // The edges 25 to 75 put pixel (50, 50) inside the layer and leave (5, 5) on the bare
        // page; the checks for refused photos read both.
        layer->oposrect = {25, 25, 75, 75};
        layer->bkfile = layer->photofile = file;
        page.appendLayer(std::move(layer));
        // The composer is given a pointer to the page, so the page is declared first and outlives
        // it.
        CPageComposer composer;
        composer.load(&page, {100, 100}, 1);
        composer.compose();
        const QImage composed = composer.canvas();
        // An assertion rather than an expectation, because the pixel reads below need a canvas of
        // this size. A failure ends the test, and the remaining rows do not run.
        ASSERT_EQ(composed.size(), QSize(100, 100));
        // The cache is new for each row, so this status cannot be left over from the row before.
        // The composer's layer must report the same reason through its own path.
        EXPECT_EQ(cache.status(), row.why);
        EXPECT_EQ(composer.layerView(0)->photoStatus(), row.why);
        // the same file as the page's own picture
        CPageRecord bare;
        bare.tpfile = file;
        const QImage background = CPageComposer::backgroundImage(bare, {100, 100}, 1);
        ASSERT_EQ(background.size(), QSize(100, 100));

        switch (row.outcome) {
        case Photo::Shown:
            ASSERT_FALSE(shown.isNull());
            EXPECT_LE(shown.width(), own.width());
            EXPECT_LE(shown.height(), own.height());
            // The colour is compared with a tolerance because JPEG is lossy and does not return
            // exact values.
            EXPECT_LE(channelDistance(composed.pixel(50, 50), kPhoto), 12);
            EXPECT_LE(channelDistance(background.pixel(50, 50), kPhoto), 12);
            break;
        case Photo::ShownPartly:
            EXPECT_FALSE(shown.isNull());
            // No colour is checked here: the centre lies about where half the data runs out, so it
            // may hold filler. It only has to differ from the placeholder.
            EXPECT_NE(background.pixel(50, 50), CPageComposer::placeholderColor(1));
            break;
        case Photo::Refused:
            EXPECT_TRUE(shown.isNull());
            // The two direct decoding calls must refuse the file too, not only the cache. The
            // pixels below then show that the refusal stays local: the frame is white while the
            // page around it is still drawn.
            EXPECT_TRUE(PhotoCache::decodeScaled(file, {100, 100}).isNull());
            EXPECT_TRUE(PhotoCache::loadPicture(file).isNull());
            EXPECT_EQ(composed.pixel(50, 50), qRgb(255, 255, 255)); // the empty frame
            EXPECT_EQ(composed.pixel(5, 5), kPage);
            EXPECT_EQ(background.pixel(50, 50), CPageComposer::placeholderColor(1));
            break;
        }
    }
}

// --- records as an edit file may hold them --------------------------------------------------

enum class Item {
    NotDrawn, // the page stays as it was
    Drawn,    // drawn, within the canvas
};

// The function adds one record to a page that already has its picture; the photo and mask paths
// are handed in because one pair of files serves all rows.
struct RecordRow
{
    const char *name;
    std::function<void(CPageRecord &, const QString &photo, const QString &mask)> add;
    Item outcome;
};

// Both rectangles get the same edges (left, top, right, bottom), so neither holds a sane value
// that could hide the absurd one.
std::unique_ptr<CLayerRecord> photoLayer(const PixRect &r, const QString &photo, const QString &mask)
{
    auto l = std::make_unique<CLayerRecord>();
    l->layerclass = LAYER_MASKPHOTO;
    l->oposrect = l->posrect = r;
    l->maskfile = mask;
    l->bkfile = l->photofile = photo;
    return l;
}

// Two lines, so that a row's line spacing has something to act on. Apart from the size, everything
// is ordinary, which leaves the row's own change as the only odd value.
std::unique_ptr<CTextRecord> text(float size)
{
    auto t = std::make_unique<CTextRecord>();
    t->textstr = QStringLiteral("\u2588\u2588\r\n\u2588"); // full blocks: ink from the top of the line
    t->fontname = QStringLiteral("DejaVu Sans");
    t->fontsize = size;
    t->textcolor = 0;
    t->offsetpt = QPoint(10, 10);
    return t;
}

TEST_F(HostileInput, AbsurdRecordsComposeWithinBounds)
{
    // Infinity and NaN need separate rows: NaN compares false with every number, so a limit that
    // catches infinity may let NaN through. The rows expect infinite text to be drawn and NaN text
    // to be left out.
    constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const QList<RecordRow> rows = {
        {"layer near INT_MAX",
         [](CPageRecord &p, const QString &ph, const QString &m) {
             // Only 10 x 10 in size, but any sum that goes 11 or more past the left edge overflows
             // int.
             p.appendLayer(photoLayer({INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, ph, m));
         },
         Item::NotDrawn},
        {"layer from INT_MIN to INT_MAX",
         [](CPageRecord &p, const QString &ph, const QString &m) {
             // The width is 4294967295, which an int cannot hold, so a plain right minus left
             // would overflow.
             p.appendLayer(photoLayer({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, ph, m));
         },
         Item::NotDrawn},
        {"layer 60000 pixels square",
         [](CPageRecord &p, const QString &ph, const QString &m) {
             // Covers the whole canvas, yet 60000 x 60000 pixels at four bytes each would take
             // 14.4 GB. The row expects the layer to be left out.
             p.appendLayer(photoLayer({-30000, -30000, 30000, 30000}, ph, m));
         },
         Item::NotDrawn},
        {"layer of negative size",
         [](CPageRecord &p, const QString &ph, const QString &m) {
             p.appendLayer(photoLayer({80, 80, 20, 20}, ph, m));
         },
         Item::NotDrawn},
        {"turned layer 20000 x 2",
         [](CPageRecord &p, const QString &ph, const QString &m) {
             // Flat, the strip has only 40000 pixels. A 45-degree turn needs a box of about 14143
             // pixels a side, some 200 million pixels, so the size has to be judged after turning.
             auto l = photoLayer({-10000, 50, 10000, 52}, ph, m);
             l->anglenum = 45;
             p.appendLayer(std::move(l));
         },
         Item::NotDrawn},
        {"zoom 1e30",
         [](CPageRecord &p, const QString &ph, const QString &m) {
             // The rectangle is sane here and only the zoom is absurd, so the layer must still be
             // drawn instead of being dropped.
             auto l = photoLayer({20, 20, 80, 80}, ph, m);
             l->zoomrate = 1e30f;
             p.appendLayer(std::move(l));
         },
         Item::Drawn},
        {"photo shifted by INT_MAX",
         [](CPageRecord &p, const QString &ph, const QString &m) {
             auto l = photoLayer({20, 20, 80, 80}, ph, m);
             l->offsetx = INT_MAX;
             l->offsety = INT_MIN;
             p.appendLayer(std::move(l));
         },
         Item::Drawn},
        {"text size 1e30", [](CPageRecord &p, const QString &, const QString &) { p.appendText(text(1e30f)); },
         Item::Drawn},
        {"text size infinite", [](CPageRecord &p, const QString &, const QString &) { p.appendText(text(inf)); },
         Item::Drawn},
        {"text size not a number", [](CPageRecord &p, const QString &, const QString &) { p.appendText(text(nan)); },
         Item::NotDrawn},
        {"text spacing -1e30 and outline 1e30",
         [](CPageRecord &p, const QString &, const QString &) {
             auto t = text(12);
             t->linespace = -1e30f;
             t->specific = 1;
             t->linewidth = 1e30f;
             p.appendText(std::move(t));
         },
         Item::Drawn},
        {"text at INT_MAX",
         [](CPageRecord &p, const QString &, const QString &) {
             auto t = text(12);
             t->offsetpt = QPoint(INT_MAX, INT_MAX);
             p.appendText(std::move(t));
         },
         Item::NotDrawn},
    };
    const QString photo = save(m_dir.path(), "photo.png", solid(300, 200, kPhoto));
    const QString mask = save(m_dir.path(), "full.bmp", solid(50, 50, qRgb(255, 255, 255)));
    for (const RecordRow &row : rows) {
        SCOPED_TRACE(row.name);
        CPageRecord page;
        page.tpfile = save(m_dir.path(), "page.png", solid(100, 100, kPage));
        row.add(page, photo, mask);
        CPageComposer c;
        c.load(&page, {100, 100}, 1);
        c.compose();
        ASSERT_EQ(c.canvas().size(), QSize(100, 100));
        // The page picture is a PNG of exactly the canvas size, so untouched pixels keep kPage
        // exactly. A count of 10000 means nothing was drawn, and one changed pixel is enough to
        // count as drawn.
        const int untouched = count(c.canvas(), c.canvas().rect(), kPage);
        if (row.outcome == Item::NotDrawn)
            EXPECT_EQ(untouched, 100 * 100);
        else
            EXPECT_LT(untouched, 100 * 100);
        // what the views would write back stays in range too
        for (int i = 0; i < c.layerViewCount(); ++i) {
            // The redraw calls have no expectation of their own; they pass by returning.
            c.layerView(i)->redraw(c.canvas());
            c.redrawLayer(i);
        }
    }
}

// --- templates --------------------------------------------------------------------------------

enum class Tpl {
    Loaded,  // the pages are appended
    Refused, // nothing is appended
};

struct TemplateRow
{
    const char *name;
    std::function<void(const QString &folder)> make;
    Tpl outcome;
};

// The test loads whatever path TemplateLoader::frameIniPath gives for the folder, so that path
// must lead to the file written here.
void writeIni(const QString &folder, const QByteArray &text)
{
    QFile f(folder + "/frameini.ini");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

TEST_F(HostileInput, EachTemplateLoadsWholeOrIsRefused)
{
    // Announces one page with one layer and one text. Their sections, [01f_1] and [01f_1t], are
    // left to the rows, and some rows omit one or both.
    const QByteArray head = "[main]\r\npagecount=1\r\n[01f]\r\nframecount=1\r\ntextcount=1\r\n";
    const QList<TemplateRow> rows = {
        {"ordinary template",
         [&](const QString &f) {
             writeIni(f, head + "[01f_1]\r\nx=10\r\ny=10\r\nwidth=300\r\nheight=200\r\n[01f_1t]\r\nfontsize=48\r\n");
         },
         Tpl::Loaded},
        {"negative sizes are used as read",
         [&](const QString &f) {
             writeIni(f, head + "[01f_1]\r\nx=300\r\ny=300\r\nwidth=-5\r\nright=10\r\nbottom=-20\r\n[01f_1t]\r\n"
                                "fontsize=-8\r\nlinespace=-2\r\n");
         },
         Tpl::Loaded},
        {"binary junk as frameini.ini",
         [&](const QString &f) {
             QByteArray junk(64 * 1024, 0);
             // The junk is the same on every run. As 7919 is odd, each stretch of 256 bytes holds
             // every byte value once, beginning 13, 252. The product stays below 519 million,
             // within int. One page is still expected from it.
             for (int i = 0; i < junk.size(); ++i)
                 junk[i] = char((i * 7919 + 13) & 0xff);
             writeIni(f, junk);
         },
         Tpl::Loaded},
        {"400 MB frameini.ini",
         [&](const QString &f) {
             // The valid text stays at the front and the file is only lengthened, so the refusal
             // has to come from its size. At 400 MB it is well below the memory cap, which
             // therefore does not decide the outcome.
             writeIni(f, head);
             QFile(f + "/frameini.ini").resize(qint64(400) << 20); // sparse: costs no disk
         },
         Tpl::Refused},
        {"frameini.ini is a fifo", [&](const QString &f) { makeFifo(f + "/frameini.ini"); }, Tpl::Refused},
        {"coordinates near INT_MAX",
         [&](const QString &f) {
             // Each number fits an int but the sum does not: 2147483000 + 1000 is 353 past
             // INT_MAX.
             writeIni(f, head + "[01f_1]\r\nx=2147483000\r\ny=2147483000\r\nwidth=1000\r\nheight=1000\r\n");
         },
         Tpl::Refused},
        {"edges beyond the int range",
         [&](const QString &f) {
             writeIni(f, head + "[01f_1]\r\nx=-99999999999\r\nright=99999999999\r\nbottom=5\r\n");
         },
         Tpl::Refused},
        {"layer 30000 pixels wide",
         [&](const QString &f) { writeIni(f, head + "[01f_1]\r\nx=0\r\ny=0\r\nwidth=30000\r\nheight=100\r\n"); },
         Tpl::Refused},
        {"text size 1e30", [&](const QString &f) { writeIni(f, head + "[01f_1t]\r\nfontsize=1e30\r\n"); },
         Tpl::Refused},
        {"text size of 250 digits",
         [&](const QString &f) { writeIni(f, head + "[01f_1t]\r\nfontsize=" + QByteArray(250, '9') + "\r\n"); },
         Tpl::Refused},
        {"page picture declaring 100000 x 100000",
         [&](const QString &f) {
             writeIni(f, head);
             // PNG bytes under a .jpg name; just the header is written, so the declared size is
             // all there is to judge by.
             QFile p(f + "/01.jpg");
             p.open(QIODevice::WriteOnly);
             p.write(pngHeaderOnly(100000, 100000));
         },
         Tpl::Refused},
        {"1 x 1 page picture under a 300-pixel layer",
         [&](const QString &f) {
             writeIni(f, head + "[01f_1]\r\nx=0\r\ny=0\r\nwidth=300\r\nheight=300\r\n");
             save(f, "01.jpg", solid(1, 1, kPage));
         },
         Tpl::Refused},
        {"page picture is a fifo",
         [&](const QString &f) {
             writeIni(f, head);
             makeFifo(f + "/01.jpg");
         },
         Tpl::Refused},
    };
    int n = 0;
    for (const TemplateRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own numbered folder, T1, T2 and so on, so no file of an earlier row
        // can influence a later one.
        const QString folder = TemplateLoader::templateFolder(m_dir.path() + u'/', QStringLiteral("T%1").arg(++n));
        QDir().mkpath(folder);
        row.make(folder);
        const QString ini = TemplateLoader::frameIniPath(folder);
        TemplateLoader::readMain(ini); // returns, whatever the file is
        // Starts empty, so the page count is exactly what this load appended. After a refusal the
        // composing loop at the end has nothing to visit.
        PageList pages;
        TemplateLoader::loadPages(folder, ini, 1, pages);
        if (row.outcome == Tpl::Loaded) {
            EXPECT_EQ(pages.pageCount(), 1);
        } else {
            EXPECT_EQ(pages.pageCount(), 0);
        }
        // what was loaded also composes
        for (const auto &page : pages)
            EXPECT_EQ(CPageComposer::composePage(*page, {200, 160}, 1).size(), QSize(200, 160));
    }
}

} // namespace
