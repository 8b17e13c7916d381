#pragma once
// Composition of a page canvas: the background stretched to the canvas (or the placeholder),
// the layers in their three draw groups, then the text items, then the spread decoration.
//
// The static functions work on views that a window holds; a CPageComposer object holds the
// views of one page itself (page previews, tests, benchmarks). A canvas larger than renderlimits'
// screen images is not composed (its images are null).
#include "coords.h"
#include "layerview.h"
#include "pagerecord.h"
#include "textview.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <memory>
#include <vector>

// The decoration of one page of a two-page spread (only while the product's pagestyle is 2).
struct SpreadDecoration
{
    int band = 0;         // margin band thickness, pixels
    bool leftPage = true; // the left page of the pair (gutter on its right side)
    QImage shading;       // the page's gutter shading, stretched to the page height; may be null
};

class CPageComposer
{
public:
    // --- rules ---
    // The placeholder of a page without background picture: 1000 x 1000, grey 125 for an even
    // page index and 75 for an odd one.
    static QSize placeholderSize() { return QSize(1000, 1000); }
    static QRgb placeholderColor(int pageIndex);
    // Screen pixels per template pixel of a picture shown at `canvas` size (single precision).
    static DisplayScale scaleFor(const QSize &picture, const QSize &canvas);
    // The page's background picture (`tpfile`) decoded straight at `size`, or the placeholder;
    // `scale` receives the display scales. A picture that cannot be read gives the placeholder.
    // Null for a size beyond renderlimits.
    static QImage backgroundImage(const CPageRecord &page, const QSize &size, int pageIndex,
                                  DisplayScale *scale = nullptr);
    // A replaced background: the record's picture (backgroundRecordFile()) stretched over `size`;
    // white when it cannot be read.
    static QImage backgroundRecordImage(const CLayerRecord &record, const QSize &size);
    // The file a replaced background is drawn from: `bkfile`, else `maskfile`. A photo as the
    // background whose `bkfile` is gone is drawn from the order's copy of it when there is one
    // (CLayerView::standInFile()), as a photo frame is.
    static QString backgroundRecordFile(const CLayerRecord &record);
    // The background is such a photo, shown from the order's copy.
    static bool backgroundShowsCopy(const CLayerRecord &record);
    // View indices in drawing order: kind 7 layers, then the kinds that are neither 2 nor 7, then
    // kind 2 layers, each group from the last index to index 0. Fixed layers are left out while
    // `hideFixed` (the page holds a background record).
    static QList<int> drawOrder(const QList<CLayerView *> &layers, bool hideFixed);
    // Loads the pictures and decodes the photos of the views in parallel, on the global thread pool.
    static void prepare(const QList<CLayerView *> &layers);
    // Full composition onto `canvas`: `base` copied in, every layer in drawing order, the texts
    // from the last index to 0, then the decoration when given.
    static void compose(QImage &canvas, const QImage &base, const QList<CLayerView *> &layers,
                        const QList<CTextView *> &texts, bool hideFixed, const SpreadDecoration *spread = nullptr);

    // A whole page of the edit model composed at `size` (page index 1 = the cover).
    static QImage composePage(CPageRecord &page, const QSize &size, int pageIndex,
                              const SpreadDecoration *spread = nullptr);

    // --- one page held by the composer ---
    CPageComposer() = default;
    CPageComposer(const CPageComposer &) = delete;
    CPageComposer &operator=(const CPageComposer &) = delete;

    // Builds the background, the display scales and one view per layer and text of the page, and
    // decodes pictures, photos and the background in one parallel pass over everything the page
    // decodes, the largest files first. The page must outlive the composer.
    void load(CPageRecord *page, const QSize &size, int pageIndex);
    // Builds the views of the page on a base already made (a page shown before keeps its images):
    // the canvas takes the base's size, the replaced background is drawn at it when missing, and
    // the views' pictures and photos are decoded in parallel. `origin` is where the base's
    // top-left corner lies on the whole page in screen pixels (the edit rectangle's corner when
    // the base is the part of the page under it): the views draw shifted by it.
    void adopt(CPageRecord *page, const QImage &base, const DisplayScale &scale, const QPoint &origin = QPoint());
    // Views follow their records: after a record was inserted at `index` of the page's list, after
    // it was taken out, or after it was moved to the front.
    CLayerView *insertLayerView(int index);
    void removeLayerView(int index);
    void moveLayerViewToFront(int index);
    CTextView *insertTextView(int index);
    void removeTextView(int index);
    void moveTextViewToFront(int index);
    void setSpread(const SpreadDecoration &spread)
    {
        m_spread = spread;
        m_hasSpread = true;
    }
    void clearSpread() { m_hasSpread = false; }
    // Recomposes the whole canvas.
    void compose();
    // Draws one changed layer again: the canvas where it was and where it is now is composed afresh
    // from the base, with every layer, text and decoration there, so it equals a full compose. A
    // fixed layer stays hidden while the page has a replaced background.
    void redrawLayer(int index);
    // Draws one changed text again: `before` is where its ink lay before the change.
    void redrawText(int index, const QRect &before);
    // Composes `area` of the canvas afresh from the base.
    void recomposeArea(const QRect &area) { recompose(area & m_canvas.rect(), nullptr); }

    CPageRecord *page() const { return m_page; }
    DisplayScale scale() const { return m_scale; }
    QPoint origin() const { return m_origin; }
    const QImage &background() const { return m_background; }
    QImage &canvas() { return m_canvas; }
    const QImage &canvas() const { return m_canvas; }
    int layerViewCount() const { return int(m_layers.size()); }
    CLayerView *layerView(int i) const { return m_layers.at(size_t(i)).get(); }
    int textViewCount() const { return int(m_texts.size()); }
    CTextView *textView(int i) const { return m_texts.at(size_t(i)).get(); }
    QList<CLayerView *> layerViews() const;
    QList<CTextView *> textViews() const;
    // The canvas's base: the replaced background when the page holds one, else the background.
    const QImage &base() const;

private:
    // Composes `area` of the canvas again; `moved` keeps the canvas under it for its own redraws.
    void recompose(const QRect &area, CLayerView *moved);

    CPageRecord *m_page = nullptr;
    DisplayScale m_scale;
    QPoint m_origin;
    QImage m_background;
    QImage m_canvas;
    std::vector<std::unique_ptr<CLayerView>> m_layers;
    std::vector<std::unique_ptr<CTextView>> m_texts;
    SpreadDecoration m_spread;
    bool m_hasSpread = false;
};
