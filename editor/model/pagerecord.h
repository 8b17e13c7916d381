#pragma once
// One page of a designed product. The page owns its layers, texts, background record and
// cached images.
#include "coords.h"
#include "layerrecord.h"
#include "textrecord.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class CPageRecord
{
public:
    CPageRecord() = default;
    CPageRecord(const CPageRecord &) = delete;
    CPageRecord &operator=(const CPageRecord &) = delete;

    int browser = 0; // 1 once the page was left after being shown; saved, never read back
    int bdiy = 0;    // 1 = background replaced by the user (then `background` is set)
    int noedit = 0;  // 1 = shown but not editable
    QString tpfile;  // the page's template background image
    QString diyfile; // picture that replaces the whole page
    int diyfileclass = -1;
    int backcolor = 0;                        // Windows colour reference
    std::unique_ptr<CLayerRecord> background; // background record (kinds 12, 13, 15, 16) or none
    QImage backgroundImage;                   // the decoded background record picture, kept for drawing
    QImage cacheImage[2];                     // images the work edit window keeps for drawing the page
    DisplayScale cacheScale;                  // the display scales cacheImage[0] was built with
    PixRect editrect;                         // edit rectangle, template pixels; all zero = the whole page
    // Front first: index 0 is drawn last, on top.
    std::vector<std::unique_ptr<CLayerRecord>> layers;
    std::vector<std::unique_ptr<CTextRecord>> texts;

    int layerCount() const { return int(layers.size()); }
    int textCount() const { return int(texts.size()); }
    CLayerRecord *layer(int i) const { return (i >= 0 && i < layerCount()) ? layers[size_t(i)].get() : nullptr; }
    CTextRecord *text(int i) const { return (i >= 0 && i < textCount()) ? texts[size_t(i)].get() : nullptr; }
    // Index of a record in its list, -1 when the page does not hold it.
    int indexOf(const CLayerRecord *l) const;
    int indexOf(const CTextRecord *t) const;

    // The page takes ownership; index is clamped to [0, count]. Returns the record.
    CLayerRecord *insertLayer(int index, std::unique_ptr<CLayerRecord> l);
    CTextRecord *insertText(int index, std::unique_ptr<CTextRecord> t);
    CLayerRecord *appendLayer(std::unique_ptr<CLayerRecord> l) { return insertLayer(layerCount(), std::move(l)); }
    CTextRecord *appendText(std::unique_ptr<CTextRecord> t) { return insertText(textCount(), std::move(t)); }
    // Hands a record back to the caller (nullptr for a bad index).
    std::unique_ptr<CLayerRecord> takeLayer(int index);
    std::unique_ptr<CTextRecord> takeText(int index);
    // A pressed or added item moves to the front (index 0).
    void moveLayerToFront(int index);
    void moveTextToFront(int index);

    // Removes and destroys every layer that is not from the template (reservation != 1), is of
    // kind 0 or 1 and holds no photo. Layers are visited from the last to the first; returns the
    // removed indices in that order so the caller can drop the matching views.
    QList<int> cleanUp();

    // True when every layer of a kind other than 2 and 7 holds a photo. The background record is
    // not tested.
    bool isComplete() const;

    // Drops the cached page images and the decoded background.
    void clearImages();
};
