/*
 * Copies a page's editable records by value and later rebuilds them on the page, so later edits to
 * the page cannot alter a snapshot. take() and restore() keep the order of layers and texts, which
 * the vector comparison in operator== depends on.
 */
#include "pagesnapshot.h"

#include "pagerecord.h"

PageSnapshot PageSnapshot::take(const CPageRecord &page)
{
    PageSnapshot s;
    s.layers.reserve(page.layers.size());
    for (const auto &l : page.layers)
        s.layers.push_back(*l);
    s.texts.reserve(page.texts.size());
    for (const auto &t : page.texts)
        s.texts.push_back(*t);
    if (page.background)
        s.background = *page.background;
    s.bdiy = page.bdiy;
    return s;
}

void PageSnapshot::restore(CPageRecord &page) const
{
    // The old records are destroyed here, so pointers to them taken before the restore dangle
    // afterwards.
    page.layers.clear();
    for (const CLayerRecord &l : layers)
        page.layers.push_back(std::make_unique<CLayerRecord>(l));
    page.texts.clear();
    for (const CTextRecord &t : texts)
        page.texts.push_back(std::make_unique<CTextRecord>(t));
    // An equal background keeps its record and its decoded image.
    const bool same = background && page.background && *background == *page.background;
    if (!same) {
        page.background = background ? std::make_unique<CLayerRecord>(*background) : nullptr;
        page.backgroundImage = QImage();
    }
    page.bdiy = bdiy;
}

QSet<int> PageSnapshot::uploadIndices() const
{
    // A set, so a photo entry used by several layers counts once.
    QSet<int> out;
    for (const CLayerRecord &l : layers)
        if (l.hasPhoto() && l.uploadindex >= 0)
            out.insert(l.uploadindex);
    if (background && background->layerclass == LAYER_BGPHOTO && background->uploadindex >= 0)
        out.insert(background->uploadindex);
    return out;
}
