#pragma once
// The drawing side of a layer of the shown page: turns the layer's record, its pictures and its
// photo into a rotated, masked image and blends it onto the page canvas.
//
// Geometry is in screen pixels: the unrotated box and its angle (normally the placement box's),
// the bounding rectangle around the turned box, the photo shift. Every working image is sized to
// the bounding rectangle (masks at one byte a pixel); render() and redraw(), and a layer moved on a
// composed page, keep the canvas under it (the background copy) so a changed layer is redrawn
// alone, while a page's composition keeps none. A layer whose bounding rectangle is larger than renderlimits allows is
// not drawn (it has no size worth showing, and its working images would not fit in memory).
#include "borderframe.h"
#include "coords.h"
#include "layerrecord.h"
#include "photocache.h"

#include <QImage>
#include <QRect>
#include <QString>

class CLayerView
{
public:
    // The record stays owned by its page. Reads kind, pictures, photo, angles, zoom, shift and the
    // current rectangle (oposrect) converted by the display scales. `origin` is where the canvas's
    // top-left corner lies on the whole page, in screen pixels: a page edited inside its edit
    // rectangle draws on a canvas of that rectangle, while the record's positions stay measured
    // from the page picture's top-left corner.
    CLayerView(CLayerRecord *record, const DisplayScale &scale, const QPoint &origin = QPoint());

    CLayerRecord *record() const { return m_record; }
    int kind() const { return m_kind; }
    DisplayScale scale() const { return m_scale; }
    QPoint origin() const { return m_origin; }
    // A template layer that may not change; hidden while the page has a replaced background.
    bool isFixed() const { return m_record && m_record->reservation == 1 && m_record->resmodif != 1; }

    // --- geometry (screen pixels) ---
    void setGeometry(const QRect &box, int angle);
    void setBox(const QRect &box) { setGeometry(box, m_angle); }
    void setAngle(int angle) { setGeometry(m_box, angle); }
    QRect box() const { return m_box; }
    int angle() const { return m_angle; }
    QRect boundingRect() const { return m_bounding; }
    // The box has a size and its working images are within renderlimits.
    bool drawable() const;

    // --- pictures ---
    // The picture, its companions (only for dressed layers) and, for kind 1, the border frame tiles.
    void loadPictures();
    bool picturesLoaded() const { return m_picturesLoaded; }
    void setPicture(const QString &maskfile);
    void setBorderFrame(const QString &purlid, const QString &purlpathname);
    QString picturePath() const { return m_maskfile; }
    QSize pictureSize() const { return m_picture.size(); }
    const BorderFrame &borderFrame() const { return m_frame; }
    // A layer just made from a library picture takes its height from the picture.
    void takePictureAspect();

    // --- photo ---
    bool hasPhoto() const { return !m_bkfile.isEmpty(); }
    QString photoPath() const { return m_bkfile; }
    // The user gives the layer a photo: shift (0, 0), zoom 1.0, rotation state 0. A kind-1 layer
    // that receives it as a new layer is stretched to its interior instead of fitted.
    void setPhoto(const QString &bkfile, bool asNewLayer = false);
    void clearPhoto();
    // Fits (when due) and decodes the photo at its drawn size; touches only this view, so the views
    // of a page can prepare in parallel.
    void preparePhoto();
    // loadPictures() when not yet done, then preparePhoto().
    void prepare();
    QSize fittedSize() const { return m_fitted; }
    QSize drawnSize() const { return m_drawn; }
    float zoom() const { return m_zoom; }
    void zoomIn();
    void zoomOut();
    int rotationState() const { return m_state; }
    int photoAngle() const { return m_photoAngle; }
    // Kinds 1, 2 and 7 turn the whole layer (absolute angle of the new state); the others turn the photo.
    void turnLeft();
    void turnRight();
    QPoint shift() const { return m_shift; }
    void setShift(const QPoint &shift);
    void pan(int dx, int dy);
    // What became of the photo when it was last prepared: Decoded when it is shown, NoFile when
    // the layer has none; otherwise why the frame stays empty (the window tells the customer).
    PhotoCache::Status photoStatus() const
    {
        return !hasPhoto() || m_standIn ? PhotoCache::Status::NoFile : m_photo.status();
    }
    // The photo's file is gone and the frame shows the copy the order still holds of it instead
    // (standInFile()); the photo still counts as missing.
    bool showsStandIn() const { return m_standIn; }
    // The copy of a missing photo its order keeps: the one prepared for upload, "photo/<index>.jpg"
    // of the order folder that holds the backup in "photobk/". Empty when the layer's backup is no
    // order's or the copy is not there.
    static QString standInFile(const QString &bkfile, int uploadIndex);
    // What the layer looked like the last time its page was saved, at boundingRect()'s size (the
    // page's preview cut to it): shown as the stand-in of a missing photo of which the order keeps
    // no copy. A null picture takes it away; a new photo drops it.
    void setStandInPicture(const QImage &picture);
    // The stand-in shown is that picture, not a copy of the photo.
    bool showsStandInPicture() const { return m_standIn && m_standInFromPicture; }
    // The layer names a photo whose file is not there (nothing else is wrong with the layer).
    bool photoMissing() const { return hasPhoto() && photoStatus() == PhotoCache::Status::NoFile; }
    // The photo's size as shown, as last prepared; invalid without a readable photo.
    QSize photoSize() const { return m_source; }
    // The photo's resolution on paper in pixels per inch (layerrules::printResolution) for a
    // product of `productInches` whose template page is `templatePage` template pixels; 0 when
    // the layer shows no photo.
    double printResolution(const QSizeF &productInches, const QSize &templatePage) const;

    // --- drawing ---
    // Draws the layer on a freshly built canvas: the canvas under the layer is saved first.
    void render(QImage &canvas);
    // Draws the layer again after a change: the saved canvas is put back at the previous
    // bounding rectangle first, so nothing else needs redrawing.
    void redraw(QImage &canvas);
    // Draws the layer over `canvas` inside `area` only, taking what lies under it from the canvas
    // as it is: correct inside `area` when the canvas there holds everything drawn before this
    // layer (every blend is per pixel). With `keepBackground` the canvas under the layer is saved
    // as for redraw(); `area` must then hold the whole bounding rectangle on the canvas.
    void drawWithin(QImage &canvas, const QRect &area, bool keepBackground);
    // Drops the saved canvas (the canvas was rebuilt without this layer).
    void forgetBackground();
    // The image last drawn at boundingRect().
    const QImage &resultImage() const { return m_result; }
    // Bytes of the images the view keeps for drawing beside its photo and its pictures as loaded:
    // the result, the saved canvas, the content drawn ahead, the turned pictures and masks and the
    // pictures' scaled copies.
    qint64 workingBytes() const;
    // Where the layer was last drawn on the canvas; empty when it was not.
    QRect drawnRect() const { return m_drawnRect; }

    // The values the copy-back step takes into the record.
    LayerViewValues values() const;
    // Nothing is written while the view has no display scales.
    void copyBack() const;

    static const QString &hintText();

private:
    void refit();
    QImage buildContent(const QImage &background);
    // The layer's result over the canvas under its bounding rectangle.
    const QImage &drawOver(const QImage &background);
    QImage photoImage(int angle, QRgb fill) const;
    QImage rotatedPicture(const QImage &picture, QRgb fill, bool opaque) const;
    const QImage &shapeMask();
    void drawHint(QImage &img) const;
    bool dressed() const;

    CLayerRecord *m_record = nullptr;
    DisplayScale m_scale;
    QPoint m_origin;
    int m_kind = 0;
    QRect m_box;
    int m_angle = 0;
    QRect m_bounding;

    QString m_maskfile;
    QString m_purlid, m_purlpathname;
    bool m_picturesLoaded = false;
    ScaledPicture m_picture, m_overlay, m_mask;
    BorderFrame m_frame;

    QString m_bkfile;
    bool m_standIn = false;            // m_bkfile is gone: the order's copy of it is shown
    bool m_standInFromPicture = false; // ... or, without a copy, m_standInPicture
    QImage m_standInPicture;
    PhotoCache m_photo;
    QImage m_photoImage; // decoded at m_drawn
    QSize m_source;      // the photo's size as shown
    enum class Fit { Due, Stretch, Keep };
    Fit m_fit = Fit::Due;
    QSize m_fitted, m_drawn;
    float m_zoom = 1.0f;
    int m_state = 0;
    int m_photoAngle = 0;
    QPoint m_shift;
    // the box and shift as last taken from or written to the record
    mutable QRect m_builtBox;
    mutable QPoint m_builtShift;

    // images that depend only on size and angle, kept while a move leaves them valid
    struct Cache
    {
        QSize box, bounding;
        int angle = 0;
        QImage shape, overlay, mask, frame, ring;
        bool valid(const QSize &b, const QSize &bb, int a) const { return box == b && bounding == bb && angle == a; }
    };
    Cache m_cache;
    void validateCache();

    // The content built by prepare() for a layer whose content needs nothing of the canvas (all
    // kinds but 2, 6 and 7), taken by the next draw when the layer is still as it was then.
    struct PreparedContent
    {
        QImage content;
        QSize box, bounding, drawn;
        int angle = 0, photoAngle = 0;
        QPoint shift;
        qint64 photoKey = 0;
    };
    PreparedContent m_prepared;
    PreparedContent contentState() const;
    bool contentNeedsCanvas() const;

    QImage m_background; // canvas under m_backgroundRect before this layer was drawn
    QRect m_backgroundRect;
    bool m_hasBackground = false;
    QImage m_result;
    QRect m_drawnRect;
};
