/*
 * Computes layer geometry and companion file names in functions that keep no state. Computed sizes
 * go through one saturating conversion, so extreme scales or photo sizes cannot overflow an int.
 * For drawing a turned layer, boundingRect gives the area it needs, centredTransform moves the
 * origin to the middle of that area, and sourceRect places the picture around this origin, so the
 * last two belong together.
 */
#include "layerrules.h"

#include "layerkinds.h"
#include "renderlimits.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace layerrules {

namespace {
// A size or position computed from outside values, truncated and kept within the coordinate range.
int saturated(double v)
{
    return int(renderlimits::clampFinite(v, renderlimits::kMaxCoordinate));
}
} // namespace

// The smaller ratio decides, so the photo covers the target and sticks out on the other axis. A
// 400 x 200 photo for 100 x 100 has ratios 4 and 2, which gives 200 x 100.
QSize coverFit(const QSize &photo, const QSize &target)
{
    if (photo.width() <= 0 || photo.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return QSize();
    const float rw = float(double(photo.width()) / double(target.width()));
    const float rh = float(double(photo.height()) / double(target.height()));
    if (rw <= rh)
        return QSize(target.width(), saturated(double(photo.height()) / double(rw)));
    return QSize(saturated(double(photo.width()) / double(rh)), target.height());
}

QSize zoomedSize(const QSize &fitted, float zoom)
{
    return QSize(saturated(double(fitted.width()) * double(zoom) + 0.5),
                 saturated(double(fitted.height()) * double(zoom) + 0.5));
}

// The limit is tested before the step, so a zoom of 1.9 still goes to about 2.1.
float zoomIn(float zoom)
{
    if (zoom < 2.0f)
        zoom += 0.2f;
    return zoom;
}

float zoomOut(float zoom)
{
    // Compared as double, the float nearest 0.8 is slightly above 0.8, so stepping down from 1.0
    // reaches 0.8 and then about 0.6, where it stops.
    if (double(zoom) > 0.8)
        zoom -= 0.2f;
    return zoom;
}

// The states are not numbered in turning order: going left runs 0, 1, 3, 2 and back to 0, which
// stateAngle maps to 0, -90, 180 and 90 degrees. An unknown state falls back to 0.
int turnLeft(int state)
{
    switch (state) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// Runs the same ring the other way, so it undoes turnLeft for states 0 to 3.
int turnRight(int state)
{
    switch (state) {
    case 0:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 0;
    }
}

int stateAngle(int state)
{
    switch (state) {
    case 1:
        return -90;
    case 2:
        return 90;
    case 3:
        return 180;
    default:
        return 0;
    }
}

// Reverses stateAngle for exactly the angles that one returns; equivalent ones such as 270 or -180
// give state 0.
int stateFromAngle(int angle)
{
    switch (angle) {
    case 90:
        return 2;
    case -90:
        return 1;
    case 180:
        return 3;
    default:
        return 0;
    }
}

bool turnsWholeLayer(int kind)
{
    return kind == LAYER_PHOTO || kind == LAYER_STAMP || kind == LAYER_BLACKSTAMP;
}

QString overlayPictureName(int kind, const QString &picture)
{
    if (picture.isEmpty())
        return QString();
    if (kind == LAYER_STAMP || kind == LAYER_BLACKSTAMP)
        return picture;
    // Six characters cover a two-character suffix plus the extension: "ab_c.png" becomes
    // "ab_p.png". The max() matters for shorter names, because left() with a negative count
    // returns the whole string.
    if (kind == LAYER_ARTFRAME)
        return picture.left(std::max<qsizetype>(0, picture.size() - 6)) + QStringLiteral("_p.png");
    return picture.left(std::max<qsizetype>(0, picture.size() - 4)) + QStringLiteral("_p.jpg");
}

QString maskPictureName(int kind, const QString &picture)
{
    if (picture.isEmpty() || kind == LAYER_STAMP || kind == LAYER_BLACKSTAMP)
        return QString();
    if (kind == LAYER_ARTFRAME) {
        // An art frame picture that is not a png serves as its own mask. The comparison is
        // case-sensitive.
        if (picture.right(3) != QLatin1String("png"))
            return picture;
        return picture.left(std::max<qsizetype>(0, picture.size() - 6)) + QStringLiteral("_m.bmp");
    }
    return picture.left(std::max<qsizetype>(0, picture.size() - 4)) + QStringLiteral("_m.bmp");
}

QRect pictureAspect(const QRect &box, const QSize &picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return box;
    const int h = saturated(double(box.width()) * picture.height() / picture.width() + 0.5);
    return QRect(box.left(), box.top(), box.width(), h);
}

QRect newPhotoLayerBox(const QPoint &topLeft, double scaleX, double scaleY, const QSize &photo)
{
    int w = saturated(300 * scaleX + 0.5);
    int h = saturated(300 * scaleY + 0.5);
    if (photo.width() > 0 && photo.height() > 0 && w > 0 && h > 0) {
        const double r = double(photo.width()) / photo.height();
        // One side of the box shrinks to the photo's proportions, so the photo fits inside. With
        // both scales 1, a 600 x 400 photo has r = 1.5 and the 300 x 300 box becomes 300 x 200.
        if (double(w) / h < r)
            h = saturated(w / r);
        else
            w = saturated(h * r);
    }
    return QRect(topLeft, QSize(w, h));
}

double printResolution(const QSize &photo, const QSize &drawn, const QRect &frame, const QPoint &shift,
                       bool quarterTurn, double scaleX, double scaleY, const QSizeF &productInches,
                       const QSize &templatePage)
{
    // The negated comparisons also reject NaN, which `<= 0` would let through.
    if (photo.isEmpty() || drawn.isEmpty() || frame.isEmpty() || templatePage.isEmpty() || !(scaleX > 0) ||
        !(scaleY > 0) || !(productInches.width() > 0) || !(productInches.height() > 0))
        return 0.0;
    // the photo's footprint on screen, and its pixels along the screen's axes
    const QSizeF footprint = quarterTurn ? QSizeF(drawn.height(), drawn.width()) : QSizeF(drawn);
    const QSizeF pixels = quarterTurn ? QSizeF(photo.height(), photo.width()) : QSizeF(photo);
    const QPointF centre = QRectF(frame).center() + QPointF(shift);
    const QRectF placed(centre - QPointF(footprint.width() / 2, footprint.height() / 2), footprint);
    // Only the part of the photo inside the frame counts; a photo shifted out completely gives 0.
    const QRectF shows = placed & QRectF(frame);
    if (shows.isEmpty())
        return 0.0;
    auto ppi = [](double photoPixels, double screenPixels, double scale, double inches, int templatePixels) {
        const double printed = screenPixels / scale * inches / templatePixels; // inches on paper
        return photoPixels / printed;
    };
    // Example: 3000 photo pixels drawn 300 wide with 200 visible contribute 2000. At scale 0.5, on
    // a 10 inch product with a 1000 pixel template, those 200 print as 4 inches, so the result is
    // 500.
    const double ppiX = ppi(shows.width() * pixels.width() / footprint.width(), shows.width(), scaleX,
                            productInches.width(), templatePage.width());
    const double ppiY = ppi(shows.height() * pixels.height() / footprint.height(), shows.height(), scaleY,
                            productInches.height(), templatePage.height());
    const double v = std::min(ppiX, ppiY);
    return std::isfinite(v) ? v : 0.0;
}

QRect boundingRect(const QRect &box, int angle)
{
    if (angle % 360 == 0)
        return box;
    const QPointF c(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(angle);
    t.translate(-c.x(), -c.y());
    // A 100 x 50 box at (0, 0) turned by 90 degrees about its centre (50, 25) gives (25, -25) with
    // size 50 x 100.
    const QRectF r = t.mapRect(QRectF(box.left(), box.top(), box.width(), box.height()));
    // corners lying on whole pixels stay there despite rounding noise of the rotation
    const int l = int(std::floor(r.left() + 1e-6)), tp = int(std::floor(r.top() + 1e-6));
    const int rt = int(std::ceil(r.right() - 1e-6)), b = int(std::ceil(r.bottom() - 1e-6));
    return QRect(l, tp, rt - l, b - tp);
}

QTransform centredTransform(const QSize &bounding, int angle, const QPoint &shift)
{
    QTransform t;
    // Qt applies the later call first, so points are rotated about the origin and then moved.
    // Swapping the calls would swing the shift around with the angle.
    t.translate(bounding.width() / 2 + shift.x(), bounding.height() / 2 + shift.y());
    t.rotate(angle);
    return t;
}

QRect sourceRect(const QSize &size)
{
    // The halves are cut as in centredTransform: a width of 101 starts at -50, and moved by 50 it
    // begins exactly at 0.
    return QRect(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

} // namespace layerrules
