#pragma once
// The arithmetic of the photo-print window: size texts, the size chooser's cells, and where the
// current photo, its view and its crop frame lie. Pure functions of their arguments.
//
// Sizes of a print are given by its two sides; L is the longer and S the shorter. A crop mode of
// 1 cuts the photo to the print's aspect (the crop frame shows the part printed), 2 prints the
// whole photo on the print with white strips.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace printlayout {

// "%.3f", then trailing "0" characters removed, then a trailing "." removed (12.700 -> 12.7).
QString numberText(double value);
// "6*4(英寸)" for unit 0, "12.7*8.9(厘米)" otherwise.
QString sizeText(float width, float height, int unit);
// The thumbnail caption: size text, quantity and "裁切" (mode 1) or "留白".
QString caption(float width, float height, int unit, int number, int operate);
// The size chooser's tool tip of an entry: "%.2f*%.2f(单位为英寸)" with every ".00" removed.
QString chooserTip(float x, float y);

// The size chooser: cells of 92 x 66 run top to bottom in columns of 3 rows (fewer than 15
// entries), 5 rows (15 to 45) or 6 rows (46 or more).
constexpr QSize kChooserCell(92, 66);
int chooserRows(int count);
int chooserColumns(int count);
// The cell of entry i, in the pop-up's coordinates.
QRect chooserCell(int index, int count);
// The entry under a point of the pop-up, -1 for an empty cell or outside.
int chooserHit(const QPoint &pos, int count);

// The turns of a photo are the rotation states of a layer (layerrules::turnLeft, turnRight): 0
// none, 1 turned 90 degrees left, 2 turned 90 degrees right, 3 turned 180 degrees.
// How far the stored picture is turned clockwise to be shown at `angle`: 270, 90, 180 or 0.
int clockwiseDegrees(int angle);
// A picture's size once turned to `angle`.
QSize turnedSize(const QSize &size, int angle);

// The largest rectangle of aspect a : b (width : height) centred in `area`, at the area's origin.
// Sides are truncated to whole pixels. An aspect with a side not above zero gives the whole area.
QRect largestOfAspect(const QSize &area, double a, double b);

// Where the current photo is shown in a view area.
struct Placement
{
    QRect view;        // in the area: where the photo (mode 1) or the print (mode 2) is shown
    QRect photo;       // in the view: where the photo is drawn; the rest of the view is white
    QRect frame;       // in the view: the crop frame placed anew (what an empty stored frame becomes)
    double rate = 1.0; // shown pixels per photo pixel
};
// `photo` is the photo's size as shown (after its turn), `sideA` and `sideB` the print's sides.
Placement place(const QSize &area, const QSize &photo, float sideA, float sideB, int operate);

// The crop frame moved by `delta`, kept inside a view of `view` size with its size unchanged (a
// frame that would leave on one side is put against that side).
QRect moveFrame(const QRect &frame, const QPoint &delta, const QSize &view);
// A drag moves the frame only once the pointer moved this far on either axis.
constexpr int kDragStep = 5;

} // namespace printlayout
