#pragma once
// Geometry rules of a layer view: photo fit, zoom and turn steps, companion picture names,
// picture aspect and the rotated-drawing convention.
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>

namespace layerrules {
// Cover fit: ratios w / TW and h / TH held in single precision; the smaller one decides, so the
// photo covers the target and the surplus is cut off. Quotients are truncated. A zero size in
// either argument gives an empty size.
QSize coverFit(const QSize &photo, const QSize &target);
// fitted x zoom, each side + 0.5 truncated.
QSize zoomedSize(const QSize &fitted, float zoom);

// One zoom step: in while the stored zoom is below 2.0 (single precision), out while it is above
// 0.8 compared as a double (the stored 0.8 is slightly above, so 0.6 is reached).
float zoomIn(float zoom);
float zoomOut(float zoom);

// Rotation states 0 <-> 0, 1 <-> -90, 2 <-> 90, 3 <-> 180 degrees.
int turnLeft(int state);
int turnRight(int state);
int stateAngle(int state);
// A restored photo angle of 0, 90, -90, 180 gives 0, 2, 1, 3; anything else 0.
int stateFromAngle(int angle);
// Kinds whose turn steps turn the whole layer rather than the photo inside it.
bool turnsWholeLayer(int kind);

// Companion pictures next to a layer's picture; empty when the kind has none.
QString overlayPictureName(int kind, const QString &picture);
QString maskPictureName(int kind, const QString &picture);

// A layer made from a library picture takes its height from the picture:
// bottom = top + width x picture height / picture width, rounded. Unchanged for an empty picture.
QRect pictureAspect(const QRect &box, const QSize &picture);
// The first box of a framed photo layer that receives a photo as a new layer: 300 x 300 template
// pixels at `topLeft`, then narrowed to the photo's aspect.
QRect newPhotoLayerBox(const QPoint &topLeft, double scaleX, double scaleY, const QSize &photo);

// The photo's resolution on paper, in photo pixels per printed inch: the photo's own pixels
// across the part of it that shows in the frame, against that part's printed size. The photo of
// `photo` pixels (as shown) is drawn at `drawn` screen pixels, centred in `frame` (the layer's
// unrotated box, screen pixels) and moved by `shift`; `quarterTurn` when it is turned by 90
// degrees inside the frame. Screen pixels become template pixels by the display scales, and
// template pixels inches by the product's size over the template page's size. When the photo
// covers the frame (a cover fit at zoom 1 or more) the part that shows is the whole frame. The
// lower figure of the two axes; 0 when no part of the photo shows or a size is missing.
double printResolution(const QSize &photo, const QSize &drawn, const QRect &frame, const QPoint &shift,
                       bool quarterTurn, double scaleX, double scaleY, const QSizeF &productInches,
                       const QSize &templatePage);
// Below this many pixels per inch a photo prints visibly soft.
constexpr double kMinPrintPpi = 150.0;

// Axis-aligned rectangle around `box` turned by `angle` degrees about its centre.
QRect boundingRect(const QRect &box, int angle);
// The drawing convention: rotate by the angle, then translate by (BW / 2, BH / 2) in integer
// halves; the source is then drawn at (-w / 2, -h / 2) with size w x h (see sourceRect()).
QTransform centredTransform(const QSize &bounding, int angle, const QPoint &shift = QPoint());
QRect sourceRect(const QSize &size);
} // namespace layerrules
