// Page composition: background or placeholder, the three draw groups in list order, texts last,
// replaced backgrounds, and whole sample album pages composed and checked structurally.
#include "devshop.h"
#include "gbk.h"
#include "pagecomposer.h"
#include "render_fixtures.h"
#include "templateloader.h"
#include "testphotos.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using namespace renderfix;

namespace {
const QRgb kPage = qRgb(180, 200, 220), kRed = qRgb(220, 30, 30), kGreen = qRgb(30, 170, 60);
const QRgb kGold = qRgb(250, 200, 30), kBrown = qRgb(120, 80, 40);

std::unique_ptr<CLayerRecord> layerOf(int kind, const QString &picture = QString())
{
    auto r = std::make_unique<CLayerRecord>();
    r->layerclass = kind;
    r->maskfile = picture;
    return r;
}

QList<CLayerView *> viewsOf(const std::vector<std::unique_ptr<CLayerView>> &v)
{
    QList<CLayerView *> out;
    for (const auto &p : v)
        out.append(p.get());
    return out;
}

// A folder kept after the run when LV_KEEP_RENDER_OUTPUT is set, so the pictures can be looked at.
QTemporaryDir &outputDir()
{
    static QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("LV_KEEP_RENDER_OUTPUT"))
        dir.setAutoRemove(false);
    return dir;
}
} // namespace

TEST(RenderCompose, DrawOrderGroupsAndListOrder)
{
    std::vector<std::unique_ptr<CLayerRecord>> records;
    std::vector<std::unique_ptr<CLayerView>> views;
    for (int kind :
         {LAYER_STAMP, LAYER_MASKPHOTO, LAYER_BLACKSTAMP, LAYER_PHOTO, LAYER_STAMP, LAYER_BLACKSTAMP, LAYER_ARTFRAME}) {
        records.push_back(layerOf(kind));
        views.push_back(std::make_unique<CLayerView>(records.back().get(), DisplayScale{1, 1}));
    }
    // black stamps first, then the photo kinds, then stamps; inside each group the last index first
    EXPECT_EQ(CPageComposer::drawOrder(viewsOf(views), false), (QList<int>{5, 2, 6, 3, 1, 4, 0}));
    records[3]->reservation = 1; // fixed: resmodif 0
    records[4]->reservation = 1;
    records[4]->resmodif = 1; // dressed: not fixed
    EXPECT_EQ(CPageComposer::drawOrder(viewsOf(views), true), (QList<int>{5, 2, 6, 1, 4, 0}));
}

TEST(RenderCompose, PlaceholderAndStretchedBackground)
{
    CPageRecord page;
    DisplayScale s;
    QImage even = CPageComposer::backgroundImage(page, {500, 400}, 2, &s);
    EXPECT_EQ(even.size(), QSize(500, 400));
    EXPECT_EQ(even.pixel(10, 10), qRgb(125, 125, 125));
    EXPECT_DOUBLE_EQ(s.x, 0.5);
    EXPECT_FLOAT_EQ(float(s.y), 0.4f); // single precision, as the editor keeps it
    EXPECT_EQ(CPageComposer::backgroundImage(page, {500, 400}, 3).pixel(0, 0), qRgb(75, 75, 75));

    QTemporaryDir dir;
    QImage pic = halves(200, 100, kRed, kGreen);
    page.tpfile = save(dir.path(), "01.jpg", pic);
    QImage bg = CPageComposer::backgroundImage(page, {400, 300}, 1, &s);
    EXPECT_DOUBLE_EQ(s.x, 2.0);
    EXPECT_DOUBLE_EQ(s.y, 3.0);
    EXPECT_LE(channelDistance(bg.pixel(50, 150), kRed), 12);
    EXPECT_LE(channelDistance(bg.pixel(350, 150), kGreen), 12);

    page.tpfile = dir.path() + "/broken.jpg";
    QFile(page.tpfile).open(QIODevice::WriteOnly);
    EXPECT_EQ(CPageComposer::backgroundImage(page, {50, 50}, 1, &s).pixel(1, 1), qRgb(75, 75, 75));
    EXPECT_FLOAT_EQ(float(s.x), 0.05f);
}

TEST(RenderCompose, FrontOfTheListIsDrawnLastAndTextsOnTop)
{
    QTemporaryDir dir;
    CPageRecord page;
    page.tpfile = save(dir.path(), "01.jpg", solid(100, 100, kPage));
    const QString goldStamp = save(dir.path(), "gold.png", solid(40, 40, kGold, QImage::Format_ARGB32));
    const QString brownStamp = save(dir.path(), "brown.png", solid(40, 40, kBrown, QImage::Format_ARGB32));
    const QString full = save(dir.path(), "full.bmp", solid(40, 40, qRgb(255, 255, 255)));
    const QString red = save(dir.path(), "red.png", solid(40, 40, kRed));
    auto add = [&](int kind, const QString &pic, const QRect &r, const QString &photo = QString()) {
        auto l = layerOf(kind, pic);
        l->oposrect = PixRect::fromQRect(r);
        l->bkfile = l->photofile = photo;
        page.appendLayer(std::move(l));
    };
    add(LAYER_STAMP, goldStamp, QRect(10, 10, 40, 40));     // index 0: front stamp
    add(LAYER_STAMP, brownStamp, QRect(30, 30, 40, 40));    // index 1: behind it
    add(LAYER_MASKPHOTO, full, QRect(40, 40, 40, 40), red); // drawn before every stamp
    auto t = std::make_unique<CTextRecord>();
    t->textstr = QStringLiteral("MMMM");
    t->fontname = QStringLiteral("DejaVu Sans");
    t->fontsize = 30;
    t->fontweight = 700;
    t->textcolor = 0;
    t->offsetpt = QPoint(0, 30);
    page.appendText(std::move(t));

    CPageComposer c;
    c.load(&page, {100, 100}, 1);
    c.compose();
    const QImage &img = c.canvas();
    EXPECT_LE(channelDistance(img.pixel(45, 25), kGold), 3);  // only the gold stamp
    EXPECT_LE(channelDistance(img.pixel(65, 65), kBrown), 3); // brown stamp over the photo layer
    EXPECT_LE(channelDistance(img.pixel(75, 75), kRed), 3);   // photo layer where no stamp is
    EXPECT_LE(channelDistance(img.pixel(3, 3), kPage), 6);
    // the text (drawn last) shows black ink over the gold stamp
    EXPECT_GT(count(img, QRect(10, 30, 40, 20), 0, 80), 5);
}

TEST(RenderCompose, ReplacedBackgroundHidesFixedLayers)
{
    QTemporaryDir dir;
    CPageRecord page;
    page.tpfile = save(dir.path(), "01.jpg", solid(100, 100, kPage));
    auto fixed = layerOf(LAYER_STAMP, save(dir.path(), "gold.png", solid(20, 20, kGold, QImage::Format_ARGB32)));
    fixed->reservation = 1;
    fixed->oposrect = {0, 0, 20, 20};
    page.appendLayer(std::move(fixed));
    auto bg = layerOf(LAYER_BGCOLOR, save(dir.path(), "green.jpg", solid(10, 10, kGreen)));
    page.background = std::move(bg);
    page.bdiy = 1;
    const QImage img = CPageComposer::composePage(page, {100, 100}, 1);
    EXPECT_LE(channelDistance(img.pixel(5, 5), kGreen), 8);
    EXPECT_LE(channelDistance(img.pixel(90, 90), kGreen), 8);
    EXPECT_EQ(page.backgroundImage.size(), QSize(100, 100)); // kept by the page for later draws
    // drawing the hidden layer again alone does not bring it back
    CPageComposer held;
    held.load(&page, {100, 100}, 1);
    held.compose();
    held.redrawLayer(0);
    EXPECT_LE(channelDistance(held.canvas().pixel(5, 5), kGreen), 8);

    page.background.reset();
    page.bdiy = 0;
    const QImage restored = CPageComposer::composePage(page, {100, 100}, 1);
    EXPECT_LE(channelDistance(restored.pixel(5, 5), kGold), 3);
}

namespace {
// A small album template: a page picture, a round mask, a star stamp, frame tiles, two pages.
struct SampleAlbum
{
    QTemporaryDir dir;
    QString folder;
    QString photoRed, photoGreen;

    SampleAlbum()
    {
        folder = dir.path() + "/templet/T9";
        save(folder, "01.jpg", solid(1000, 800, kPage));
        QImage round = solid(300, 300, qRgb(0, 0, 0));
        {
            QPainter p(&round);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(0, 0, 300, 300);
        }
        save(folder, "mask/round.bmp", round);
        QImage star(200, 200, QImage::Format_ARGB32);
        star.fill(Qt::transparent);
        {
            QPainter p(&star);
            p.fillRect(50, 50, 100, 100, QColor(kGold));
        }
        save(folder, "deco/star.png", star);
        const QString frames = dir.path() + "/artframe/image/";
        save(frames + "f1", "f1_1.jpg", solid(20, 20, kBrown));
        save(frames + "f1", "f1_2.jpg", solid(16, 40, kBrown));
        save(frames + "f1", "f1_2.bmp", solid(16, 40, qRgb(255, 255, 255)));
        photoRed = save(dir.path(), "photos/red.jpg", solid(1200, 900, kRed));
        photoGreen = save(dir.path(), "photos/green.jpg", solid(900, 1200, kGreen));

        QStringList ini{"[main]", "pagecount=2", "pagestyle=1", "ptstyle=0", "[01f]", "framecount=4", "textcount=1",
                        // index 0: masked photo, round
                        "[01f_1]", "x=100", "y=100", "width=300", "height=300", "layclass=0",
                        "maskfile=mask\\round.bmp",
                        // index 1: stamp overlapping the framed photo (drawn after it)
                        "[01f_2]", "x=600", "y=150", "width=200", "height=200", "layclass=2", "maskfile=deco\\star.png",
                        // index 2: framed photo
                        "[01f_3]", "x=550", "y=200", "right=950", "bottom=600", "layclass=1",
                        // index 3: empty masked frame, turned
                        "[01f_4]", "x=100", "y=480", "width=300", "height=200", "layclass=0", "anglenum=10",
                        "maskfile=mask\\missing.bmp", "[01f_1t]", "textstr=Album 相册[r][n]2019", "textalign=2",
                        "textcolor=255", "fontsize=48", "fontname=黑体", "fontweight=700", "offsetpt=(500,640,)",
                        "linespace=4", "[02f]", "framecount=0", "textcount=0"};
        QFile f(folder + "/frameini.ini");
        f.open(QIODevice::WriteOnly);
        f.write(gbk::encode(ini.join("\r\n") + "\r\n"));
        f.close();
        // the tiles of the framed photo are set by the work edit window, as for a default frame
    }
};
} // namespace

TEST(RenderCompose, SampleAlbumPageStructure)
{
    SampleAlbum album;
    PageList pages;
    TemplateLoader::loadPages(album.folder, TemplateLoader::frameIniPath(album.folder), 2, pages);
    ASSERT_EQ(pages.pageCount(), 2);
    CPageRecord *page = pages.page(1);
    ASSERT_EQ(page->layerCount(), 4);
    page->layer(0)->bkfile = page->layer(0)->photofile = album.photoRed;
    page->layer(2)->bkfile = page->layer(2)->photofile = album.photoGreen;
    page->layer(2)->purlid = "f1";
    page->layer(2)->purlpathname = album.dir.path() + "/artframe/image/";

    const QSize size(500, 400); // template pixels x 0.5
    const QImage img = CPageComposer::composePage(*page, size, 1);
    ASSERT_EQ(img.size(), size);
    const QString png = outputDir().path() + "/sample-album-page1.png";
    ASSERT_TRUE(img.save(png));
    std::cout << "composed page: " << png.toStdString() << std::endl;

    // masked photo: the circle shows the photo, the corners of its box show the page
    EXPECT_LE(channelDistance(img.pixel(125, 125), kRed), 8);
    EXPECT_LE(channelDistance(img.pixel(55, 55), kPage), 8);
    EXPECT_LE(channelDistance(img.pixel(195, 125), kRed), 8);
    // framed photo: brown frame edge, green photo inside, page outside
    EXPECT_LE(channelDistance(img.pixel(278, 250), kBrown), 12);
    EXPECT_LE(channelDistance(img.pixel(400, 280), kGreen), 8);
    EXPECT_LE(channelDistance(img.pixel(270, 250), kPage), 8);
    // the stamp is drawn over the framed photo although it comes first in the list
    EXPECT_LE(channelDistance(img.pixel(350, 120), kGold), 6);
    EXPECT_LE(channelDistance(img.pixel(310, 80), kPage), 8); // transparent part of the stamp
    // the empty frame: missing mask, so no content, but its hint text is drawn
    EXPECT_GT(count(img, QRect(50, 240, 150, 100), 0, 70), 20);
    // the red centred text below it
    EXPECT_GT(count(img, QRect(150, 315, 200, 70), qRgb(255, 0, 0), 60), 80);
    EXPECT_EQ(count(img, QRect(0, 0, 500, 40), qRgb(255, 0, 0), 60), 0);

    // the page without layers is its background
    const QImage empty = CPageComposer::composePage(*pages.page(2), size, 2);
    EXPECT_EQ(count(empty, empty.rect(), qRgb(125, 125, 125)), 500 * 400); // no 02.jpg: placeholder

    // composing again from warm views gives the same pixels as the cold, parallel composition
    CPageComposer c;
    c.load(page, size, 1);
    c.compose();
    EXPECT_EQ(c.canvas(), img);
    c.compose();
    EXPECT_EQ(c.canvas(), img);
    // moving one layer and back redraws it alone and restores the same page
    CLayerView *stamp = c.layerView(1);
    const QRect home = stamp->box();
    stamp->setBox(home.translated(-200, 100));
    c.redrawLayer(1);
    EXPECT_NE(c.canvas(), img);
    stamp->setBox(home);
    c.redrawLayer(1);
    EXPECT_EQ(c.canvas(), img);
}

TEST(RenderCompose, DevshopSampleTemplates)
{
    const QString python = qEnvironmentVariable("LV_DEVSHOP_PYTHON");
    const QString source = qEnvironmentVariable("LV_SOURCE_DIR");
    const QString script = source + "/devshop/make_content.py";
    if (python.isEmpty() || !QFile::exists(script))
        GTEST_SKIP() << "devshop's content generator is not available";
    QTemporaryDir root;
    // the shop's library folders carry GBK names that QDir cannot remove
    struct RemoveAll
    {
        QString path;
        ~RemoveAll() { DevShop::removeTree(path); }
    } cleanup{root.path()};
    QProcess gen;
    gen.start(python, {script, "--root", root.path()});
    ASSERT_TRUE(gen.waitForFinished(120000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

    // T1001 page 1: masked heart, star stamp, an empty framed photo, two texts
    const QString single = root.path() + "/templet/T1001";
    PageList pages;
    TemplateLoader::loadPages(single, TemplateLoader::frameIniPath(single), 4, pages);
    ASSERT_EQ(pages.pageCount(), 4);
    QTemporaryDir photos;
    const QString photo = save(photos.path(), "p.jpg", solid(1600, 1200, kRed));
    CPageRecord *p1 = pages.page(1);
    for (const auto &l : p1->layers)
        if (l->layerclass == LAYER_MASKPHOTO)
            l->bkfile = l->photofile = photo;
    const QImage img = CPageComposer::composePage(*p1, {800, 640}, 1);
    const QString png = outputDir().path() + "/devshop-T1001-page1.png";
    img.save(png);
    std::cout << "composed page: " << png.toStdString() << std::endl;
    const QImage bg = CPageComposer::backgroundImage(*p1, {800, 640}, 1);
    // heart layer at (100,150)-(460,630) in template pixels: photo in its middle, page at its corner
    EXPECT_GT(qRed(img.pixel(224, 300)), 150);
    EXPECT_LT(channelDistance(img.pixel(82, 122), bg.pixel(82, 122)), 10);
    // the framed photo without photo shows its hint around its centre row
    EXPECT_GT(count(img, QRect(448, 400, 272, 40), 0, 70), 20);

    // T2001: a spread page with gutter shading and margin bands
    const QString spreadFolder = root.path() + "/templet/T2001";
    PageList spreadPages;
    TemplateLoader::loadPages(spreadFolder, TemplateLoader::frameIniPath(spreadFolder), 2, spreadPages);
    ASSERT_EQ(spreadPages.pageCount(), 2);
    SpreadDecoration deco;
    deco.band = 10;
    deco.leftPage = true;
    QImage shading(spreadFolder + "/left.bmp");
    ASSERT_FALSE(shading.isNull());
    deco.shading = shading.scaled(shading.width(), 400);
    const QImage plain = CPageComposer::composePage(*spreadPages.page(2), {400, 400}, 2);
    const QImage decorated = CPageComposer::composePage(*spreadPages.page(2), {400, 400}, 2, &deco);
    EXPECT_EQ(qRed(decorated.pixel(200, 3)), qRed(plain.pixel(200, 3)) * 200 >> 8);
    EXPECT_EQ(decorated.pixel(200, 200), plain.pixel(200, 200));
    // the gutter strip on the left page's right side is multiplied by the shading
    const int sw = deco.shading.width();
    const int m = qBlue(deco.shading.convertToFormat(QImage::Format_RGB32).pixel(sw - 5, 200));
    const int expected = m == 255 ? qGreen(plain.pixel(395, 200)) : qGreen(plain.pixel(395, 200)) * m >> 8;
    EXPECT_EQ(qGreen(decorated.pixel(395, 200)), expected);
    plain.save(outputDir().path() + "/devshop-T2001-page2.png");
    decorated.save(outputDir().path() + "/devshop-T2001-page2-spread.png");
}

namespace {
// Pixels that differ between two images of the same size.
int differing(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

QImage gradient(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgb((x * 255 / w + seed) & 0xff, (y * 255 / h + 2 * seed) & 0xff, ((x + y) / 3) & 0xff));
    return img;
}

// A page to move layers on, in template pixels twice the canvas: a gradient picture, a round
// masked photo, a half-transparent stamp in front of it, a turned photo layer, a plain framed
// photo at the bottom, an outlined text across the first two and a plain one lower down.
struct MovingPage
{
    QTemporaryDir dir;
    CPageRecord page;

    MovingPage()
    {
        page.tpfile = save(dir.path(), "01.png", gradient(800, 600, 0));
        QImage round = solid(200, 200, qRgb(0, 0, 0));
        {
            QPainter p(&round);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(0, 0, 200, 200);
        }
        QImage glass(100, 100, QImage::Format_ARGB32);
        glass.fill(qRgba(20, 20, 200, 140));
        auto add = [&](int kind, const QString &picture, const PixRect &r, int angle, const QString &photo) {
            auto l = layerOf(kind, picture);
            l->oposrect = l->posrect = r;
            l->anglenum = angle;
            l->bkfile = l->photofile = photo;
            page.appendLayer(std::move(l));
        };
        add(LAYER_STAMP, save(dir.path(), "glass.png", glass), {340, 180, 540, 380}, 0, QString());
        add(LAYER_MASKPHOTO, save(dir.path(), "round.bmp", round), {200, 100, 500, 400}, 0,
            save(dir.path(), "a.png", gradient(600, 400, 60)));
        add(LAYER_MASKPHOTO, save(dir.path(), "full.bmp", solid(50, 50, qRgb(255, 255, 255))), {460, 260, 740, 520}, 15,
            save(dir.path(), "b.png", gradient(400, 600, 120)));
        add(LAYER_PHOTO, QString(), {40, 380, 300, 560}, 0, save(dir.path(), "c.png", gradient(300, 200, 200)));
        auto outlined = std::make_unique<CTextRecord>();
        outlined->textstr = QStringLiteral("Over 相册");
        outlined->fontname = QStringLiteral("DejaVu Sans");
        outlined->fontsize = 70;
        outlined->fontweight = 700;
        outlined->textcolor = 0x20e0f0;
        outlined->specific = 1;
        outlined->linewidth = 6;
        outlined->framecolor = 0x401010;
        outlined->offsetpt = QPoint(150, 200);
        outlined->angle = -8;
        page.appendText(std::move(outlined));
        auto plain = std::make_unique<CTextRecord>();
        plain->textstr = QStringLiteral("2019\r\nsummer");
        plain->fontname = QStringLiteral("DejaVu Sans");
        plain->fontsize = 40;
        plain->textcolor = 0;
        plain->offsetpt = QPoint(500, 420);
        page.appendText(std::move(plain));
    }
};
} // namespace

TEST(RenderCompose, RedrawOfOneLayerEqualsAFullCompose)
{
    struct Step
    {
        QPoint by;
        int angle;
    };
    struct Case
    {
        const char *name;
        int layer;
        bool spread;
        QList<Step> steps;
    };
    const QList<Case> cases = {
        {"text over a moved layer", 1, false, {{{20, 12}, 0}, {{-45, 5}, 0}, {{3, -1}, 0}}},
        {"spread shading and margin over a moved layer", 2, true, {{{40, -10}, 15}, {{50, 60}, 15}, {{-5, 3}, 15}}},
        {"stacked: the layer under a stamp", 1, true, {{{60, 40}, 0}, {{-30, -20}, 0}}},
        {"stacked: the stamp over two layers", 0, false, {{{-70, 30}, 0}, {{90, 50}, 0}}},
        {"turned in place", 2, true, {{{0, 0}, 40}, {{0, 0}, -25}}},
        {"far and partly off the page", 3, true, {{{250, -190}, 0}, {{-100, 60}, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MovingPage moving;
        SpreadDecoration deco;
        deco.band = 14;
        deco.leftPage = true;
        deco.shading = gradient(60, 300, 90);
        const SpreadDecoration *spread = c.spread ? &deco : nullptr;
        CPageComposer composer;
        composer.load(&moving.page, {400, 300}, 2);
        if (spread)
            composer.setSpread(deco);
        composer.compose();
        CLayerView *view = composer.layerView(c.layer);
        // drag steps one after another, each compared with the page composed afresh from the records
        for (const Step &s : c.steps) {
            view->setGeometry(view->box().translated(s.by), s.angle);
            composer.redrawLayer(c.layer);
            view->copyBack();
            const QImage full = CPageComposer::composePage(moving.page, {400, 300}, 2, spread);
            EXPECT_EQ(differing(composer.canvas(), full), 0) << "after moving by " << s.by.x() << "," << s.by.y();
        }
    }
}

TEST(RenderCompose, LayerChangedAfterThePagePreparedItIsDrawnAsChanged)
{
    // Loading a page draws its photo layers' content ahead; a change between loading and drawing
    // must not show that content.
    MovingPage moving;
    const QString other = save(moving.dir.path(), "d.png", gradient(500, 500, 30));
    const struct
    {
        const char *name;
        int layer;
        std::function<void(CLayerView *)> change;
    } cases[] = {
        {"moved and turned", 1, [](CLayerView *v) { v->setGeometry(v->box().translated(17, -9), 20); }},
        {"zoomed", 2, [](CLayerView *v) { v->zoomIn(); }},
        {"photo turned in its frame", 1, [](CLayerView *v) { v->turnLeft(); }},
        {"another photo", 3, [&](CLayerView *v) { v->setPhoto(other, false); }},
        {"photo taken away", 1, [](CLayerView *v) { v->clearPhoto(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MovingPage page;
        CPageComposer composer;
        composer.load(&page.page, {400, 300}, 2);
        c.change(composer.layerView(c.layer));
        composer.compose();
        composer.layerView(c.layer)->copyBack();
        const QImage fresh = CPageComposer::composePage(page.page, {400, 300}, 2);
        EXPECT_EQ(differing(composer.canvas(), fresh), 0);
    }
}

namespace {
// A page of camera JPEGs as the shop's templates hold them: a masked photo under a round mask, a
// turned one under a rounded rectangle, a framed photo with its border tiles, a dressed layer with
// overlay and mask companions, and an art frame, on a JPEG page picture.
struct CameraPage
{
    QTemporaryDir dir;
    CPageRecord page;

    CameraPage()
    {
        const QString d = dir.path() + QLatin1Char('/');
        page.tpfile = writePhoto(d + "01.jpg", 900, 600, 7, 90, 6);
        QImage round = solid(200, 200, qRgb(0, 0, 0));
        QImage rounded = solid(240, 180, qRgb(0, 0, 0));
        {
            QPainter p(&round);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(0, 0, 200, 200);
            QPainter q(&rounded);
            q.setRenderHint(QPainter::Antialiasing);
            q.setBrush(QColor(200, 200, 200));
            q.setPen(Qt::NoPen);
            q.drawRoundedRect(0, 0, 240, 180, 40, 40);
        }
        QImage glass(120, 90, QImage::Format_ARGB32);
        glass.fill(qRgba(200, 160, 40, 150));
        {
            QPainter p(&glass);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(20, 15, 80, 60, Qt::transparent);
        }
        QDir().mkpath(d + "frames/f1");
        save(d + "frames/f1", "f1_1.jpg", solid(16, 16, qRgb(90, 60, 30)));
        save(d + "frames/f1", "f1_2.jpg", halves(12, 30, qRgb(150, 100, 50), qRgb(110, 70, 35)));
        save(d + "frames/f1", "f1_2.bmp", halves(12, 30, qRgb(255, 255, 255), qRgb(90, 90, 90)));
        auto add = [&](int kind, const QString &picture, const PixRect &r, int angle, const QString &photo) {
            auto l = layerOf(kind, picture);
            l->oposrect = l->posrect = r;
            l->anglenum = angle;
            l->bkfile = l->photofile = photo;
            page.appendLayer(std::move(l));
            return page.layers.back().get();
        };
        add(LAYER_MASKPHOTO, save(d, "round.bmp", round), {40, 40, 300, 300}, 0,
            writePhoto(d + "a.jpg", 1200, 800, 1, 90, 14));
        add(LAYER_MASKPHOTO, save(d, "rounded.bmp", rounded), {320, 60, 620, 300}, 12,
            writePhoto(d + "b.jpg", 800, 1200, 2, 90, 16));
        CLayerRecord *framed =
            add(LAYER_PHOTO, QString(), {640, 40, 860, 330}, -7, writePhoto(d + "c.jpg", 1000, 750, 3, 90, 12));
        framed->purlid = "f1";
        framed->purlpathname = d + "frames/";
        CLayerRecord *dressed = add(LAYER_MASKPHOTO, save(d, "dress.bmp", rounded), {60, 330, 360, 570}, 0,
                                    writePhoto(d + "e.jpg", 900, 600, 5, 90, 12));
        dressed->reservation = 1;
        dressed->resmodif = 1;
        save(d, "dress_p.jpg", halves(240, 180, qRgb(240, 230, 200), qRgb(60, 90, 140)));
        save(d, "dress_m.bmp", halves(240, 180, qRgb(255, 255, 255), qRgb(96, 96, 96)));
        save(d, "art_1.png", glass);
        save(d, "art_p.png", glass);
        save(d, "art_m.bmp", round);
        CLayerRecord *art = add(LAYER_ARTFRAME, d + "art_1.png", {420, 330, 820, 570}, 5,
                                writePhoto(d + "f.jpg", 1200, 900, 6, 90, 12));
        art->reservation = 1;
        art->resmodif = 1;
    }
};

// The largest channel difference between two images of one size, and how many pixels differ at all.
std::pair<int, int> difference(const QImage &a, const QImage &b)
{
    int worst = 0, pixels = 0;
    const QImage ca = a.convertToFormat(QImage::Format_RGB32), cb = b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < ca.height(); ++y)
        for (int x = 0; x < ca.width(); ++x) {
            const int d = channelDistance(ca.pixel(x, y), cb.pixel(x, y));
            worst = std::max(worst, d);
            pixels += d > 0;
        }
    return {worst, pixels};
}
} // namespace

TEST(RenderCompose, CameraPhotoPageLooksAsItAlwaysHas)
{
    // The page as this composer has drawn it since its masks were full colour images, kept as a
    // picture beside the tests; LV_WRITE_RENDER_REFERENCE writes it anew.
    const QString reference = qEnvironmentVariable("LV_SOURCE_DIR") + "/editor/render/tests/data/camera_page.png";
    CameraPage camera;
    const QImage page = CPageComposer::composePage(camera.page, {450, 300}, 2);
    ASSERT_EQ(page.size(), QSize(450, 300));
    if (qEnvironmentVariableIsSet("LV_WRITE_RENDER_REFERENCE")) {
        QDir().mkpath(QFileInfo(reference).path());
        ASSERT_TRUE(page.save(reference));
    }
    const QImage expected(reference);
    ASSERT_EQ(expected.size(), page.size()) << reference.toStdString();
    const auto [worst, pixels] = difference(page, expected);
    EXPECT_LE(worst, 2);
    EXPECT_LE(pixels, page.width() * page.height() / 100);
}

TEST(RenderCompose, ComposedLayersKeepTheirResultAndByteMasks)
{
    // What a layer keeps once its page is composed, in bytes a pixel of its bounding rectangle:
    // its result (4), its colour pictures turned (4 each: frame, overlay) and its masks at one
    // byte a pixel; no copy of the canvas under it and no scaled copies of its pictures.
    CameraPage camera;
    CPageComposer composer;
    composer.load(&camera.page, {450, 300}, 2);
    composer.compose();
    const struct
    {
        const char *name;
        int bytesPerPixel;
    } layers[] = {{"round mask", 4 + 1},
                  {"turned", 4 + 1},
                  {"framed", 4 + 4 + 1 + 1},
                  {"dressed", 4 + 4 + 1 + 1},
                  {"art frame", 4 + 4 + 1}};
    ASSERT_EQ(composer.layerViewCount(), int(std::size(layers)));
    for (int i = 0; i < composer.layerViewCount(); ++i) {
        SCOPED_TRACE(layers[i].name);
        const CLayerView *v = composer.layerView(i);
        const qint64 pixels = qint64(v->boundingRect().width()) * v->boundingRect().height();
        ASSERT_GT(pixels, 0);
        EXPECT_EQ(v->resultImage().size(), v->boundingRect().size());
        // the lines of a byte mask are padded to four bytes
        const qint64 padding = qint64(v->boundingRect().height()) * 3 * 2;
        EXPECT_LE(v->workingBytes(), pixels * layers[i].bytesPerPixel + padding);
    }
    // a layer moved keeps the canvas under it for the next step of the drag
    composer.layerView(0)->setBox(composer.layerView(0)->box().translated(5, 3));
    composer.redrawLayer(0);
    const CLayerView *moved = composer.layerView(0);
    EXPECT_GE(moved->workingBytes(), qint64(moved->boundingRect().width()) * moved->boundingRect().height() * 8);
}
