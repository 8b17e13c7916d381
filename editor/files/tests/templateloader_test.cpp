// Reading a template's "frameini.ini" into page records.
#include "editformat.h"
#include "gbk.h"
#include "profile.h"
#include "templateloader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test its own template folder T100. A test writes the page definitions with
// writeIni(), then reads them back with load() or by calling the loader directly; both use the
// paths that SetUp() took from the loader itself.
class TemplateLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The loader expects the data directory with its closing slash but returns the template
        // folder without one, which is why expected file names in these tests begin with "/". The
        // folder must be made here, since QFile does not create missing folders.
        m_folder = TemplateLoader::templateFolder(m_dir.path() + u'/', QStringLiteral("T100"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_ini = TemplateLoader::frameIniPath(m_folder);
    }

    // Replaces the file as a whole, in GBK. Forgetting the path comes last: a test that writes
    // twice would otherwise be able to read the earlier text from the cache. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    void writeIni(const QString &text)
    {
        QFile f(m_ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbk::encode(text));
        f.close();
        Profile::forget(m_ini);
    }

    // The page count is the caller's and is not taken from [main], so a test may ask for more
    // pages than the file describes. The loader's own result is dropped here; tests that need it
    // call loadPages() themselves.
    PageList load(int pageCount)
    {
        PageList pages;
        TemplateLoader::loadPages(m_folder, m_ini, pageCount, pages);
        return pages;
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_ini;
};

TEST_F(TemplateLoaderTest, FolderAndMainSection)
{
    EXPECT_EQ(m_folder, m_dir.path() + QStringLiteral("/templet/T100"));
    EXPECT_EQ(m_ini, m_folder + QStringLiteral("/frameini.ini"));
    // The template id comes from a product link: it may not leave "templet/".
    EXPECT_TRUE(TemplateLoader::templateFolder(QStringLiteral("/d/"), QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(TemplateLoader::templateFolder(QStringLiteral("/d/"), QStringLiteral("/etc")).isEmpty());
    EXPECT_TRUE(TemplateLoader::templateFolder(QStringLiteral("/d/"), QString()).isEmpty());
    // A backslash counts as a separator and a nested id is accepted here, whereas TemplatePackage
    // refuses the same "a\b".
    EXPECT_EQ(TemplateLoader::templateFolder(QStringLiteral("/d/"), QStringLiteral("a\\b")),
              QStringLiteral("/d/templet/a/b"));
    // A refused id travels on as an empty folder and an empty file path. Loading from these must
    // add no pages even though three are asked for, instead of looking in the working folder.
    EXPECT_TRUE(TemplateLoader::frameIniPath(QString()).isEmpty());
    PageList none;
    TemplateLoader::loadPages(QString(), TemplateLoader::frameIniPath(QString()), 3, none);
    EXPECT_EQ(none.pageCount(), 0);

    // Missing file: the defaults.
    TemplateMain m = TemplateLoader::readMain(m_ini);
    // A page count of 0 is how a missing file shows itself to the caller; the page style, by
    // contrast, starts at 1.
    EXPECT_EQ(m.pagecount, 0);
    EXPECT_EQ(m.pagestyle, 1);
    EXPECT_EQ(m.ptstyle, 0);

    writeIni(QStringLiteral("[main]\npagecount=24\npagestyle=2\nptstyle=1\npageturn=3\nnumlimit=4\nprintcolor=5\n"));
    m = TemplateLoader::readMain(m_ini);
    EXPECT_EQ(m.pagecount, 24);
    EXPECT_EQ(m.pagestyle, 2);
    EXPECT_EQ(m.ptstyle, 1);
    EXPECT_EQ(m.pageturn, 3);
    EXPECT_EQ(m.numlimit, 4);
    EXPECT_EQ(m.printcolor, 5);
}

TEST_F(TemplateLoaderTest, PageNineAndTenNaming)
{
    // Section and picture names pad the page number to two digits, so page 9 uses "09f" and
    // "09.jpg" while page 10 uses "10f". The layer number after the underscore is not padded and
    // starts at 1.
    writeIni(QStringLiteral("[09f]\nframecount=1\nnoedit=1\neleft=1\netop=2\neright=3\nebottom=4\n"
                            "[09f_1]\nx=5\n[10f]\nframecount=2\n[10f_2]\nlayclass=2\n"));
    PageList pages = load(10);
    ASSERT_EQ(pages.pageCount(), 10);
    const CPageRecord *p9 = pages.page(9);
    const CPageRecord *p10 = pages.page(10);
    EXPECT_EQ(p9->tpfile, m_folder + QStringLiteral("/09.jpg"));
    EXPECT_EQ(p10->tpfile, m_folder + QStringLiteral("/10.jpg"));
    EXPECT_EQ(pages.page(1)->tpfile, m_folder + QStringLiteral("/01.jpg"));
    EXPECT_EQ(p9->noedit, 1);
    // The four edit keys are edges taken as they are, left, top, right and bottom, not a position
    // with a size.
    EXPECT_EQ(p9->editrect, (PixRect{1, 2, 3, 4}));
    ASSERT_EQ(p9->layerCount(), 1);
    EXPECT_EQ(p9->layer(0)->oposrect.left, 5);
    ASSERT_EQ(p10->layerCount(), 2);
    EXPECT_EQ(p10->layer(0)->layerclass, 0); // section 10f_1 is missing: defaults
    EXPECT_EQ(p10->layer(1)->layerclass, LAYER_STAMP);
    // Sections count from 1 but layer ids from 0: section "10f_2" becomes layer(1) with id 1.
    EXPECT_EQ(p10->layer(1)->layid, 1);
    // Pages without a section: no layers, no texts, initial values.
    EXPECT_EQ(pages.page(3)->layerCount(), 0);
    // Asking for ten pages gives ten records, with or without sections, so page numbers stay in
    // step with the picture names.
    EXPECT_EQ(pages.page(3)->diyfileclass, -1);
}

TEST_F(TemplateLoaderTest, LayerRectanglesAndKeys)
{
    struct Case
    {
        QString keys;
        PixRect rect;
    };
    // A width above 0 selects position plus size for both axes: 10 + 300 = 310 and 20 + 200 = 220,
    // with right and bottom ignored. Otherwise both far edges are read as given, and a height
    // alone changes nothing: height=999 still ends at bottom 60. A missing edge is 0. Numbers are
    // read up to the first character that does not fit, so "12abc" and "3px" give 12 + 3 = 15, and
    // the absent height leaves bottom at -7 + 0.
    const QList<Case> cases = {
        {QStringLiteral("x=10\ny=20\nwidth=300\nheight=200\n"), {10, 20, 310, 220}},
        {QStringLiteral("x=10\ny=20\nwidth=300\nheight=200\nright=50\nbottom=60\n"), {10, 20, 310, 220}},
        {QStringLiteral("x=10\ny=20\nright=50\nbottom=60\nheight=999\n"), {10, 20, 50, 60}},
        {QStringLiteral("x=10\ny=20\nwidth=0\nheight=5\nright=50\nbottom=60\n"), {10, 20, 50, 60}},
        {QStringLiteral("x=10\ny=20\nwidth=-4\nright=50\n"), {10, 20, 50, 0}},
        {QStringLiteral("x=10\ny=20\n"), {10, 20, 0, 0}},
        {QStringLiteral("x=40\ny=30\nright=5\nbottom=6\n"), {40, 30, 5, 6}}, // used as read
        {QStringLiteral("x=12abc\ny=-7\nwidth=3px\n"), {12, -7, 15, -7}},
    };
    QString ini = QStringLiteral("[01f]\nframecount=%1\n").arg(cases.size());
    for (int j = 0; j < cases.size(); ++j)
        ini += QStringLiteral("[01f_%1]\n").arg(j + 1) + cases[j].keys;
    // These keys follow the last section header written by the loop, so they belong to the last
    // layer only; the first layer then shows the defaults.
    ini += QStringLiteral("anglenum=15\nlayclass=6\nresmodif=1\nmaskfile=sub\\frame 1.png\n");
    writeIni(ini);

    PageList pages = load(1);
    const CPageRecord *p = pages.page(1);
    ASSERT_EQ(p->layerCount(), cases.size());
    for (int j = 0; j < cases.size(); ++j) {
        const CLayerRecord *l = p->layer(j);
        EXPECT_EQ(l->oposrect, cases[j].rect) << cases[j].keys.toStdString();
        // Both rectangles start out equal after loading, so a check of one alone would miss a
        // loader that fills only the other.
        EXPECT_EQ(l->posrect, cases[j].rect);
        EXPECT_EQ(l->reservation, 1);
        EXPECT_EQ(l->layid, j);
    }
    const CLayerRecord *first = p->layer(0);
    EXPECT_EQ(first->layerclass, 0);
    EXPECT_EQ(first->resmodif, 0);
    EXPECT_EQ(first->anglenum, 0);
    // A layer without a mask does not get an empty path but the file name "0" in the template
    // folder. The same value answers a refused mask name.
    EXPECT_EQ(first->maskfile, m_folder + QStringLiteral("/0"));
    EXPECT_EQ(first->uploadindex, -1);
    const CLayerRecord *last = p->layer(cases.size() - 1);
    EXPECT_EQ(last->anglenum, 15);
    EXPECT_EQ(last->layerclass, LAYER_ARTFRAME);
    EXPECT_EQ(last->resmodif, 1);
    EXPECT_EQ(last->maskfile, m_folder + QStringLiteral("/sub/frame 1.png"));
}

TEST_F(TemplateLoaderTest, MaskNamesStayInsideTheTemplateFolder)
{
    // These names climb out with either kind of slash, start at a root or a drive, or are empty.
    // "a/../../b.png" enters one folder and leaves two, so looking at the start of the name is not
    // enough.
    const QStringList bad = {QStringLiteral("..\\..\\secret.png"), QStringLiteral("/etc/passwd"),
                             QStringLiteral("C:\\x.png"), QStringLiteral("a/../../b.png"), QStringLiteral("")};
    QString ini = QStringLiteral("[01f]\nframecount=%1\n").arg(bad.size());
    for (int j = 0; j < bad.size(); ++j)
        ini += QStringLiteral("[01f_%1]\nmaskfile=%2\n").arg(j + 1).arg(bad[j]);
    writeIni(ini);
    PageList pages = load(1);
    // A refused mask costs the layer nothing but its mask: the layer count stays as stated.
    ASSERT_EQ(pages.page(1)->layerCount(), bad.size());
    for (int j = 0; j < bad.size(); ++j)
        EXPECT_EQ(pages.page(1)->layer(j)->maskfile, m_folder + QStringLiteral("/0")) << bad[j].toStdString();
}

TEST_F(TemplateLoaderTest, TextItems)
{
    // Line breaks are stored as "[r][n]" because a value ends with its line. The point in offsetpt
    // carries a trailing comma, which must be accepted.
    writeIni(QStringLiteral("[01f]\ntextcount=4\n"
                            "[01f_1t]\ntextstr=Hello[r][n]World\ntextalign=2\nfontunderline=1\nfontitalic=1\n"
                            "textcolor=255\nfontsize=18.5\nlinespace=2.25\nfontname=宋体\nfontweight=700\n"
                            "offsetpt=(120,45,)\nangle=-30\nspecific=1\nlinewidth=1.5\nframecolor=65280\n"
                            "[01f_2t]\ntextstr=[space] A\n"
                            "[01f_3t]\ntextstr=  trimmed  \n"));
    PageList pages = load(1);
    const CPageRecord *p = pages.page(1);
    ASSERT_EQ(p->textCount(), 4);
    const CTextRecord *t = p->text(0);
    EXPECT_EQ(t->textstr, QStringLiteral("Hello\r\nWorld"));
    EXPECT_EQ(t->textalign, 2);
    EXPECT_EQ(t->fontunderline, 1);
    EXPECT_EQ(t->fontitalic, 1);
    EXPECT_EQ(t->textcolor, 255);
    EXPECT_FLOAT_EQ(t->fontsize, 18.5f);
    EXPECT_FLOAT_EQ(t->linespace, 2.25f);
    EXPECT_EQ(t->fontname, QStringLiteral("宋体"));
    EXPECT_EQ(t->fontweight, 700);
    EXPECT_EQ(t->offsetpt, QPoint(120, 45));
    EXPECT_EQ(t->angle, -30);
    EXPECT_EQ(t->specific, 1);
    EXPECT_FLOAT_EQ(t->linewidth, 1.5f);
    EXPECT_EQ(t->framecolor, 65280);

    // Blanks around a value are trimmed, as the third item shows. The "[space]" mark protects the
    // blank behind it and adds none itself: "[space] A" gives one blank and "A".
    EXPECT_EQ(p->text(1)->textstr, QStringLiteral(" A"));
    EXPECT_EQ(p->text(2)->textstr, QStringLiteral("trimmed"));
    // Section 01f_4t is missing: the template defaults.
    const CTextRecord *d = p->text(3);
    EXPECT_TRUE(d->textstr.isEmpty());
    // A text with no section gets size 12 and frame colour 16777215 rather than zeros, while the
    // other values checked here stay empty or 0.
    EXPECT_FLOAT_EQ(d->fontsize, 12.0f);
    EXPECT_FLOAT_EQ(d->linespace, 0.0f);
    EXPECT_EQ(d->framecolor, 16777215);
    EXPECT_EQ(d->offsetpt, QPoint(0, 0));
    EXPECT_EQ(d->fontweight, 0);
    EXPECT_TRUE(d->fontname.isEmpty());
}

TEST_F(TemplateLoaderTest, StringsAreCutAt259Bytes)
{
    // 200 two-byte characters: 400 GBK bytes; 129 characters (258 bytes) survive, never half of one.
    const QString longText(200, QChar(0x4E2D));
    writeIni(QStringLiteral("[01f]\ntextcount=1\n[01f_1t]\ntextstr=") + longText + u'\n');
    PageList pages = load(1);
    const QString got = pages.page(1)->text(0)->textstr;
    // The limit counts bytes in the file's encoding, so the check measures the GBK length; the
    // string itself has only 129 characters.
    EXPECT_EQ(gbk::byteLength(got), 258);
    EXPECT_EQ(got, QString(129, QChar(0x4E2D)));
}

TEST_F(TemplateLoaderTest, CountsOfZeroOrLessLoadNothing)
{
    // The layer and text sections do exist here, so it is the negative counts that keep them from
    // being read, not a lack of data.
    writeIni(
        QStringLiteral("[main]\npagecount=0\n[01f]\nframecount=-3\ntextcount=-1\n[01f_1]\nx=1\n[01f_1t]\ntextstr=a\n"));
    EXPECT_EQ(load(0).pageCount(), 0);
    EXPECT_EQ(load(-5).pageCount(), 0);
    PageList one = load(1);
    ASSERT_EQ(one.pageCount(), 1);
    EXPECT_EQ(one.page(1)->layerCount(), 0);
    EXPECT_EQ(one.page(1)->textCount(), 0);
}

TEST_F(TemplateLoaderTest, AbsurdCountsAreBounded)
{
    // Counts within the cap may name missing sections (they read as defaults); a count beyond it is
    // damage, read no further than the last section the file holds.
    QString ini = QStringLiteral("[01f]\nframecount=2000000000\ntextcount=999999999\n");
    // The layers are numbered without a gap up to 100, while the only text section is number 3.
    // Texts 1 and 2 therefore have to be filled with defaults for the count to come out as 3.
    for (int j = 1; j <= 100; ++j)
        ini += QStringLiteral("[01f_%1]\nx=%1\n").arg(j);
    ini += QStringLiteral("[01f_3t]\ntextstr=x\n");
    writeIni(ini);

    PageList pages = load(2000000000);
    // The page count is cut to the cap and loading goes on; unlike a template beyond the size
    // limits, it is not refused.
    EXPECT_EQ(pages.pageCount(), editformat::kMaxPages);
    EXPECT_EQ(pages.page(1)->layerCount(), 100);
    EXPECT_EQ(pages.page(1)->layer(99)->oposrect.left, 100);
    EXPECT_EQ(pages.page(1)->textCount(), 3);
    EXPECT_EQ(pages.page(1)->text(2)->textstr, QStringLiteral("x"));
}

TEST_F(TemplateLoaderTest, AProductOfMoreItemsThanTheCapIsRefusedWhole)
{
    // Each page states the most layers a page may have, none of them with a section: together they
    // reach the product's cap exactly, or pass it by one text.
    const int pages = editformat::kMaxProductRecords / editformat::kMaxItems;
    for (const int extraText : {0, 1}) {
        SCOPED_TRACE(extraText);
        QString ini = QStringLiteral("[01f]\ntextcount=%1\nframecount=%2\n").arg(extraText).arg(editformat::kMaxItems);
        for (int i = 2; i <= pages; ++i)
            ini += QStringLiteral("[%1f]\nframecount=%2\n").arg(i, 2, 10, QLatin1Char('0')).arg(editformat::kMaxItems);
        writeIni(ini);
        PageList loaded;
        EXPECT_EQ(TemplateLoader::loadPages(m_folder, m_ini, pages, loaded), !extraText);
        EXPECT_EQ(loaded.pageCount(), extraText ? 0 : pages);
    }
}

TEST_F(TemplateLoaderTest, AGapAmongTheItemsEndsNothing)
{
    // 75 layers stated, sections 71-74 missing: layer 75 is still read, the gap gives defaults.
    QString ini = QStringLiteral("[01f]\nframecount=75\n");
    for (int j = 1; j <= 75; ++j)
        if (j < 71 || j > 74)
            ini += QStringLiteral("[01f_%1]\nx=%1\n").arg(j);
    writeIni(ini);
    PageList pages = load(1);
    ASSERT_EQ(pages.page(1)->layerCount(), 75);
    EXPECT_EQ(pages.page(1)->layer(74)->oposrect.left, 75);
    // Index 71 is section "01f_72", one of the missing ones, so its left edge is the default 0.
    EXPECT_EQ(pages.page(1)->layer(71)->oposrect.left, 0);
}

} // namespace

namespace {

using L = TemplateLimits;

// One row of the limit table: the sections to test, an optional page picture, and whether the
// template as a whole should load.
struct LimitCase
{
    const char *name;
    QString sections; // put before a two-page file whose page 1 has one layer and one text
    QSize picture;    // size of 01.jpg; none when invalid
    bool loads;
};

// Writes a limit with one decimal and without an exponent, so that a step of 0.5 past the limit
// survives in the file.
QString n(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

TEST_F(TemplateLoaderTest, TemplatesBeyondTheLimitsAreRefusedWhole)
{
    const int side = L::kMaxLayerSide, edge = L::kMaxCoordinate;
    // Most limits are tried at their value and one step beyond. From y=-100, a bottom of side -
    // 100 is exactly side pixels high and side - 99 is one too many. The overflow case adds 1000
    // to 2147483000, which is 353 above the largest int, so the sum must not wrap to a negative
    // edge. With a 200 x 100 picture, a layer may span -200 to 400 across and -100 to 200 down; a
    // right edge of 401 is refused.
    const QList<LimitCase> cases = {
        {"a layer as wide as the limit", QStringLiteral("[01f_1]\nx=0\nwidth=%1\nheight=10\n").arg(side), {}, true},
        {"a layer one pixel wider", QStringLiteral("[01f_1]\nx=0\nwidth=%1\nheight=10\n").arg(side + 1), {}, false},
        {"a layer as tall as the limit by its edges",
         QStringLiteral("[01f_1]\ny=-100\nright=5\nbottom=%1\n").arg(side - 100),
         {},
         true},
        {"a layer taller by its edges",
         QStringLiteral("[01f_1]\ny=-100\nright=5\nbottom=%1\n").arg(side - 99),
         {},
         false},
        {"edges at the coordinate limit",
         QStringLiteral("[01f_1]\nx=%1\ny=%2\nright=%3\nbottom=%2\n").arg(-edge).arg(edge).arg(10 - edge),
         {},
         true},
        {"an edge beyond it", QStringLiteral("[01f_1]\nx=%1\nright=%2\n").arg(-edge - 1).arg(-edge), {}, false},
        {"x + width past the int range", QStringLiteral("[01f_1]\nx=2147483000\nwidth=1000\nheight=5\n"), {}, false},
        {"right before left, as read", QStringLiteral("[01f_1]\nx=300\ny=300\nright=10\nbottom=-20\n"), {}, true},
        {"text size at the limit",
         QStringLiteral("[01f_1t]\nfontsize=%1\nlinespace=%2\n").arg(n(L::kMaxTextSize)).arg(n(-L::kMaxTextSize)),
         {},
         true},
        {"text size beyond", QStringLiteral("[01f_1t]\nfontsize=%1\n").arg(n(L::kMaxTextSize + 0.5)), {}, false},
        {"line spacing beyond", QStringLiteral("[01f_1t]\nlinespace=%1\n").arg(n(-L::kMaxTextSize - 1)), {}, false},
        {"outline at the limit",
         QStringLiteral("[01f_1t]\nspecific=1\nlinewidth=%1\n").arg(n(L::kMaxOutlineWidth)),
         {},
         true},
        {"outline beyond",
         QStringLiteral("[01f_1t]\nspecific=1\nlinewidth=%1\n").arg(n(L::kMaxOutlineWidth + 1)),
         {},
         false},
        {"text size that is no finite number", QStringLiteral("[01f_1t]\nfontsize=1e39\n"), {}, false},
        {"text placed beyond the coordinate limit",
         QStringLiteral("[01f_1t]\noffsetpt=(%1,0,)\n").arg(edge + 1),
         {},
         false},
        {"edit rectangle beyond it", QStringLiteral("[01f]\neright=%1\n").arg(edge + 1), {}, false},
        {"page 2 beyond, page 1 fine",
         QStringLiteral("[02f]\nframecount=1\n[02f_1]\nwidth=%1\n").arg(side + 1),
         {},
         false},
        // with a page picture: its declared size, and layers and texts in proportion to it
        {"page picture as wide as the limit", QString(), QSize(L::kMaxPageSide, 100), true},
        {"page picture one pixel wider", QString(), QSize(L::kMaxPageSide + 1, 100), false},
        {"layer within the picture grown by its size on every side",
         QStringLiteral("[01f_1]\nx=-200\ny=-100\nright=400\nbottom=200\n"), QSize(200, 100), true},
        {"layer past it", QStringLiteral("[01f_1]\nx=-200\ny=-100\nright=401\nbottom=200\n"), QSize(200, 100), false},
        {"text as large as the picture is high", QStringLiteral("[01f_1t]\nfontsize=100\n"), QSize(200, 100), true},
        {"text larger", QStringLiteral("[01f_1t]\nfontsize=100.5\n"), QSize(200, 100), false},
        {"text placed past the picture", QStringLiteral("[01f_1t]\noffsetpt=(0,201,)\n"), QSize(200, 100), false},
        {"layers of 300 pixels on a 1 x 1 picture",
         QStringLiteral("[01f_1]\nwidth=300\nheight=300\n[01f_1t]\nfontsize=1\n"), QSize(1, 1), false},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A picture left by the previous case would bring in the limits that depend on its size. A
        // case with a default QSize, which is invalid, must run without one.
        QFile::remove(m_folder + "/01.jpg");
        if (c.picture.isValid()) {
            QImage picture(c.picture, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            ASSERT_TRUE(picture.save(m_folder + "/01.jpg"));
        }
        // the first of two sections of the same name wins: the case's own come first
        writeIni(c.sections + QStringLiteral("[main]\npagecount=2\n[01f]\nframecount=1\ntextcount=1\n"
                                             "[01f_1]\nx=10\ny=10\nwidth=50\nheight=50\n[01f_1t]\ntextstr=a\n"));
        PageList pages;
        pages.append(std::make_unique<CPageRecord>()); // what was there before stays
        const bool loaded = TemplateLoader::loadPages(m_folder, m_ini, 2, pages);
        // The list starts with one page. Success appends two, giving 3; a refusal leaves the 1,
        // even when page 1 was fine and only page 2 broke a limit.
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(pages.pageCount(), c.loads ? 3 : 1);
    }
    // an unreadable page picture is drawn as the placeholder: only the fixed limits apply
    writeIni(QStringLiteral("[01f]\nframecount=1\n[01f_1]\nx=-200\nright=5000\n"));
    // Opening with WriteOnly alone truncates, so nothing of the last case's 1 x 1 picture remains.
    // The layer is 5200 pixels wide, far more than that picture would have allowed.
    QFile junk(m_folder + "/01.jpg");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    PageList pages;
    EXPECT_TRUE(TemplateLoader::loadPages(m_folder, m_ini, 1, pages));
    EXPECT_EQ(pages.pageCount(), 1);
}

TEST_F(TemplateLoaderTest, PageDefinitionFileLargerThanTheLimitIsNotRead)
{
    // at the limit it is read; one byte more and neither its main section nor its pages are
    const QByteArray head = gbk::encode(QStringLiteral("[main]\r\npagecount=3\r\n[01f]\r\nframecount=1\r\n"));
    QByteArray text = head;
    // Each filler line is a comment of 80 bytes: 2 in front, 76 dashes and the line end.
    const QByteArray filler = "; " + QByteArray(76, '-') + "\r\n";
    while (text.size() + filler.size() <= L::kMaxIniBytes)
        text += filler;
    // Tops the text up to the exact limit. Semicolons keep the remainder a comment, however short
    // it is, so the size changes and the content does not.
    text += QByteArray(L::kMaxIniBytes - text.size(), ';');
    for (const int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        QFile f(m_ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text + QByteArray(extra, ';'));
        f.close();
        Profile::forget(m_ini);
        EXPECT_EQ(TemplateLoader::readMain(m_ini).pagecount, extra ? 0 : 3);
        PageList pages;
        // With the extra byte the call reports failure and adds nothing. Without it all three
        // requested pages load, although the file has a section for page 1 only.
        EXPECT_EQ(TemplateLoader::loadPages(m_folder, m_ini, 3, pages), !extra);
        EXPECT_EQ(pages.pageCount(), extra ? 0 : 3);
    }
}
