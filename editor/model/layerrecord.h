#pragma once
// One photo frame, picture or background layer of a page. Field names are the keys under which
// the product edit file stores them.
#include "coords.h"
#include "layerkinds.h"

#include <QString>

// What the copy-back step takes from a layer's view (screen-space values are in view pixels).
struct LayerViewValues
{
    int angle = 0;      // the placement box's angle
    int photoangle = 0; // 0, 90, -90 or 180
    double zoomrate = 1.0;
    QString bkfile;
    QString purlid;
    QString purlpathname;
    QString maskfile;
    QPoint shift; // photo shift inside the layer, view pixels
    PixRect box;  // the placement box's unrotated rectangle, view pixels
};

class CLayerRecord
{
public:
    QString maskfile;       // full path of the mask / decoration picture
    float photorate = 0.0f; // stored only
    int photoheight = 0;    // stored only
    int photowidth = 0;     // stored only
    int fristheight = 0;    // stored only
    int fristwidth = 0;     // stored only
    int layerclass = 0;     // LayerKind
    int reservation = 0;    // 1 = from the template, or a library picture with companions
    int resmodif = 0;       // 1 = dressed with companion pictures; see canCopy()/canDelete()
    int uploadindex = -1;   // index of the layer's photo in the upload list; -1 = none
    int layid = 0;          // template position (0-based), or the page's layer count when added
    int photochange = 0;    // stored only
    QString purlid;         // border frame id (kind 1)
    QString purlpathname;   // folder that holds the border frame's tile folder
    int anglenum = 0;       // rotation of the whole layer, degrees, clockwise on screen
    int photoangle = 0;     // rotation of the photo inside the layer: 0, 90, -90, 180
    float zoomrate = 1.0f;  // zoom of the photo inside the layer
    int offsety = 0;        // photo shift inside the layer, template pixels
    int offsetx = 0;
    QString photofile;            // the placed photo; empty = no photo
    QString bkfile;               // the image file the layer actually shows and composes
    PixRect posrect{0, 0, 1, 1};  // the template's rectangle; never changed by editing
    PixRect oposrect{0, 0, 1, 1}; // the current rectangle; moved and resized by editing
    // What the placed photo's own file was when it was placed, so that it can be told apart when it
    // has moved: its size in bytes (-1 = unknown) and its Exif capture time "yyyy:MM:dd HH:mm:ss"
    // (empty = unknown). Stored as "photobytes" and "phototaken".
    int photobytes = -1;
    QString phototaken;

    bool operator==(const CLayerRecord &) const = default;

    bool hasPhoto() const { return !photofile.isEmpty(); }
    bool isBackground() const { return isBackgroundKind(layerclass); }

    // Fixed-layer rules. A template layer that the template does not allow to change.
    bool canCopy() const { return !(reservation == 1 && resmodif == 0); }
    bool canDelete() const { return !(reservation == 1 && resmodif != 1); }
    // A layer that cannot be deleted also keeps its rectangle on copy-back.
    bool keepsRect() const { return reservation == 1 && resmodif != 1; }

    // Takes the view's state back into the record, converting view pixels to template pixels.
    void copyBack(const LayerViewValues &view, const DisplayScale &scale);
};

// Messages shown (title "提示!") when a fixed layer is copied or deleted.
inline constexpr const char16_t *kFixedLayerNoCopy = u"固定图层无法复杂!";
inline constexpr const char16_t *kFixedLayerNoDelete =
    u"固定图层不能删除,如果要删除所有用户定义的图层,请在不选择任何图层的情况下进行";
