/*
 * Overwrites a record's editable fields with the view's values, while photofile, posrect and the
 * template flags stay as they were.
 */
#include "layerrecord.h"

void CLayerRecord::copyBack(const LayerViewValues &view, const DisplayScale &scale)
{
    anglenum = view.angle;
    photoangle = view.photoangle;
    zoomrate = float(view.zoomrate);
    bkfile = view.bkfile;
    purlid = view.purlid;
    purlpathname = view.purlpathname;
    maskfile = view.maskfile;
    offsetx = coords::toRecord(view.shift.x(), scale.x);
    offsety = coords::toRecord(view.shift.y(), scale.y);
    // A template layer with resmodif 0 still takes the new angle and photo shift, but its oposrect
    // stays.
    if (!keepsRect())
        oposrect = coords::toRecord(view.box, scale);
}
