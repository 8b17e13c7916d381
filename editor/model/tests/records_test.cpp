// The edit model records: page list operations, completeness, fixed layers, clean-up and the
// template/screen pixel conversion.
#include "coords.h"
#include "layerrecord.h"
#include "pagelist.h"
#include "productrecord.h"

#include <gtest/gtest.h>

namespace {

// Ownership passes to the caller. With the default arguments the result is a user layer
// (reservation 0) without a photo, so a test names only the values its case depends on.
std::unique_ptr<CLayerRecord> makeLayer(int kind, const QString &photo = QString(), int reservation = 0,
                                        int resmodif = 0)
{
    auto l = std::make_unique<CLayerRecord>();
    l->layerclass = kind;
    l->photofile = photo;
    l->reservation = reservation;
    l->resmodif = resmodif;
    return l;
}

// Fixes the values a record holds before anything is loaded into it. The unusual ones matter most:
// -1 instead of 0 for diyfileclass and uploadindex, and rectangles one pixel in size instead of
// empty ones.
TEST(Records, InitialValues)
{
    const CPageRecord page;
    EXPECT_EQ(page.diyfileclass, -1);
    EXPECT_EQ(page.backcolor, 0);
    EXPECT_TRUE(page.editrect.isNull());
    EXPECT_EQ(page.background, nullptr);
    EXPECT_EQ(page.layerCount(), 0);

    const CLayerRecord layer;
    EXPECT_EQ(layer.uploadindex, -1);
    EXPECT_FLOAT_EQ(layer.zoomrate, 1.0f);
    EXPECT_FLOAT_EQ(layer.photorate, 0.0f);
    EXPECT_EQ(layer.posrect, (PixRect{0, 0, 1, 1}));
    EXPECT_EQ(layer.oposrect, (PixRect{0, 0, 1, 1}));

    const CTextRecord text;
    EXPECT_FLOAT_EQ(text.fontsize, 12.0f);
    EXPECT_EQ(text.framecolor, 16777215);

    CProductRecord product;
    product.pcode = QStringLiteral("A01");
    product.makeid = QStringLiteral("3");
    EXPECT_EQ(product.editFileName(), QStringLiteral("A01_3.spf"));
}

// A blank page goes in directly behind the first page, so three calls fill positions 2 to 4 and
// push the old second page to 5 and the old tenth to 13. The first page keeps its place.
TEST(PageList, InsertThreeBlankPagesIntoTenPageProduct)
{
    PageList pages;
    for (int i = 1; i <= 10; ++i) {
        auto p = std::make_unique<CPageRecord>();
        p->tpfile = QStringLiteral("page%1").arg(i);
        p->appendLayer(makeLayer(LAYER_STAMP));
        pages.append(std::move(p));
    }
    for (int n = 0; n < 3; ++n)
        pages.insertBlankPage();

    ASSERT_EQ(pages.pageCount(), 13);
    EXPECT_EQ(pages.page(1)->tpfile, QStringLiteral("page1"));
    for (int i = 2; i <= 4; ++i) {
        EXPECT_TRUE(pages.page(i)->tpfile.isEmpty()) << i;
        EXPECT_EQ(pages.page(i)->layerCount(), 0) << i;
        EXPECT_EQ(pages.page(i)->diyfileclass, -1) << i;
    }
    EXPECT_EQ(pages.page(5)->tpfile, QStringLiteral("page2"));
    EXPECT_EQ(pages.page(13)->tpfile, QStringLiteral("page10"));
    // Page numbers start at 1. Both 0 and one past the end must give a null pointer, so callers
    // can test the result instead of the number.
    EXPECT_EQ(pages.page(14), nullptr);
    EXPECT_EQ(pages.page(0), nullptr);
}

// With no first page to go behind, the new page simply becomes the only one. Releasing must work
// on an empty list as well as on a filled one, and must leave the list empty.
TEST(PageList, InsertBlankPageIntoEmptyProductAndReleaseAll)
{
    PageList pages;
    pages.releaseAll(); // nothing to release
    EXPECT_EQ(pages.pageCount(), 0);
    pages.insertBlankPage();
    EXPECT_EQ(pages.pageCount(), 1);
    pages.insertBlankPage();
    EXPECT_EQ(pages.pageCount(), 2);
    pages.releaseAll();
    EXPECT_EQ(pages.pageCount(), 0);
    EXPECT_TRUE(pages.isEmpty());
}

// A product is complete when no photo, mask photo or art frame layer on its pages lacks a photo. A
// list without pages, or a page without layers, has nothing to fill and passes.
TEST(PageList, Completeness)
{
    struct Case
    {
        const char *name;
        QList<QList<std::pair<int, bool>>> pages; // per page: (kind, has photo)
        bool complete;
    };
    const QList<Case> cases = {
        {"no pages", {}, true},
        {"stamps only need no photo", {{{LAYER_STAMP, false}, {LAYER_BLACKSTAMP, false}}}, true},
        {"framed photo without photo on a later page", {{{LAYER_STAMP, false}}, {}, {{LAYER_PHOTO, false}}}, false},
        {"mask photo without photo", {{{LAYER_MASKPHOTO, false}}}, false},
        {"art frame without photo", {{{LAYER_ARTFRAME, false}}}, false},
        {"every photo layer filled", {{{LAYER_PHOTO, true}, {LAYER_ARTFRAME, true}}, {{LAYER_MASKPHOTO, true}}}, true},
    };
    for (const Case &c : cases) {
        PageList pages;
        for (const auto &layers : c.pages) {
            auto p = std::make_unique<CPageRecord>();
            // Only whether photofile is empty matters here, so the name "a.jpg" needs no real file
            // behind it.
            for (auto [kind, photo] : layers)
                p->appendLayer(makeLayer(kind, photo ? QStringLiteral("a.jpg") : QString()));
            pages.append(std::move(p));
        }
        EXPECT_EQ(pages.isComplete(), c.complete) << c.name;
    }

    // The background record is not tested.
    PageList pages;
    auto p = std::make_unique<CPageRecord>();
    // This background has no photofile either, so the expected true holds only while the check
    // leaves backgrounds out.
    p->background = makeLayer(LAYER_BGPHOTO);
    pages.append(std::move(p));
    EXPECT_TRUE(pages.isComplete());
}

// With reservation 0 a layer may be copied and deleted whatever resmodif says. With reservation 1,
// resmodif decides: 0 forbids both, 1 allows both, and the other values tried (2 and -1) allow
// copying only.
TEST(LayerRecord, FixedLayerRules)
{
    struct Case
    {
        int reservation, resmodif;
        bool copy, del;
    };
    const QList<Case> cases = {
        {1, 0, false, false}, {1, 1, true, true}, {1, 2, true, false},
        {0, 0, true, true},   {0, 2, true, true}, {1, -1, true, false},
    };
    for (const Case &c : cases) {
        CLayerRecord l;
        l.reservation = c.reservation;
        l.resmodif = c.resmodif;
        EXPECT_EQ(l.canCopy(), c.copy) << c.reservation << "/" << c.resmodif;
        EXPECT_EQ(l.canDelete(), c.del) << c.reservation << "/" << c.resmodif;
        // A layer that may not be deleted also keeps its rectangle, so the expected value is
        // derived from the delete column and needs no column of its own.
        EXPECT_EQ(l.keepsRect(), !c.del) << c.reservation << "/" << c.resmodif;
    }
}

// Only user layers of the two photo kinds with an empty photofile go; a template layer, a stamp,
// an art frame or a filled layer stays.
TEST(PageRecord, CleanUpRemovesEmptyUserPhotoLayersFromTheBack)
{
    CPageRecord page;
    page.appendLayer(makeLayer(LAYER_PHOTO));                              // 0: user, empty -> removed
    page.appendLayer(makeLayer(LAYER_PHOTO, QString(), 1));                // 1: template, kept
    page.appendLayer(makeLayer(LAYER_STAMP));                              // 2: stamp, kept
    page.appendLayer(makeLayer(LAYER_MASKPHOTO));                          // 3: user, empty -> removed
    page.appendLayer(makeLayer(LAYER_MASKPHOTO, QStringLiteral("p.jpg"))); // 4: has photo, kept
    page.appendLayer(makeLayer(LAYER_ARTFRAME));                           // 5: art frame, kept
    // The address is taken before the clean-up, so the later comparison shows that the same object
    // moved from index 1 to 0 and was not replaced by a copy.
    CLayerRecord *kept = page.layer(1);

    // The indexes come back in order of removal, from the back. Taking out 3 first leaves index 0
    // valid, so a caller can repeat the removals in this order on a parallel list without
    // correcting them.
    EXPECT_EQ(page.cleanUp(), (QList<int>{3, 0}));
    ASSERT_EQ(page.layerCount(), 4);
    EXPECT_EQ(page.layer(0), kept);
    EXPECT_EQ(page.layer(1)->layerclass, LAYER_STAMP);
    EXPECT_EQ(page.layer(2)->photofile, QStringLiteral("p.jpg"));
    EXPECT_EQ(page.layer(3)->layerclass, LAYER_ARTFRAME);
    // A second pass finds nothing left to remove, so repeating the clean-up changes nothing.
    EXPECT_TRUE(page.cleanUp().isEmpty());
}

// Index 0 is the front. The raw pointers stay usable through all the moves because the records
// stay on the heap and only their owning pointers change place.
TEST(PageRecord, ListsKeepFrontFirstOrder)
{
    CPageRecord page;
    CLayerRecord *a = page.appendLayer(makeLayer(LAYER_PHOTO));
    CLayerRecord *b = page.appendLayer(makeLayer(LAYER_STAMP));
    CLayerRecord *c = page.appendLayer(makeLayer(LAYER_ARTFRAME));
    // Moving index 2 to the front shifts the others back by one and keeps their order: a, b, c
    // becomes c, a, b.
    page.moveLayerToFront(2);
    EXPECT_EQ(page.layer(0), c);
    EXPECT_EQ(page.layer(1), a);
    EXPECT_EQ(page.layer(2), b);
    EXPECT_EQ(page.indexOf(b), 2);
    // Ownership leaves the page here, so `a` stays alive through `taken` although the page no
    // longer finds it.
    auto taken = page.takeLayer(1);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(page.indexOf(a), -1);
    // An index past the end yields null and leaves the list as it was.
    EXPECT_EQ(page.takeLayer(7), nullptr);
    page.insertLayer(-5, std::move(taken)); // clamped to the front
    EXPECT_EQ(page.layer(0), a);
}

TEST(Coords, RoundingBothWays)
{
    struct Case
    {
        int value;
        double scale;
        int view, record;
    };
    // view = trunc(value * scale + 0.5); record = trunc(value / scale + 0.5)
    const QList<Case> cases = {
        {7, 0.5, 4, 14},    // 3.5 + 0.5 = 4; 14 + 0.5 -> 14
        {5, 3.0, 15, 2},    // 5 / 3 + 0.5 = 2.17 -> 2
        {1, 0.5, 1, 2},     // 0.5 + 0.5 = 1.0
        {3, 0.25, 1, 12},   // 0.75 + 0.5 = 1.25 -> 1
        {10, 0.7, 7, 14},   // 7.5 -> 7; 14.29 + 0.5 -> 14
        {-7, 0.5, -3, -13}, // truncation toward zero: -3.5 + 0.5 = -3; -14 + 0.5 = -13.5 -> -13
        {0, 2.0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(coords::toView(c.value, c.scale), c.view) << c.value << " x " << c.scale;
        EXPECT_EQ(coords::toRecord(c.value, c.scale), c.record) << c.value << " / " << c.scale;
    }
    // A page that was never laid out has no scale: no division by zero, no overflow.
    EXPECT_EQ(coords::toRecord(10, 0.0), 0);
    EXPECT_EQ(coords::toRecord(10, -1.0), 0);
    // 8,000,000,000 does not fit into an int, so the result stops at the largest one. The division
    // below reaches the same limit.
    EXPECT_EQ(coords::toView(2000000000, 4.0), std::numeric_limits<int>::max());
    EXPECT_EQ(coords::toRecord(2000000000, 1e-6), std::numeric_limits<int>::max());

    // The scales differ per axis to expose a mix-up of x and y. Edges are converted one by one,
    // and a round trip need not be exact: bottom 21 becomes 21 / 2 + 0.5 = 11, which returns as
    // 22.
    const DisplayScale s{0.5, 2.0};
    EXPECT_EQ(coords::toRecord(PixRect{10, 10, 21, 21}, s), (PixRect{20, 5, 42, 11}));
    EXPECT_EQ(coords::toView(PixRect{20, 5, 42, 11}, s), (PixRect{10, 10, 21, 22}));
    EXPECT_EQ(coords::toRecord(QPoint(7, 7), s), QPoint(14, 4));
}

// Angles, zoom and names are copied unchanged; only the shift and the box are divided by the
// scales. The shift (7, 5) becomes 7 / 0.5 = 14 and 5 / 3 + 0.5 = 2.17, cut to 2.
TEST(LayerRecord, CopyBackConvertsAndKeepsFixedRect)
{
    LayerViewValues v;
    v.angle = 30;
    v.photoangle = 90;
    v.zoomrate = 1.5;
    v.bkfile = QStringLiteral("bk.jpg");
    v.purlid = QStringLiteral("7");
    v.purlpathname = QStringLiteral("frames/");
    v.maskfile = QStringLiteral("m.png");
    v.shift = QPoint(7, 5);
    v.box = PixRect{10, 30, 110, 60};

    CLayerRecord user;
    user.copyBack(v, DisplayScale{0.5, 3.0});
    EXPECT_EQ(user.anglenum, 30);
    EXPECT_EQ(user.photoangle, 90);
    EXPECT_FLOAT_EQ(user.zoomrate, 1.5f);
    EXPECT_EQ(user.bkfile, QStringLiteral("bk.jpg"));
    EXPECT_EQ(user.purlid, QStringLiteral("7"));
    EXPECT_EQ(user.purlpathname, QStringLiteral("frames/"));
    EXPECT_EQ(user.maskfile, QStringLiteral("m.png"));
    EXPECT_EQ(user.offsetx, 14);
    EXPECT_EQ(user.offsety, 2);
    EXPECT_EQ(user.oposrect, (PixRect{20, 10, 220, 20}));

    // Reservation 1 with resmodif 2 makes a layer that keeps its rectangle, so the box in `v` must
    // not reach oposrect.
    CLayerRecord fixed;
    fixed.reservation = 1;
    fixed.resmodif = 2;
    fixed.oposrect = PixRect{1, 2, 3, 4};
    fixed.copyBack(v, DisplayScale{0.5, 3.0});
    EXPECT_EQ(fixed.oposrect, (PixRect{1, 2, 3, 4}));
    EXPECT_EQ(fixed.offsetx, 14); // the photo inside still moves
}

// The right and bottom of a PixRect lie one past the last pixel, while QRect::right() is left +
// width - 1. Converting through right() would lose a pixel: here it returns 309, not 310.
TEST(Coords, PixRectAndQRect)
{
    const PixRect r{10, 20, 310, 220};
    EXPECT_EQ(r.width(), 300);
    EXPECT_EQ(r.height(), 200);
    EXPECT_EQ(r.toQRect(), QRect(10, 20, 300, 200));
    EXPECT_EQ(PixRect::fromQRect(QRect(10, 20, 300, 200)), r);
}

} // namespace
