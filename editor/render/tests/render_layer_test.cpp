// Drawing of one layer view on a small canvas: each kind's content, masks, dressing, hint text,
// turns and zoom, and the background copy that lets a moved layer be redrawn alone.
#include "layerview.h"
#include "render_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace renderfix;

namespace {
const QRgb kRed = qRgb(200, 0, 0), kBlue = qRgb(0, 0, 220), kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);
const QRgb kBg = qRgb(100, 100, 100);

// GoogleTest builds a new fixture object for each test, so every test starts with its own empty
// temporary folder, which QTemporaryDir deletes together with the files saved in it. Tests can
// therefore reuse names such as "m/full.bmp" with different pictures.
class LayerViewTest : public ::testing::Test
{
protected:
    QString file(const QString &name, const QImage &img) { return save(m_dir.path(), name, img); }
    // The views are given a raw pointer to this record, so the returned pointer must outlive its
    // view. The tests get this by declaring the record first, since locals are destroyed in
    // reverse order. A photo path goes into both bkfile and photofile; left out, both stay empty
    // and the layer counts as having no photo.
    std::unique_ptr<CLayerRecord> layer(int kind, const QRect &box, const QString &picture = QString(),
                                        const QString &photo = QString())
    {
        auto r = std::make_unique<CLayerRecord>();
        r->layerclass = kind;
        r->oposrect = r->posrect = PixRect::fromQRect(box);
        r->maskfile = picture;
        r->bkfile = r->photofile = photo;
        return r;
    }
    QImage canvas() const { return solid(120, 100, kBg); }
    QTemporaryDir m_dir;
};

// The tolerance of 60 per channel also catches dark, smoothed glyph edges. The page grey (100) and
// the test colours differ from black by more than that, so they are not counted as text.
int hintPixels(const QImage &img)
{
    return count(img, img.rect(), kBlack, 60);
}
} // namespace

TEST_F(LayerViewTest, MaskedPhotoBlendsThroughTheShapeMaskBy256)
{
    // mask value 128 everywhere, photo 200, background 100: (100*127 + 200*128) / 256 = 149
    auto rec = layer(LAYER_MASKPHOTO, QRect(10, 10, 40, 30), file("m/grey.bmp", solid(40, 30, qRgb(128, 128, 128))),
                     file("p/red.png", solid(80, 60, qRgb(200, 200, 200))));
    CLayerView v(rec.get(), {1.0, 1.0});
    QImage c = canvas();
    v.render(c);
    EXPECT_EQ(v.boundingRect(), QRect(10, 10, 40, 30));
    EXPECT_EQ(c.pixel(20, 20), qRgb(149, 149, 149));
    // The box covers columns 10 to 49, so 9 and 50 are the first columns outside it on either
    // side.
    EXPECT_EQ(c.pixel(9, 20), kBg);
    EXPECT_EQ(c.pixel(50, 20), kBg);
    EXPECT_EQ(hintPixels(c), 0);
}

TEST_F(LayerViewTest, ShapeMaskZeroShowsBackgroundAndFullShowsPhoto)
{
    auto rec = layer(LAYER_MASKPHOTO, QRect(0, 0, 40, 20), file("m/half.bmp", halves(40, 20, kWhite, kBlack)),
                     file("p/red.png", solid(40, 20, kRed)));
    CLayerView v(rec.get(), {1.0, 1.0});
    QImage c = canvas();
    v.render(c);
    // The mask is white in columns 0 to 19 and black from 20 on, so x = 5 samples the photo side
    // and x = 35 the page side.
    EXPECT_EQ(c.pixel(5, 10), kRed);
    EXPECT_EQ(c.pixel(35, 10), kBg);

    // a missing picture leaves the shape mask black: only the background shows
    auto missing =
        layer(LAYER_MASKPHOTO, QRect(0, 0, 40, 20), m_dir.path() + "/0", file("p/red.png", solid(40, 20, kRed)));
    CLayerView none(missing.get(), {1.0, 1.0});
    QImage c2 = canvas();
    none.render(c2);
    EXPECT_EQ(count(c2, QRect(0, 0, 40, 20), kBg), 40 * 20);
}

TEST_F(LayerViewTest, DressingUsesCompanionsOnlyForDressedLayers)
{
    const QString pic = file("m/heart.bmp", solid(40, 20, kWhite));
    file("m/heart_p.jpg", solid(40, 20, kBlue));
    file("m/heart_m.bmp", halves(40, 20, kBlack, kWhite)); // left: overlay, right: photo
    const QString photo = file("p/red.png", solid(40, 20, kRed));
    for (int resmodif : {1, 0}) {
        auto rec = layer(LAYER_MASKPHOTO, QRect(0, 0, 40, 20), pic, photo);
        // This flag is 1 in both passes, and the companion files exist in both, so only resmodif
        // decides whether the overlay appears.
        rec->reservation = 1;
        rec->resmodif = resmodif;
        CLayerView v(rec.get(), {1.0, 1.0});
        QImage c = canvas();
        v.render(c);
        SCOPED_TRACE(resmodif);
        // The overlay is a JPEG and comes back slightly changed, hence the tolerance. The photo is
        // a PNG under a full mask, which the blend keeps exactly, so the right half is compared
        // without one.
        EXPECT_LE(channelDistance(c.pixel(5, 10), resmodif == 1 ? kBlue : kRed), 6);
        EXPECT_EQ(c.pixel(35, 10), kRed);
    }
}

TEST_F(LayerViewTest, EmptyPhotoLayerShowsTheHintOnWhite)
{
    auto rec = layer(LAYER_MASKPHOTO, QRect(0, 0, 120, 60), file("m/full.bmp", solid(120, 60, kWhite)));
    CLayerView v(rec.get(), {1.0, 1.0});
    QImage c = canvas();
    v.render(c);
    // The result image has the layer's size and its own origin, so the rows and columns below are
    // counted from the layer's corner and not from the canvas.
    const QImage &r = v.resultImage();
    ASSERT_EQ(r.size(), QSize(120, 60));
    // black glyphs around the middle row (y from BH / 2 - 6), centred, on white content
    const int inBand = hintPixels(r.copy(QRect(0, 24, 120, 18)));
    // With a height of 60 the text starts at row 60 / 2 - 6 = 24. How many pixels the glyphs fill
    // depends on the font, so only a lower bound is checked, and rows 22, 23, 42 and 43 are left
    // unchecked as slack.
    EXPECT_GT(inBand, 20);
    EXPECT_EQ(hintPixels(r.copy(QRect(0, 0, 120, 22))), 0);
    EXPECT_EQ(hintPixels(r.copy(QRect(0, 44, 120, 16))), 0);
    EXPECT_EQ(hintPixels(r.copy(QRect(0, 0, 8, 60))), 0); // centred: nothing at the far left
    EXPECT_EQ(r.pixel(2, 2), kWhite);

    // a narrow layer breaks the hint onto more lines inside its width
    auto narrow = layer(LAYER_MASKPHOTO, QRect(0, 0, 40, 80), file("m/tall.bmp", solid(40, 80, kWhite)));
    CLayerView n(narrow.get(), {1.0, 1.0});
    QImage c3 = solid(120, 100, kBg);
    n.render(c3);
    const QImage &nr = n.resultImage();
    // The first line starts at 80 / 2 - 6 = 34. The next check begins 16 rows lower, so it finds
    // pixels only if the text really wrapped.
    EXPECT_GT(hintPixels(nr.copy(QRect(0, 34, 40, 14))), 5);
    EXPECT_GT(hintPixels(nr.copy(QRect(0, 50, 40, 14))), 5);

    // stamps take no photo and show no hint
    auto stamp = layer(LAYER_STAMP, QRect(0, 0, 120, 60), file("s/w.png", solid(120, 60, kWhite)));
    CLayerView s(stamp.get(), {1.0, 1.0});
    QImage c2 = canvas();
    s.render(c2);
    EXPECT_EQ(hintPixels(c2), 0);
}

TEST_F(LayerViewTest, StampsKeepTheirTransparency)
{
    QImage png(40, 20, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the right half must be cleared before the left
    // half is painted.
    png.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            png.setPixel(x, y, qRgba(0, 0, 220, 255));
    for (int kind : {LAYER_STAMP, LAYER_BLACKSTAMP}) {
        auto rec = layer(kind, QRect(30, 30, 40, 20), file("s/star.png", png));
        CLayerView v(rec.get(), {1.0, 1.0});
        QImage c = canvas();
        v.render(c);
        // The layer starts at x = 30: canvas column 35 is picture column 5, which is opaque, and
        // column 60 is picture column 30, which is transparent.
        EXPECT_EQ(c.pixel(35, 40), kBlue);
        EXPECT_EQ(c.pixel(60, 40), kBg);
    }
}

TEST_F(LayerViewTest, ArtFrameShowsPhotoWhereItsMaskIsWhite)
{
    // frame picture: opaque blue border, transparent centre; mask: white centre
    QImage frame(40, 40, QImage::Format_ARGB32);
    frame.fill(qRgba(0, 0, 220, 255));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            frame.setPixel(x, y, qRgba(0, 0, 0, 0));
    QImage mask = solid(40, 40, kBlack);
    // The unnamed painter is destroyed at the end of this statement, so painting has finished
    // before the mask is saved.
    QPainter(&mask).fillRect(10, 10, 20, 20, Qt::white);
    const QString pic = file("f/rose_p.png", frame);
    file("f/rose_m.bmp", mask);
    const QString photo = file("p/red.png", solid(20, 20, kRed));

    auto rec = layer(LAYER_ARTFRAME, QRect(10, 10, 40, 40), pic, photo);
    rec->reservation = rec->resmodif = 1;
    CLayerView v(rec.get(), {1.0, 1.0});
    QImage c = canvas();
    v.render(c);
    // Less the layer's offset of 10, this is picture pixel (20, 20), inside the hole that spans 10
    // to 29. The next check is picture pixel (2, 2), on the border.
    EXPECT_EQ(c.pixel(30, 30), kRed);
    EXPECT_EQ(c.pixel(12, 12), kBlue);

    // without a photo the centre shows the page with the hint over it
    v.clearPhoto();
    QImage c2 = canvas();
    v.render(c2);
    EXPECT_EQ(c2.pixel(12, 12), kBlue);
    // This is layer pixel (11, 12): inside the hole but above row 40 / 2 - 6 = 14, where the hint
    // begins, so the bare page colour must show.
    EXPECT_EQ(c2.pixel(21, 22), kBg);
}

TEST_F(LayerViewTest, FramedPhotoCombinesFrameRingAndOutline)
{
    const QString lib = m_dir.path() + "/artframe/image/";
    // The library path ends with a slash and the frame id names both the subfolder and the start
    // of the file name, giving ".../image/f1/f1_2.jpg". The tile is 4 wide, so at scale 1 the
    // frame is 4 pixels thick.
    save(lib + "f1", "f1_2.jpg", solid(4, 10, kBlue));
    save(lib + "f1", "f1_2.bmp", solid(4, 10, kWhite));
    const QString photo = file("p/red.png", solid(80, 60, kRed));
    auto rec = layer(LAYER_PHOTO, QRect(10, 10, 60, 40), QString(), photo);
    rec->purlid = "f1";
    rec->purlpathname = lib;
    CLayerView v(rec.get(), {1.0, 1.0});
    QImage c = canvas();
    v.render(c);
    // restored photo: fitted to (W - 2t + 4) x (H - 2t' + 4) = 56 x 36; 60 / float(80 / 56) is just below 42
    EXPECT_EQ(v.fittedSize(), QSize(56, 41));
    EXPECT_LE(channelDistance(c.pixel(11, 30), kBlue), 30); // frame edge, ring blends frame*255/256
    EXPECT_EQ(c.pixel(40, 30), kRed);                       // interior: photo
    EXPECT_EQ(c.pixel(9, 30), kBg);

    // missing tiles: the photo as a plain rectangle
    auto bare = layer(LAYER_PHOTO, QRect(10, 10, 60, 40), QString(), photo);
    bare->purlid = "none";
    bare->purlpathname = lib;
    CLayerView b(bare.get(), {1.0, 1.0});
    QImage c2 = canvas();
    b.render(c2);
    // Every pixel of the box must be exactly the photo's red, so a frame without tiles may leave
    // neither a white rim nor a gap at the edges.
    EXPECT_EQ(count(c2, QRect(10, 10, 60, 40), kRed), 60 * 40);
}

TEST_F(LayerViewTest, FramedPhotoAsNewLayerIsStretchedAndSized)
{
    const QString lib = m_dir.path() + "/artframe/image/";
    save(lib + "f1", "f1_2.jpg", solid(4, 10, kBlue));
    const QString photo = file("p/wide.png", solid(400, 300, kRed));
    auto rec = layer(LAYER_PHOTO, QRect(5, 6, 10, 10));
    rec->purlid = "f1";
    rec->purlpathname = lib;
    CLayerView v(rec.get(), {0.5, 0.5});
    v.loadPictures();
    v.setPhoto(photo, true);
    // The 10 x 10 size of the record is replaced: the width is 300 * 0.5 = 150 and the height 150
    // * 300 / 400 = 112.5, cut to 112. The corner (5, 6) becomes (3, 3).
    EXPECT_EQ(v.box(), QRect(3, 3, 150, 112)); // 300 template pixels at 0.5, photo aspect
    v.preparePhoto();
    const int t = v.borderFrame().thicknessX();
    EXPECT_EQ(t, 2);
    // The tile is 4 wide at scale 0.5, so t is 2, the border terms cancel out and the drawn size
    // is 150 x 112.
    EXPECT_EQ(v.drawnSize(), QSize(150 - 2 * t + 4, 112 - 2 * t + 4));
    // later resizes keep the framed photo's size
    v.setBox(QRect(5, 6, 200, 200));
    v.preparePhoto();
    EXPECT_EQ(v.drawnSize(), QSize(150 - 2 * t + 4, 112 - 2 * t + 4));
}

TEST_F(LayerViewTest, CoverFitAndZoomOfTheShownPhoto)
{
    auto rec = layer(LAYER_MASKPHOTO, QRect(0, 0, 200, 200), file("m/full.bmp", solid(10, 10, kWhite)),
                     file("p/wide.jpg", solid(400, 300, kRed)));
    CLayerView v(rec.get(), {1.0, 1.0});
    v.prepare();
    // The photo must cover the whole box, so the shorter side decides: 300 / 200 = 1.5, and 400 /
    // 1.5 = 266.6 is cut to 266. The extra width hangs over the box.
    EXPECT_EQ(v.fittedSize(), QSize(266, 200));
    EXPECT_EQ(v.drawnSize(), QSize(266, 200));
    v.zoomOut();
    v.zoomOut();
    v.zoomOut();
    // Three calls end at 0.6, not at the 0.4 that three steps of 0.2 would give. The drawn size
    // follows without another prepare().
    EXPECT_NEAR(v.zoom(), 0.6f, 1e-5);
    EXPECT_EQ(v.drawnSize(), QSize(160, 120));
    // setting a photo resets shift, zoom and turn
    v.pan(5, 7);
    v.turnLeft();
    v.setPhoto(rec->bkfile);
    EXPECT_EQ(v.zoom(), 1.0f);
    EXPECT_EQ(v.shift(), QPoint());
    EXPECT_EQ(v.rotationState(), 0);
    EXPECT_EQ(v.photoAngle(), 0);
}

TEST_F(LayerViewTest, TurnsOfWholeLayersAndOfPhotos)
{
    auto stamp = layer(LAYER_STAMP, QRect(0, 0, 40, 20), file("s/a.png", solid(40, 20, kBlue)));
    CLayerView s(stamp.get(), {1.0, 1.0});
    std::vector<int> angles;
    for (int i = 0; i < 4; ++i) {
        s.turnLeft();
        angles.push_back(s.angle());
        EXPECT_EQ(s.photoAngle(), 0);
    }
    // Angles stay above -180 and reach up to 180, so the turn after -90 gives 180 and not -180.
    EXPECT_EQ(angles, (std::vector<int>{-90, 180, 90, 0}));
    s.setAngle(30); // the rotation knob
    s.turnLeft();
    // A quarter turn does not add to the knob's angle: 30 is dropped and the result is -90, not
    // -60.
    EXPECT_EQ(s.angle(), -90);
    // The turn is about the centre of the box, (20, 10), so 40 x 20 becomes 20 x 40 starting at
    // (10, -10). The rectangle is not clipped to the canvas.
    EXPECT_EQ(s.boundingRect(), QRect(10, -10, 20, 40));

    // a masked photo turns its photo; four turns show it as at first
    QImage photo = halves(40, 20, kRed, kBlue);
    auto rec = layer(LAYER_MASKPHOTO, QRect(10, 10, 40, 40), file("m/full.bmp", solid(40, 40, kWhite)),
                     file("p/two.png", photo));
    CLayerView v(rec.get(), {1.0, 1.0});
    QImage c = canvas();
    v.render(c);
    // This is held by value, so the later redraws cannot change it and it can be compared with the
    // final result.
    const QImage first = v.resultImage();
    v.turnLeft();
    EXPECT_EQ(v.angle(), 0);
    EXPECT_EQ(v.photoAngle(), -90);
    v.redraw(c);
    EXPECT_NE(v.resultImage(), first);
    for (int i = 0; i < 3; ++i)
        v.turnLeft();
    EXPECT_EQ(v.photoAngle(), 0);
    v.redraw(c);
    // An exact match shows that turns do not add up losses. The photo is enlarged and cropped to
    // fill the square box, so turning an already cropped result could not bring the original view
    // back.
    EXPECT_EQ(v.resultImage(), first);
}

TEST_F(LayerViewTest, RotatedLayerStaysInItsBoundingRectangle)
{
    auto rec = layer(LAYER_MASKPHOTO, QRect(30, 30, 40, 20), file("m/full.bmp", solid(40, 20, kWhite)),
                     file("p/red.png", solid(40, 20, kRed)));
    rec->anglenum = 90;
    CLayerView v(rec.get(), {1.0, 1.0});
    QImage c = canvas();
    v.render(c);
    EXPECT_EQ(v.boundingRect(), QRect(40, 20, 20, 40));
    // Row 22 lies above the unturned box, which covers rows 30 to 49, so red here proves that the
    // layer was really turned.
    EXPECT_EQ(c.pixel(50, 22), kRed);
    EXPECT_EQ(c.pixel(35, 40), kBg); // was inside the unturned box
    // Equal counts mean that no red lies outside the bounding rectangle. The tolerance of 80
    // includes smoothed edge pixels but not the page, which is 100 away from the red.
    EXPECT_EQ(count(c, QRect(0, 0, 120, 100), kRed, 80), count(c, QRect(40, 20, 20, 40), kRed, 80));
}

TEST_F(LayerViewTest, MovedLayerRedrawsOverItsSavedBackground)
{
    QImage page = canvas();
    QPainter(&page).fillRect(0, 50, 120, 50, QColor(30, 160, 30)); // something to restore
    QImage png(20, 20, QImage::Format_ARGB32);
    png.fill(qRgba(0, 0, 220, 128)); // half transparent: drawing twice would darken it
    auto rec = layer(LAYER_STAMP, QRect(10, 40, 20, 20), file("s/glass.png", png));
    CLayerView v(rec.get(), {1.0, 1.0});
    // The untouched page stays as the reference; painting on this copy detaches it from the
    // original.
    QImage c = page;
    v.render(c);
    const QRgb once = c.pixel(15, 45);
    v.redraw(c);
    EXPECT_EQ(c.pixel(15, 45), once);

    v.setBox(QRect(70, 45, 20, 20));
    v.redraw(c);
    // Columns 0 to 59 contain the old place (10 to 29) but nothing of the new one (from 70), so
    // they must match the page exactly once the saved background is back.
    EXPECT_EQ(c.copy(QRect(0, 0, 60, 100)), page.copy(QRect(0, 0, 60, 100)));
    EXPECT_NE(c.pixel(75, 50), page.pixel(75, 50));

    // a layer half off the canvas draws its visible part only
    v.setBox(QRect(110, 90, 20, 20));
    v.redraw(c);
    // The box would reach to (129, 109) on a 120 x 100 canvas. The compared area includes the
    // previous place at x = 70 to 89, which must be restored as well.
    EXPECT_EQ(c.copy(QRect(0, 0, 105, 100)), page.copy(QRect(0, 0, 105, 100)));
}

TEST_F(LayerViewTest, DegenerateLayersDrawNothing)
{
    // a box of no size at all keeps no copy of the page either: drawing it again must not put
    // anything back
    QImage page = canvas();
    QPainter(&page).fillRect(0, 50, 120, 50, QColor(30, 160, 30));
    for (const QRect &box : {QRect(10, 10, 0, 20), QRect(10, 10, 20, 0), QRect(10, 10, -5, -5), QRect(10, 10, 0, 0)}) {
        // Both an unturned and a turned layer are tried, as a box without area must draw nothing
        // in either case.
        for (int angle : {0, 30}) {
            auto rec = layer(LAYER_PHOTO, box, QString(), file("p/red.png", solid(40, 20, kRed)));
            rec->anglenum = angle;
            CLayerView v(rec.get(), {1.0, 1.0});
            QImage c = page;
            v.render(c);
            v.redraw(c);
            v.redraw(c);
            EXPECT_EQ(c, page) << box.width() << "x" << box.height() << " at " << angle;
        }
    }
    auto rec =
        layer(LAYER_MASKPHOTO, QRect(0, 0, 30, 30), m_dir.path() + "/missing.bmp", m_dir.path() + "/missing.jpg");
    CLayerView v(rec.get(), {1.0, 1.0});
    QImage c = canvas();
    v.render(c);
    // The missing mask counts as black, so neither a photo, a white fill nor the hint text may
    // reach the page.
    EXPECT_EQ(count(c, c.rect(), kBg), 120 * 100);
}

TEST_F(LayerViewTest, CopyBackConvertsToTemplatePixels)
{
    auto rec = layer(LAYER_MASKPHOTO, QRect(20, 40, 200, 100));
    rec->offsetx = 10;
    rec->offsety = -6;
    rec->photoangle = 90;
    CLayerView v(rec.get(), {0.5, 0.5});
    EXPECT_EQ(v.box(), QRect(10, 20, 100, 50));
    EXPECT_EQ(v.shift(), QPoint(5, -2)); // -6 * 0.5 + 0.5 = -2.5, truncated toward zero
    EXPECT_EQ(v.rotationState(), 2);
    v.pan(2, 2);
    v.turnRight();
    v.zoomIn();
    v.copyBack();
    // The shift of 5 plus the pan of 2 is 7 display pixels, and 7 / 0.5 = 14 template pixels.
    EXPECT_EQ(rec->offsetx, 14);
    EXPECT_EQ(rec->photoangle, 180);
    EXPECT_NEAR(rec->zoomrate, 1.2f, 1e-6);
    // PixRect holds edges, not a size: the box (10, 20, 100, 50) divided by 0.5 gives left 20, top
    // 40, right 220 and bottom 140, the same rectangle the record started with.
    EXPECT_EQ(rec->oposrect, PixRect({20, 40, 220, 140}));

    // a view made before the page had display scales leaves its record alone
    CLayerView unscaled(rec.get(), {0.0, 0.0});
    // Converting back divides by the display scale, which is 0 here, so copyBack() must return
    // without writing anything.
    unscaled.copyBack();
    EXPECT_EQ(rec->oposrect, PixRect({20, 40, 220, 140}));
    EXPECT_EQ(rec->offsetx, 14);
}
