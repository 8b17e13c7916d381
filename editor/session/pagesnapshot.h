#pragma once
// What an edit can change on a page, copied apart from the page: its layers, texts and replaced
// background. The undo history keeps one before and one after every step.
#include "layerrecord.h"
#include "textrecord.h"

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class CPageRecord;

struct PageSnapshot
{
    std::vector<CLayerRecord> layers;
    std::vector<CTextRecord> texts;
    std::optional<CLayerRecord> background;
    int bdiy = 0;

    static PageSnapshot take(const CPageRecord &page);
    // Puts the records back; the decoded replaced background is dropped when the record changed.
    void restore(CPageRecord &page) const;
    // A copy of the page as its records hold it (its own fields, layers, texts and background),
    // without its cached images: for work on another thread.
    static std::unique_ptr<CPageRecord> copyPage(const CPageRecord &page);
    // The upload list entries of the photos the page shows.
    QSet<int> uploadIndices() const;
    bool operator==(const PageSnapshot &) const = default;
};
