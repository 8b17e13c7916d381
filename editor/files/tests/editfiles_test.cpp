// The edit data files: order summary, product edit file, photo list, print photo list and the
// restore of an unfinished order.
#include "editformat.h"
#include "gbk.h"
#include "orderinfofile.h"
#include "orderrestore.h"
#include "pagecomposer.h"
#include "printphotolistfile.h"
#include "producteditfile.h"
#include "profile.h"
#include "uploadlistfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "orderfolderfixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture shared by the tests below. The folder, the date path, the run name and writeRaw are used
// from the base class; this class adds helpers that read a saved file as plain text. Checks on key
// order and number formats therefore do not depend on the Profile readers that the round trips
// exercise.
class EditFilesTest : public OrderFolderTest
{
protected:
    static QString fileText(const QString &path)
    {
        // A file that cannot be opened gives a null string, so sectionLines returns an empty list
        // for it and the caller's comparison fails there, not here.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return gbk::decode(f.readAll());
    }

    // The "key=value" lines of one section, in file order.
    static QStringList sectionLines(const QString &path, const QString &section)
    {
        QStringList out;
        bool in = false;
        for (const QString &line : fileText(path).split(u'\n')) {
            // Trimming removes the carriage return of a CRLF line end, but also outer blanks, so a
            // value that ends in spaces cannot be checked through this helper.
            const QString t = line.trimmed();
            // Each header switches the flag on or off. The whole bracketed name is compared, so a
            // search for "02f" stops at "[02f_1f]" instead of running on into the layer's lines.
            if (t.startsWith(u'[')) {
                in = t.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
                continue;
            }
            if (in && !t.isEmpty())
                out.append(t);
        }
        return out;
    }

    // Cuts each line at its first '=', so a value may contain more of them. A line without '='
    // comes back whole and would show up as an unexpected key.
    static QStringList keysOf(const QStringList &lines)
    {
        QStringList keys;
        for (const QString &l : lines)
            keys.append(l.section(u'=', 0, 0));
        return keys;
    }
};

// Builds a basket entry from the four values the tests vary; the other fields keep the record's
// initial values. The text goes through QLatin1String, so Chinese names have to be set afterwards,
// as the first test does with pname.
std::unique_ptr<CProductRecord> product(const char *pcode, const char *makeid, int bvalue, int pagenum)
{
    auto p = std::make_unique<CProductRecord>();
    p->pcode = QLatin1String(pcode);
    p->makeid = QLatin1String(makeid);
    p->bvalue = bvalue;
    p->pagenum = pagenum;
    return p;
}

// Checks the written text first and then the values read back, so a writer and a reader that agree
// on a wrong format would still fail. Sections count from 1 while the basket counts from 0:
// basket[1] is section "2".
TEST_F(EditFilesTest, OrderSummaryRoundTrip)
{
    ProductList basket;
    basket.push_back(product("A01", "1", 1, 24));
    basket.push_back(product("B02", "2", 1, 12));
    basket.push_back(product("C03", "3", 0, 8));
    basket[1]->width = 8.5f;
    basket[1]->height = 11.25f;
    basket[1]->num = 3;
    basket[1]->bfinish = 1;
    basket[1]->price = QStringLiteral("39.90");
    basket[1]->pname = QStringLiteral("相册 方形");
    basket[1]->tpid = QStringLiteral("T7");
    // Set in memory to show that the mark is not saved; the reader has to work it out again from
    // the bvalue flags.
    basket[1]->current = 1;

    const QString path = OrderInfoFile::path(m_orderFolder);
    // The file name is appended directly to m_orderFolder, so that string has to bring its own
    // trailing separator. The overload taking date path and run must lead to the same file.
    EXPECT_EQ(path, m_orderFolder + QStringLiteral("orderinfo.spf"));
    EXPECT_EQ(OrderInfoFile::path(m_datePath, m_run), path);
    ASSERT_TRUE(OrderInfoFile::save(path, basket, 17, QStringLiteral("请尽快")));

    // Whole lists are compared, so an extra key, a missing one or a changed order fails. pcount is
    // 3 because the product with bvalue 0 is still written and counted.
    EXPECT_EQ(sectionLines(path, QStringLiteral("main")),
              (QStringList{"pcount=3", "photonum=17", QStringLiteral("memo=请尽快")}));
    // Sizes are written with four decimals, 8.5 as 8.5000, while the price is text and keeps its
    // own form, 39.90.
    EXPECT_EQ(
        sectionLines(path, QStringLiteral("2")),
        (QStringList{"bvalue=1", "bfinish=1", "width=8.5000", "height=11.2500", "pcode=B02",
                     QStringLiteral("pname=相册 方形"), "makeid=2", "num=3", "pagenum=12", "price=39.90", "tpid=T7"}));
    EXPECT_FALSE(fileText(path).contains(QStringLiteral("current")));

    // Placed between writing and reading so that the values must come from the file and not from
    // anything Profile still remembers.
    Profile::forgetAll();
    OrderInfo info = OrderInfoFile::read(path);
    EXPECT_EQ(info.photonum, 17);
    ASSERT_EQ(info.products.size(), 3u);
    // The last product still in the order is the open one.
    EXPECT_EQ(info.openIndex, 1);
    EXPECT_EQ(info.products[0]->current, 0);
    EXPECT_EQ(info.products[1]->current, 1);
    EXPECT_EQ(info.products[2]->current, 0);
    const CProductRecord &p = *info.products[1];
    EXPECT_FLOAT_EQ(p.width, 8.5f);
    EXPECT_FLOAT_EQ(p.height, 11.25f);
    EXPECT_EQ(p.num, 3);
    EXPECT_EQ(p.bfinish, 1);
    EXPECT_EQ(p.pagenum, 12);
    EXPECT_EQ(p.price, QStringLiteral("39.90"));
    EXPECT_EQ(p.pname, QStringLiteral("相册 方形"));
    EXPECT_EQ(p.tpid, QStringLiteral("T7"));
    EXPECT_EQ(info.products[2]->bvalue, 0);
}

// Covers the two kinds of absence: no file at all, and a file whose sections or keys are
// incomplete.
TEST_F(EditFilesTest, OrderSummaryDefaults)
{
    const QString path = OrderInfoFile::path(m_orderFolder);
    // A missing file is not an error for the caller: it gives an empty list and -1, which must be
    // tested before openIndex is used as an index.
    OrderInfo none = OrderInfoFile::read(path);
    EXPECT_TRUE(none.products.empty());
    EXPECT_EQ(none.openIndex, -1);

    // pcount decides how many products are built, not the sections present. Section "2" does not
    // exist here, yet a second product is expected, made entirely of defaults.
    writeRaw(path, QStringLiteral("[main]\npcount=2\n[1]\nbvalue=0\n"));
    OrderInfo info = OrderInfoFile::read(path);
    ASSERT_EQ(info.products.size(), 2u);
    EXPECT_EQ(info.openIndex, -1); // nothing wanted
    const CProductRecord &p = *info.products[1];
    EXPECT_EQ(p.bvalue, 0);
    EXPECT_EQ(p.num, 0);
    EXPECT_EQ(p.pagenum, 0);
    EXPECT_FLOAT_EQ(p.width, 0.0f);
    // A missing text key reads as the string "0", not as an empty string, so isEmpty() does not
    // detect it.
    EXPECT_EQ(p.pcode, QStringLiteral("0"));
    EXPECT_EQ(p.pname, QStringLiteral("0"));
    EXPECT_EQ(p.makeid, QStringLiteral("0"));
    EXPECT_EQ(p.price, QStringLiteral("0"));
    EXPECT_EQ(p.tpid, QStringLiteral("0"));
}

std::unique_ptr<CPageRecord> samplePage()
{
    auto page = std::make_unique<CPageRecord>();
    page->browser = 1;
    page->bdiy = 1;
    page->noedit = 1;
    page->tpfile = QStringLiteral("/d/templet/T1/01.jpg");
    page->diyfile = QStringLiteral("/d/diy.jpg");
    page->diyfileclass = 3;
    page->backcolor = 0x00ff00;
    page->editrect = PixRect{10, 20, 300, 400};
    page->background = std::make_unique<CLayerRecord>();
    page->background->layerclass = LAYER_BGPICTURE;
    page->background->photofile = QStringLiteral("/d/bg.jpg");
    page->background->bkfile = QStringLiteral("/d/bgbk.jpg");
    page->background->uploadindex = 4;

    auto l = std::make_unique<CLayerRecord>();
    l->maskfile = QStringLiteral("/d/templet/T1/mask 1.png");
    l->photorate = 0.75f;
    l->photoheight = 1200;
    l->photowidth = 1600;
    l->fristheight = 300;
    l->fristwidth = 400;
    l->layerclass = LAYER_MASKPHOTO;
    l->reservation = 1;
    l->resmodif = 2;
    l->uploadindex = 3;
    l->layid = 5;
    l->photochange = 1;
    l->purlid = QStringLiteral("12");
    l->purlpathname = QStringLiteral("/d/artframe/");
    l->anglenum = -15;
    l->photoangle = 90;
    l->zoomrate = 1.25f;
    l->offsety = -4;
    l->offsetx = 9;
    l->photofile = QStringLiteral("/photos/照片.jpg");
    l->bkfile = QStringLiteral("/d/photobk/1.jpg");
    l->posrect = PixRect{1, 2, 3, 4};
    l->oposrect = PixRect{-5, 6, 700, 800};
    l->photobytes = 2345678;
    l->phototaken = QStringLiteral("2020:05:01 09:01:00");
    page->appendLayer(std::move(l));

    auto t = std::make_unique<CTextRecord>();
    t->textstr = QStringLiteral(" 开头空格\r\n第二行");
    t->textalign = 3;
    t->fontunderline = 1;
    t->fontitalic = 1;
    t->fontsize = 22.5f;
    t->linespace = 1.25f;
    t->textcolor = 255;
    t->fontname = QStringLiteral("黑体");
    t->fontweight = 700;
    t->offsetpt = QPoint(120, 45);
    t->angle = 30;
    t->specific = 1;
    t->linewidth = 2.5f;
    t->framecolor = 123456;
    page->appendText(std::move(t));
    return page;
}

TEST_F(EditFilesTest, ProductPageRoundTrip)
{
    const QString path = ProductEditFile::path(m_orderFolder, QStringLiteral("A01"), QStringLiteral("1"));
    EXPECT_EQ(path, m_orderFolder + QStringLiteral("A01_1.spf"));
    EXPECT_EQ(ProductEditFile::path(m_datePath, m_run, QStringLiteral("A01"), QStringLiteral("1")), path);

    PageList pages;
    pages.append(std::make_unique<CPageRecord>());
    pages.append(samplePage());
    ASSERT_TRUE(ProductEditFile::saveAll(path, pages));

    // Formats and key order on disk.
    EXPECT_EQ(
        keysOf(sectionLines(path, QStringLiteral("02f"))),
        (QStringList{"pfcount", "tfcount", "browser", "bdiy", "noedit", "diyfile", "editrect", "tpfile", "diyfileclass",
                     "backcolor", "layclass", "photofile", "bkfile", "uploadindex", "photobytes", "phototaken"}));
    EXPECT_TRUE(sectionLines(path, QStringLiteral("02f")).contains(QStringLiteral("editrect=(10,20,300,400,)")));
    EXPECT_FALSE(keysOf(sectionLines(path, QStringLiteral("01f"))).contains(QStringLiteral("layclass")));
    const QStringList layer = sectionLines(path, QStringLiteral("02f_1f"));
    EXPECT_EQ(keysOf(layer), (QStringList{"maskfile",   "photorate",   "photoheight", "photowidth",   "fristheight",
                                          "fristwidth", "layerclass",  "reservation", "resmodif",     "uploadindex",
                                          "layid",      "photochange", "purlid",      "purlpathname", "anglenum",
                                          "photoangle", "zoomrate",    "offsety",     "offsetx",      "photofile",
                                          "bkfile",     "posrect",     "oposrect",    "photobytes",   "phototaken"}));
    EXPECT_TRUE(layer.contains(QStringLiteral("photorate=0.7500")));
    EXPECT_TRUE(layer.contains(QStringLiteral("photobytes=2345678")));
    EXPECT_TRUE(layer.contains(QStringLiteral("phototaken=2020:05:01 09:01:00")));
    EXPECT_TRUE(layer.contains(QStringLiteral("zoomrate=1.2500")));
    EXPECT_TRUE(layer.contains(QStringLiteral("oposrect=(-5,6,700,800,)")));
    const QStringList text = sectionLines(path, QStringLiteral("02f_1t"));
    EXPECT_EQ(keysOf(text),
              (QStringList{"textstr", "textalign", "fontunderline", "fontitalic", "fontsize", "linespace", "textcolor",
                           "fontname", "fontweight", "offsetpt", "angle", "specific", "framecolor", "linewidth"}));
    EXPECT_EQ(text.first(), QStringLiteral("textstr=[space] 开头空格[r][n]第二行"));
    EXPECT_TRUE(text.contains(QStringLiteral("fontsize=22.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("offsetpt=(120,45,)")));

    Profile::forgetAll();
    PageList back;
    ProductEditFile::restorePages(path, 2, back);
    ASSERT_EQ(back.pageCount(), 2);
    const CPageRecord *blank = back.page(1);
    EXPECT_EQ(blank->diyfileclass, -1); // written as it was
    EXPECT_EQ(blank->background, nullptr);

    const CPageRecord *p = back.page(2);
    const std::unique_ptr<CPageRecord> want = samplePage();
    EXPECT_EQ(p->browser, 0); // saved, never read back
    EXPECT_EQ(p->bdiy, 1);
    EXPECT_EQ(p->noedit, 1);
    EXPECT_EQ(p->tpfile, want->tpfile);
    EXPECT_EQ(p->diyfile, want->diyfile);
    EXPECT_EQ(p->diyfileclass, 3);
    EXPECT_EQ(p->backcolor, 0x00ff00);
    EXPECT_EQ(p->editrect, want->editrect);
    ASSERT_NE(p->background, nullptr);
    EXPECT_EQ(p->background->layerclass, LAYER_BGPICTURE);
    EXPECT_EQ(p->background->photofile, QStringLiteral("/d/bg.jpg"));
    EXPECT_EQ(p->background->bkfile, QStringLiteral("/d/bgbk.jpg"));
    EXPECT_EQ(p->background->uploadindex, 4);
    EXPECT_TRUE(p->cacheImage[0].isNull());

    ASSERT_EQ(p->layerCount(), 1);
    const CLayerRecord &l = *p->layer(0);
    const CLayerRecord &w = *want->layer(0);
    EXPECT_EQ(l.maskfile, w.maskfile);
    EXPECT_FLOAT_EQ(l.photorate, w.photorate);
    EXPECT_EQ(l.photoheight, w.photoheight);
    EXPECT_EQ(l.photowidth, w.photowidth);
    EXPECT_EQ(l.fristheight, w.fristheight);
    EXPECT_EQ(l.fristwidth, w.fristwidth);
    EXPECT_EQ(l.layerclass, w.layerclass);
    EXPECT_EQ(l.reservation, w.reservation);
    EXPECT_EQ(l.resmodif, w.resmodif);
    EXPECT_EQ(l.uploadindex, w.uploadindex);
    EXPECT_EQ(l.layid, w.layid);
    EXPECT_EQ(l.photochange, w.photochange);
    EXPECT_EQ(l.purlid, w.purlid);
    EXPECT_EQ(l.purlpathname, w.purlpathname);
    EXPECT_EQ(l.anglenum, w.anglenum);
    EXPECT_EQ(l.photoangle, w.photoangle);
    EXPECT_FLOAT_EQ(l.zoomrate, w.zoomrate);
    EXPECT_EQ(l.offsety, w.offsety);
    EXPECT_EQ(l.offsetx, w.offsetx);
    EXPECT_EQ(l.photofile, w.photofile);
    EXPECT_EQ(l.bkfile, w.bkfile);
    EXPECT_EQ(l.posrect, w.posrect);
    EXPECT_EQ(l.oposrect, w.oposrect);
    EXPECT_EQ(l.photobytes, w.photobytes);
    EXPECT_EQ(l.phototaken, w.phototaken);

    ASSERT_EQ(p->textCount(), 1);
    const CTextRecord &t = *p->text(0);
    const CTextRecord &tw = *want->text(0);
    EXPECT_EQ(t.textstr, tw.textstr);
    EXPECT_EQ(t.textalign, tw.textalign);
    EXPECT_EQ(t.fontunderline, tw.fontunderline);
    EXPECT_EQ(t.fontitalic, tw.fontitalic);
    EXPECT_FLOAT_EQ(t.fontsize, tw.fontsize);
    EXPECT_FLOAT_EQ(t.linespace, tw.linespace);
    EXPECT_EQ(t.textcolor, tw.textcolor);
    EXPECT_EQ(t.fontname, tw.fontname);
    EXPECT_EQ(t.fontweight, tw.fontweight);
    EXPECT_EQ(t.offsetpt, tw.offsetpt);
    EXPECT_EQ(t.angle, tw.angle);
    EXPECT_EQ(t.specific, tw.specific);
    EXPECT_FLOAT_EQ(t.linewidth, tw.linewidth);
    EXPECT_EQ(t.framecolor, tw.framecolor);
}

// A gradient, a solid colour and a background picture of the libraries: the page saved names a
// copy kept in the order folder ("bkfile") and the library file ("photofile"); read back by a
// fresh reader after the library file is gone, the page draws the same pixels, and the copy is
// one of the files the order sends. Saving again makes no second copy.
TEST_F(EditFilesTest, LibraryBackgroundsAreKeptInTheOrderAndComeBack)
{
    struct Case
    {
        int kind;
        const char *libraryFile;
        const char *kept;
    };
    const Case cases[] = {
        {LAYER_BGGRADIENT, "backcolor/thumb/g02.gif", "bg13_g02_*.gif"},
        {LAYER_BGCOLOR, "backcolor/solidcolor/32768.jpg", "bg15_32768_*.jpg"},
        {LAYER_BGPICTURE, "backphoto/spring_h/image/b1.jpg", "bg16_b1_*.jpg"},
    };
    const QSize pageSize(200, 160);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString library = m_dir.path() + u'/' + QLatin1String(c.libraryFile);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(library).path()));
        QImage picture(100, 80, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient g(0, 0, 100, 80);
        g.setColorAt(0, QColor(200, 30, 30));
        g.setColorAt(1, QColor(30, 30, 200 - c.kind));
        painter.fillRect(picture.rect(), g);
        painter.end();
        ASSERT_TRUE(picture.save(library, QFileInfo(library).suffix() == QLatin1String("gif") ? "PNG" : "JPG"));

        // The record as a drop makes it: the library file as its picture.
        PageList pages;
        for (int i = 0; i < 3; ++i)
            pages.append(std::make_unique<CPageRecord>());
        CPageRecord *page = pages.page(3);
        page->bdiy = 1;
        page->background = std::make_unique<CLayerRecord>();
        page->background->layerclass = c.kind;
        page->background->maskfile = library;
        page->background->uploadindex = -1;
        if (c.kind == LAYER_BGPICTURE)
            page->background->bkfile = library;
        const QImage shown = CPageComposer::backgroundRecordImage(*page->background, pageSize);
        const QString path = ProductEditFile::path(m_orderFolder, QStringLiteral("P01"), QString::number(c.kind));
        ASSERT_TRUE(ProductEditFile::saveAll(path, pages));

        const QStringList copies = QDir(m_orderFolder).entryList({QLatin1String(c.kept)}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
        const QString kept = m_orderFolder + copies.first();
        const QStringList lines = sectionLines(path, QStringLiteral("03f"));
        EXPECT_TRUE(lines.contains(QStringLiteral("layclass=%1").arg(c.kind))) << lines.join(u' ').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("photofile=") + library)) << lines.join(u' ').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("bkfile=") + kept)) << lines.join(u' ').toStdString();
        ASSERT_TRUE(QFileInfo(kept).isFile());
        EXPECT_EQ(readFile(kept), readFile(library));

        ASSERT_TRUE(ProductEditFile::savePage(path, 3, *page));
        EXPECT_EQ(QDir(m_orderFolder).entryList({QLatin1String(c.kept)}, QDir::Files).size(), 1);
        EXPECT_EQ(ProductEditFile::keptBackgrounds(path, 3), QStringList{kept});

        ASSERT_TRUE(QFile::remove(library));
        Profile::forget(path);
        PageList back;
        ProductEditFile::restorePages(path, 3, back);
        ASSERT_EQ(back.pageCount(), 3);
        const CLayerRecord *bg = back.page(3)->background.get();
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->layerclass, c.kind);
        EXPECT_EQ(bg->bkfile, kept);
        EXPECT_EQ(CPageComposer::backgroundRecordImage(*bg, pageSize), shown);
    }
}

// Two background pictures of the same name from two categories keep two copies; a page saved
// with a picture whose copy is already kept makes none.
TEST_F(EditFilesTest, BackgroundsOfTheSameNameKeepACopyEach)
{
    PageList pages;
    QStringList pictures;
    for (int i = 0; i < 3; ++i) {
        const QString category = i == 1 ? QStringLiteral("b_h") : QStringLiteral("a_h");
        const QString file = m_dir.path() + QStringLiteral("/backphoto/%1/image/b1.jpg").arg(category);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(i == 1 ? Qt::blue : Qt::green);
        ASSERT_TRUE(img.save(file, "JPG"));
        auto page = std::make_unique<CPageRecord>();
        page->bdiy = 1;
        page->background = std::make_unique<CLayerRecord>();
        page->background->layerclass = LAYER_BGPICTURE;
        page->background->maskfile = page->background->bkfile = file;
        pages.append(std::move(page));
        pictures << file;
    }
    const QString path = ProductEditFile::path(m_orderFolder, QStringLiteral("P02"), QStringLiteral("1"));
    ASSERT_TRUE(ProductEditFile::saveAll(path, pages));
    const QStringList kept = ProductEditFile::keptBackgrounds(path, 3);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(QDir(m_orderFolder).entryList({QStringLiteral("bg16_b1_*.jpg")}, QDir::Files).size(), 2);
    EXPECT_EQ(readFile(kept[0]), readFile(pictures[0]));
    EXPECT_EQ(readFile(kept[1]), readFile(pictures[1]));
    EXPECT_TRUE(sectionLines(path, QStringLiteral("03f")).contains(QStringLiteral("bkfile=") + kept[0]));
}

TEST_F(EditFilesTest, ReadDefaultsOfTheProductFile)
{
    const QString path = ProductEditFile::path(m_orderFolder, QStringLiteral("A01"), QStringLiteral("1"));
    writeRaw(path, QStringLiteral("[01f]\npfcount=1\ntfcount=1\nbdiy=1\nlayclass=13\n"
                                  "[01f_1f]\nlayerclass=2\n[01f_1t]\n"));
    PageList pages;
    ProductEditFile::restorePages(path, 1, pages);
    const CPageRecord *p = pages.page(1);
    EXPECT_EQ(p->diyfileclass, 0);
    EXPECT_EQ(p->editrect, (PixRect{0, 0, 0, 0}));
    ASSERT_NE(p->background, nullptr);
    EXPECT_EQ(p->background->layerclass, LAYER_BGGRADIENT);
    EXPECT_EQ(p->background->uploadindex, 0);
    EXPECT_FLOAT_EQ(p->background->zoomrate, 1.0f); // initial values otherwise
    ASSERT_EQ(p->layerCount(), 1);
    const CLayerRecord &l = *p->layer(0);
    EXPECT_FLOAT_EQ(l.photorate, 1.0f);
    EXPECT_FLOAT_EQ(l.zoomrate, 1.0f);
    EXPECT_EQ(l.purlid, QStringLiteral("1"));
    EXPECT_EQ(l.purlpathname, QStringLiteral("1"));
    EXPECT_EQ(l.uploadindex, 0);
    EXPECT_EQ(l.posrect, (PixRect{0, 0, 0, 0}));
    EXPECT_TRUE(l.maskfile.isEmpty());
    // A file written before the photo's size and capture time were kept: both unknown.
    EXPECT_EQ(l.photobytes, -1);
    EXPECT_TRUE(l.phototaken.isEmpty());
    EXPECT_EQ(p->background->photobytes, -1);
    ASSERT_EQ(p->textCount(), 1);
    EXPECT_FLOAT_EQ(p->text(0)->fontsize, 12.0f);
    EXPECT_EQ(p->text(0)->framecolor, 0); // unlike the template's white
}

TEST_F(EditFilesTest, BackgroundRecordNeedsBothClassAndFlag)
{
    struct Case
    {
        int bdiy, layclass;
        bool background;
    };
    // The accepted classes have a gap: 12, 13, 15 and 16 give a background but 14 does not, so a
    // plain range test would be wrong. Class 12 with bdiy 0 shows that the class alone is not
    // enough.
    const QList<Case> cases = {
        {1, 12, true},  {1, 13, true},  {1, 15, true}, {1, 16, true},
        {0, 12, false}, {1, 14, false}, {1, 2, false}, {1, 0, false},
    };
    const QString path = m_orderFolder + QStringLiteral("bg.spf");
    for (const Case &c : cases) {
        // The photo name is present in each case, so a missing background can only be due to bdiy
        // or layclass.
        writeRaw(path, QStringLiteral("[01f]\nbdiy=%1\nlayclass=%2\nphotofile=a.jpg\n").arg(c.bdiy).arg(c.layclass));
        auto p = ProductEditFile::restorePage(path, 1);
        EXPECT_EQ(p->background != nullptr, c.background) << c.bdiy << "/" << c.layclass;
        // Refusing the background leaves the page's own flag as it was stored.
        EXPECT_EQ(p->bdiy, c.bdiy);
    }
}

// Saving a page again overwrites its sections without removing those beyond the new counts. The
// counts in the page section are therefore what keeps deleted layers and texts from coming back.
TEST_F(EditFilesTest, StaleSectionsAfterADeleteAreNotRead)
{
    const QString path = ProductEditFile::path(m_orderFolder, QStringLiteral("A01"), QStringLiteral("1"));
    CPageRecord page;
    for (int j = 0; j < 3; ++j) {
        auto l = std::make_unique<CLayerRecord>();
        // Stamps are restored without a photo. Plain photo layers would be dropped here for having
        // no file and would upset the layer count.
        l->layerclass = LAYER_STAMP;
        l->layid = j;
        page.appendLayer(std::move(l));
        page.appendText(std::make_unique<CTextRecord>());
    }
    ASSERT_TRUE(ProductEditFile::savePage(path, 1, page));
    // Three layers with layid 0, 1, 2 lose the last one, and three texts lose two, which leaves
    // two layers and one text.
    page.takeLayer(2);
    page.takeText(0);
    page.takeText(0);
    ASSERT_TRUE(ProductEditFile::savePage(path, 1, page));

    EXPECT_EQ(Profile::readInt(path, QStringLiteral("01f"), QStringLiteral("pfcount")), 2);
    EXPECT_EQ(Profile::readInt(path, QStringLiteral("01f"), QStringLiteral("tfcount")), 1);
    // The third sections are still in the file, but with pfcount=2 reading ends at "01f_2f", and
    // with tfcount=1 at "01f_1t".
    EXPECT_TRUE(Profile::hasSection(path, QStringLiteral("01f_3f")));
    EXPECT_TRUE(Profile::hasSection(path, QStringLiteral("01f_3t")));

    auto back = ProductEditFile::restorePage(path, 1);
    ASSERT_EQ(back->layerCount(), 2);
    EXPECT_EQ(back->layer(1)->layid, 1);
    EXPECT_EQ(back->textCount(), 1);
}

// A plain photo layer without a photo file is dropped on restore, whereas the stamp, mask and art
// frame kinds in the table are kept.
TEST_F(EditFilesTest, LayersWithoutPhotoOnRestore)
{
    struct Case
    {
        int kind;
        bool withPhoto, restored;
    };
    const QList<Case> cases = {
        {LAYER_PHOTO, false, false},     {LAYER_PHOTO, true, true},      {LAYER_STAMP, false, true},
        {LAYER_BLACKSTAMP, false, true}, {LAYER_MASKPHOTO, false, true}, {LAYER_ARTFRAME, false, true},
    };
    CPageRecord page;
    for (int j = 0; j < cases.size(); ++j) {
        auto l = std::make_unique<CLayerRecord>();
        l->layerclass = cases[j].kind;
        // The row number serves as the layer's id, so the ids that come back tell which rows
        // survived. Positions alone would not, because the layers after a dropped one move up.
        l->layid = j;
        if (cases[j].withPhoto)
            l->photofile = QStringLiteral("p.jpg");
        page.appendLayer(std::move(l));
    }
    const QString path = m_orderFolder + QStringLiteral("A01_1.spf");
    ASSERT_TRUE(ProductEditFile::savePage(path, 1, page));
    auto back = ProductEditFile::restorePage(path, 1);
    QList<int> got;
    for (const auto &l : back->layers)
        got.append(l->layid);
    // Built from the table in row order, here 1, 2, 3, 4, 5, so the comparison also checks that
    // the kept layers stay in sequence.
    QList<int> want;
    for (int j = 0; j < cases.size(); ++j) {
        if (cases[j].restored)
            want.append(j);
    }
    EXPECT_EQ(got, want);
}

// The requested number of pages is kept even without a file: asking for 3 gives 3 empty pages, so
// page numbers stay valid for the caller.
TEST_F(EditFilesTest, MissingProductFileRestoresEmptyPages)
{
    PageList pages;
    ProductEditFile::restorePages(m_orderFolder + QStringLiteral("none.spf"), 3, pages);
    ASSERT_EQ(pages.pageCount(), 3);
    for (const auto &p : pages) {
        EXPECT_TRUE(p->tpfile.isEmpty());
        EXPECT_EQ(p->layerCount(), 0);
        EXPECT_EQ(p->textCount(), 0);
    }
}

// A damaged count must not turn into a huge loop or allocation. Both readers stop at the sections
// that exist and report it through the optional flag.
TEST_F(EditFilesTest, AbsurdCountsInAnEditFileAreBounded)
{
    const QString path = m_orderFolder + QStringLiteral("A01_1.spf");
    writeRaw(path, QStringLiteral("[01f]\npfcount=2147483647\ntfcount=100000000\n[01f_1f]\nlayerclass=2\n"));
    // Counts beyond their caps are damage: nothing past the last section there is read.
    PageList pages;
    bool truncated = false;
    ProductEditFile::restorePages(path, 2147483647, pages, &truncated);
    EXPECT_TRUE(truncated);
    // The requested page count is bounded too. Only "01f" exists, so one page results; a modest
    // count, as in the test above, is instead filled up with empty pages.
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.page(1)->layerCount(), 1);
    // tfcount claims 100000000 texts, but the file has no text section for this page.
    EXPECT_EQ(pages.page(1)->textCount(), 0);

    const QString list = UploadListFile::path(m_orderFolder);
    writeRaw(list, QStringLiteral("[main]\ncount=2000000000\n[1]\nsrcFile=a.jpg\n"));
    PhotoList photos;
    // Cleared because the first read left it true; otherwise the next check would pass without the
    // photo list reader setting it.
    truncated = false;
    UploadListFile::read(list, photos, &truncated);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(photos.size(), 1u);
}

// Twenty pages with a layer and a text each make 60 sections, and they must reach the disk in a
// single persist, not one per key or section. The counter is a running total, so differences are
// compared.
TEST_F(EditFilesTest, SaveIsOnePersist)
{
    PageList pages;
    for (int i = 0; i < 20; ++i)
        pages.append(samplePage());
    const QString path = m_orderFolder + QStringLiteral("A01_1.spf");
    const quint64 before = Profile::persistCount();
    ASSERT_TRUE(ProductEditFile::saveAll(path, pages));
    EXPECT_EQ(Profile::persistCount() - before, 1u);

    CPhotoRecord r;
    r.srcFile = QStringLiteral("a.jpg");
    const quint64 before2 = Profile::persistCount();
    ASSERT_TRUE(UploadListFile::saveEntry(UploadListFile::path(m_orderFolder), r, 1, false));
    EXPECT_EQ(Profile::persistCount() - before2, 1u);
}

// The steps build on one file and their order matters: three entries are appended, entry 2 gets
// status-only writes, entry 3 a full write, entry 4 is empty, and then the whole list is read
// back.
TEST_F(EditFilesTest, PhotoListWrites)
{
    const QString path = UploadListFile::path(m_orderFolder);
    EXPECT_EQ(path, m_orderFolder + QStringLiteral("upload.spf"));
    EXPECT_EQ(UploadListFile::path(m_datePath, m_run), path);

    PhotoList list;
    for (int n = 0; n < 3; ++n) {
        auto r = std::make_unique<CPhotoRecord>();
        r->srcFile = m_orderFolder + QStringLiteral("photobk/%1.jpg").arg(n);
        r->dstFile = QStringLiteral("2019-1-7\\%1\\photo\\%2.jpg").arg(m_run).arg(n);
        r->SizeW = 6.0f;
        r->SizeH = 4.0f;
        r->pageindex = n + 1;
        r->bchange = 1;
        list.push_back(std::move(r));
        // Entries are numbered from 1. The record is reached through list.back() because r was
        // moved from in the line before. The stored count follows the appends up to 3.
        ASSERT_TRUE(UploadListFile::saveEntry(path, *list.back(), n + 1, false));
    }
    EXPECT_EQ(Profile::readInt(path, QStringLiteral("main"), QStringLiteral("count")), 3);
    EXPECT_EQ(keysOf(sectionLines(path, QStringLiteral("2"))),
              (QStringList{"srcFile", "dstFile", "FileClass", "bchange", "SizeW", "SizeH", "unit", "pageindex",
                           "bvalue", "status"}));
    EXPECT_TRUE(sectionLines(path, QStringLiteral("2")).contains(QStringLiteral("SizeW=6.00")));
    // The server name keeps its backslashes.
    EXPECT_TRUE(sectionLines(path, QStringLiteral("2")).contains("dstFile=2019-1-7\\" + m_run + "\\photo\\1.jpg"));

    // Status-only writes: an upload in progress is stored as waiting; the wanted flag, the size and
    // the unit stay as appended.
    struct Case
    {
        int status, stored;
    };
    // Waiting comes after Uploaded on purpose: the stored 2 has to return to 0, so a finished
    // photo can be queued again.
    const QList<Case> cases = {{CPhotoRecord::Uploading, 0}, {CPhotoRecord::Uploaded, 2}, {CPhotoRecord::Waiting, 0}};
    CPhotoRecord &r = *list[1];
    for (const Case &c : cases) {
        r.status = c.status;
        // bvalue and SizeW are changed in memory to values that must not reach the file, while the
        // new srcFile must: a status-only write also updates the source path.
        r.bvalue = 0;
        r.SizeW = 12.0f;
        r.srcFile = QStringLiteral("/new/source.jpg");
        ASSERT_TRUE(UploadListFile::saveEntry(path, r, 2, true));
        EXPECT_EQ(Profile::readInt(path, QStringLiteral("2"), QStringLiteral("status")), c.stored) << c.status;
        EXPECT_EQ(Profile::readInt(path, QStringLiteral("2"), QStringLiteral("bvalue")), 1);
        EXPECT_EQ(Profile::readString(path, QStringLiteral("2"), QStringLiteral("srcFile")), r.srcFile);
        EXPECT_EQ(Profile::readString(path, QStringLiteral("2"), QStringLiteral("SizeW")), QStringLiteral("6.00"));
    }
    // A full write of state 1 also stores 0.
    list[2]->status = CPhotoRecord::Uploading;
    // The last argument selects the kind of write: true for status only, false for all keys. The
    // status is converted the same way in both.
    ASSERT_TRUE(UploadListFile::saveEntry(path, *list[2], 3, false));
    EXPECT_EQ(Profile::readInt(path, QStringLiteral("3"), QStringLiteral("status")), 0);

    // An entry without source file is never wanted.
    CPhotoRecord empty;
    // The rule reaches the record as well as the file: after the call both hold bvalue 0.
    ASSERT_TRUE(UploadListFile::saveEntry(path, empty, 4, false));
    EXPECT_EQ(empty.bvalue, 0);
    EXPECT_EQ(Profile::readInt(path, QStringLiteral("4"), QStringLiteral("bvalue")), 0);

    Profile::forgetAll();
    PhotoList back;
    // This entry stays at index 0, so entry n of the file lands at back[n] and the size is 1 + 4 =
    // 5.
    back.push_back(std::make_unique<CPhotoRecord>()); // entries are appended
    UploadListFile::read(path, back);
    ASSERT_EQ(back.size(), 5u);
    const CPhotoRecord &b = *back[2];
    EXPECT_EQ(b.srcFile, QStringLiteral("/new/source.jpg"));
    EXPECT_EQ(b.dstFile, list[1]->dstFile);
    EXPECT_EQ(b.bchange, 0); // read, then cleared
    EXPECT_EQ(b.bvalue, 1);  // wanted again, as appended
    EXPECT_FLOAT_EQ(b.SizeW, 6.0f);
    EXPECT_FLOAT_EQ(b.SizeH, 4.0f);
    EXPECT_EQ(b.pageindex, 2);
    EXPECT_EQ(b.status, 0);
    // Neither layerindex nor channel has a key in the file, so a restored entry shows the values 0
    // and -1 whatever they were when it was saved.
    EXPECT_EQ(b.layerindex, 0);
    EXPECT_EQ(b.channel, -1);
    EXPECT_EQ(back[4]->bvalue, 0);
    EXPECT_TRUE(back[4]->srcFile.isEmpty());
}

TEST_F(EditFilesTest, PhotoListReadDefaults)
{
    const QString path = UploadListFile::path(m_orderFolder);
    // Two cases that look alike: entry 1 has no srcFile key and reads as "0", which is not empty,
    // so its bvalue of 1 stands. Entry 2 has the key with no value, which is empty, so its bvalue
    // is forced to 0.
    writeRaw(path, QStringLiteral("[main]\ncount=2\n[1]\nbvalue=1\nstatus=2\n[2]\nsrcFile=\nbvalue=1\n"));
    PhotoList list;
    UploadListFile::read(path, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->srcFile, QStringLiteral("0"));
    EXPECT_EQ(list[0]->dstFile, QStringLiteral("0"));
    EXPECT_EQ(list[0]->bvalue, 1);
    EXPECT_EQ(list[0]->status, 2);
    EXPECT_FLOAT_EQ(list[0]->SizeW, 0.0f);
    EXPECT_EQ(list[1]->bvalue, 0); // empty source: forced to 0
    EXPECT_EQ(list[1]->status, 0);
}

// The print photo list shares the naming scheme of the product edit file, here "P01_2.spf", but
// not its layout: its sections are plain numbers, one per photo, with pcount under "main".
TEST_F(EditFilesTest, PrintPhotoListRoundTrip)
{
    QList<PrintPhotoEntry> photos(2);
    photos[0].srcfile = QStringLiteral("/photos/一.jpg");
    photos[0].productid = QStringLiteral("0000");
    photos[0].productindex = 3;
    photos[0].SizeW = 5.0f;
    photos[0].SizeH = 3.5f;
    photos[0].editpw = 640;
    photos[0].editph = 480;
    // Has no more than the four decimals the file keeps. A third at full precision would come back
    // as 0.3333 and fail the comparison.
    photos[0].rate = 0.3333f;
    photos[0].unit = 1;
    photos[0].uploadindex = 7;
    photos[0].number = 4;
    photos[0].operate = 2;
    photos[0].rcDst = PixRect{1, 2, 630, 470};
    photos[0].offsetSZ = QPoint(-3, 4);
    photos[0].angle = 3;
    photos[0].datetime = QStringLiteral("2019:01:07 10:00:00");
    photos[0].AddDateTime = 1;
    photos[0].PhotoChange = 0;
    // Only the source is set, so this entry shows that initial values such as uploadindex -1
    // survive being written and read.
    photos[1].srcfile = QStringLiteral("/photos/b.jpg");

    const QString path = ProductEditFile::path(m_orderFolder, QStringLiteral("P01"), QStringLiteral("2"));
    ASSERT_TRUE(PrintPhotoListFile::save(path, photos));
    const QStringList lines = sectionLines(path, QStringLiteral("1"));
    EXPECT_EQ(keysOf(lines), (QStringList{"srcfile", "productid", "productindex", "SizeW", "SizeH", "editpw", "editph",
                                          "rate", "unit", "uploadindex", "number", "operate", "rcDst", "offsetSZ",
                                          "angle", "datetime", "AddDateTime", "PhotoChange"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("SizeH=3.50")));
    EXPECT_TRUE(lines.contains(QStringLiteral("rate=0.3333")));
    EXPECT_TRUE(lines.contains(QStringLiteral("rcDst=(1,2,630,470,)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("offsetSZ=(-3,4,)")));

    Profile::forgetAll();
    const QList<PrintPhotoEntry> back = PrintPhotoListFile::read(path);
    ASSERT_EQ(back.size(), 2);
    const PrintPhotoEntry &a = back[0];
    const PrintPhotoEntry &w = photos[0];
    EXPECT_EQ(a.srcfile, w.srcfile);
    EXPECT_EQ(a.productid, w.productid);
    EXPECT_EQ(a.productindex, w.productindex);
    EXPECT_FLOAT_EQ(a.SizeW, w.SizeW);
    EXPECT_FLOAT_EQ(a.SizeH, w.SizeH);
    EXPECT_EQ(a.editpw, w.editpw);
    EXPECT_EQ(a.editph, w.editph);
    EXPECT_FLOAT_EQ(a.rate, w.rate);
    EXPECT_EQ(a.unit, w.unit);
    EXPECT_EQ(a.uploadindex, w.uploadindex);
    EXPECT_EQ(a.number, w.number);
    EXPECT_EQ(a.operate, w.operate);
    EXPECT_EQ(a.rcDst, w.rcDst);
    EXPECT_EQ(a.offsetSZ, w.offsetSZ);
    EXPECT_EQ(a.angle, w.angle);
    EXPECT_EQ(a.datetime, w.datetime);
    EXPECT_EQ(a.AddDateTime, w.AddDateTime);
    EXPECT_EQ(a.PhotoChange, w.PhotoChange);
    EXPECT_EQ(back[1].srcfile, QStringLiteral("/photos/b.jpg"));
    EXPECT_EQ(back[1].uploadindex, -1);

    // Keys missing from a section read as a new print photo's values: one print, cut to size.
    writeRaw(path, QStringLiteral("[main]\npcount=1\n[1]\nsrcfile=c.jpg\n"));
    const QList<PrintPhotoEntry> sparse = PrintPhotoListFile::read(path);
    ASSERT_EQ(sparse.size(), 1);
    // Compared with a newly made entry instead of fixed numbers, so the reader's defaults and the
    // initial values of PrintPhotoEntry have to be changed together.
    const PrintPhotoEntry fresh;
    EXPECT_FLOAT_EQ(sparse[0].rate, fresh.rate);
    EXPECT_EQ(sparse[0].number, fresh.number);
    EXPECT_EQ(sparse[0].operate, fresh.operate);
    EXPECT_EQ(sparse[0].PhotoChange, fresh.PhotoChange);
    EXPECT_EQ(sparse[0].uploadindex, fresh.uploadindex);
}

// Joins the three files: the summary names the product to open, that product's edit file gives the
// pages, and the upload list gives the photos.
TEST_F(EditFilesTest, RestoreOrder)
{
    ProductList basket;
    // The page counts 2, 3 and 5 all differ, so a pageCount of 3 proves that B02 was the product
    // opened. It is the last one with bvalue 1.
    basket.push_back(product("A01", "1", 1, 2));
    basket.push_back(product("B02", "2", 1, 3));
    basket.push_back(product("C03", "3", 0, 5));
    ASSERT_TRUE(OrderInfoFile::save(OrderInfoFile::path(m_orderFolder), basket, 9, QString()));

    PageList pages;
    for (int i = 0; i < 3; ++i)
        pages.append(samplePage());
    // The name must match the open product's pcode and makeid, B02 and 2, or the restore would not
    // find these pages. The other products get no edit file.
    ASSERT_TRUE(ProductEditFile::saveAll(
        ProductEditFile::path(m_orderFolder, QStringLiteral("B02"), QStringLiteral("2")), pages));
    CPhotoRecord r;
    r.srcFile = QStringLiteral("a.jpg");
    ASSERT_TRUE(UploadListFile::saveEntry(UploadListFile::path(m_orderFolder), r, 1, false));

    Profile::forgetAll();
    RestoredOrder o = OrderRestore::restoreOrder(m_datePath, m_run);
    ASSERT_EQ(o.basket.size(), 3u);
    // The number comes from the summary, where 9 was saved, and not from the length of the photo
    // list, which holds one entry.
    EXPECT_EQ(o.photonum, 9);
    EXPECT_EQ(o.openIndex, 1);
    EXPECT_EQ(o.basket[1]->current, 1);
    EXPECT_EQ(o.pageCount, 3);
    ASSERT_EQ(o.pages.pageCount(), 3);
    EXPECT_EQ(o.pages.page(3)->layerCount(), 1);
    ASSERT_EQ(o.photos.size(), 1u);
    EXPECT_EQ(o.photos[0]->srcFile, QStringLiteral("a.jpg"));

    // Nothing left in the order: no product is opened, no pages.
    RestoredOrder none = OrderRestore::restoreOrder(m_datePath, QStringLiteral("nosuchrun"));
    EXPECT_TRUE(none.basket.empty());
    EXPECT_EQ(none.openIndex, -1);
    EXPECT_EQ(none.pages.pageCount(), 0);
}

} // namespace
