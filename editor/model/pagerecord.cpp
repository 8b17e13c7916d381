/*
 * Edits a page's layer and text lists through shared templates, so both lists treat bad indices
 * and null items alike. Index 0 is the front item, so inserting, taking or moving an item shifts
 * the indices of others, while pointers to the records stay valid. A record taken out belongs to
 * the caller until it is inserted again.
 */
#include "pagerecord.h"

#include <algorithm>

namespace {
template <typename T> int indexIn(const std::vector<std::unique_ptr<T>> &list, const T *item)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == item)
            return int(i);
    }
    return -1;
}

template <typename T> T *insertIn(std::vector<std::unique_ptr<T>> &list, int index, std::unique_ptr<T> item)
{
    if (!item)
        return nullptr;
    // In a list of 3, index -1 becomes 0 and index 9 becomes 3, which appends.
    const int at = std::clamp(index, 0, int(list.size()));
    // The pointer is read before the move, which leaves item null.
    T *raw = item.get();
    list.insert(list.begin() + at, std::move(item));
    return raw;
}

template <typename T> std::unique_ptr<T> takeFrom(std::vector<std::unique_ptr<T>> &list, int index)
{
    if (index < 0 || index >= int(list.size()))
        return nullptr;
    std::unique_ptr<T> item = std::move(list[size_t(index)]);
    list.erase(list.begin() + index);
    return item;
}

template <typename T> void moveToFront(std::vector<std::unique_ptr<T>> &list, int index)
{
    if (index <= 0 || index >= int(list.size()))
        return;
    // With A, B, C, D and index 2 the result is C, A, B, D, so the others keep their order.
    std::rotate(list.begin(), list.begin() + index, list.begin() + index + 1);
}
} // namespace

int CPageRecord::indexOf(const CLayerRecord *l) const
{
    return indexIn(layers, l);
}

int CPageRecord::indexOf(const CTextRecord *t) const
{
    return indexIn(texts, t);
}

CLayerRecord *CPageRecord::insertLayer(int index, std::unique_ptr<CLayerRecord> l)
{
    return insertIn(layers, index, std::move(l));
}

CTextRecord *CPageRecord::insertText(int index, std::unique_ptr<CTextRecord> t)
{
    return insertIn(texts, index, std::move(t));
}

std::unique_ptr<CLayerRecord> CPageRecord::takeLayer(int index)
{
    return takeFrom(layers, index);
}

std::unique_ptr<CTextRecord> CPageRecord::takeText(int index)
{
    return takeFrom(texts, index);
}

void CPageRecord::moveLayerToFront(int index)
{
    moveToFront(layers, index);
}

void CPageRecord::moveTextToFront(int index)
{
    moveToFront(texts, index);
}

QList<int> CPageRecord::cleanUp()
{
    QList<int> removed;
    // Going downwards keeps the lower indices valid after an erase. If layers 1 and 3 qualify, the
    // result is 3, 1, and views dropped in that order match too.
    for (int i = layerCount() - 1; i >= 0; --i) {
        const CLayerRecord &l = *layers[size_t(i)];
        const bool photoKind = l.layerclass == LAYER_MASKPHOTO || l.layerclass == LAYER_PHOTO;
        if (l.reservation != 1 && photoKind && l.photofile.isEmpty()) {
            layers.erase(layers.begin() + i);
            removed.append(i);
        }
    }
    return removed;
}

bool CPageRecord::isComplete() const
{
    for (const auto &l : layers) {
        // An empty template photo layer survives cleanUp() but still makes the page incomplete.
        if (l->photofile.isEmpty() && needsPhoto(l->layerclass))
            return false;
    }
    return true;
}

void CPageRecord::clearImages()
{
    // cacheScale keeps its old value, which describes no image until cacheImage[0] is built again.
    backgroundImage = QImage();
    cacheImage[0] = QImage();
    cacheImage[1] = QImage();
}
