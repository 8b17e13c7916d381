/*
 * Computes page moves and label texts without storing anything: the caller passes its current
 * Position in and keeps the one it gets back. With facing pages, `current` is the left page of a
 * pair, and previous() and next() mostly step by two, while showing() derives a position from a
 * page number alone. labels() changes only part of its input, so a chain of labels has to begin
 * with startLabels() for the same `facing`.
 */
#include "pagenavigation.h"

#include <algorithm>

namespace {

const QString kCover = QStringLiteral("封面");
const QString kBackCover = QStringLiteral("封底");

int firstMode(bool facing)
{
    return facing ? PageNavigation::RightOnly : PageNavigation::LeftOnly;
}

} // namespace

PageNavigation::Position PageNavigation::start(bool facing)
{
    return {1, firstMode(facing)};
}

std::optional<PageNavigation::Position> PageNavigation::first(const Position &from, int, bool facing)
{
    if (from.current == 1)
        return std::nullopt;
    return Position{1, firstMode(facing)};
}

std::optional<PageNavigation::Position> PageNavigation::previous(const Position &from, int, bool facing)
{
    if (from.current <= 1)
        return std::nullopt;
    if (!facing)
        return Position{from.current - 1, LeftOnly};
    // Two back from page 2 would be page 0, so anything below 3 goes to the cover; 8 gives 6.
    const int to = from.current < 3 ? 1 : from.current - 2;
    return Position{to, to == 1 ? RightOnly : Pair};
}

std::optional<PageNavigation::Position> PageNavigation::next(const Position &from, int pageCount, bool facing)
{
    if (from.current >= pageCount)
        return std::nullopt;
    if (!facing)
        return Position{from.current + 1, LeftOnly};
    // The back cover is shown alone once the next pair would reach it.
    if (from.current >= pageCount - 2)
        return Position{pageCount, LeftOnly};
    // The cover stands alone, so the first step is one page, to 2; later steps are two pages, 2 to
    // 4.
    const int to = from.current == 1 ? 2 : from.current + 2;
    return Position{to, to == pageCount ? LeftOnly : Pair};
}

std::optional<PageNavigation::Position> PageNavigation::last(const Position &from, int pageCount, bool)
{
    if (from.current == pageCount)
        return std::nullopt;
    return Position{pageCount, LeftOnly};
}

PageNavigation::Position PageNavigation::showing(int page, int pageCount, bool facing)
{
    // std::clamp needs a lower bound that is not above the upper one, so a count of 0 is raised to
    // 1 first.
    pageCount = std::max(pageCount, 1);
    page = std::clamp(page, 1, pageCount);
    if (!facing)
        return {page, LeftOnly};
    // Tested before the last page, so with facing pages the only page of a one-page product is
    // shown as the cover.
    if (page == 1)
        return {1, RightOnly};
    if (page == pageCount)
        return {pageCount, LeftOnly};
    // Inner pages come in pairs starting with an even page.
    return {page - page % 2, Pair};
}

PageNavigation::Labels PageNavigation::startLabels(bool facing)
{
    Labels l;
    l.left = kCover;
    l.middle = kBackCover;
    l.right = kBackCover;
    l.leftVisible = facing;
    l.rightVisible = facing;
    l.middleVisible = !facing;
    return l;
}

PageNavigation::Labels PageNavigation::labels(const Labels &before, int current, int pageCount, bool facing)
{
    Labels l = before;
    // Visibility and the left label stay as they are in `before`.
    if (!facing) {
        l.middle = pageText(current);
        l.right = pageText(current + 1);
        return l;
    }
    if (current == 1) {
        l.left = l.right = kCover;
        l.leftVisible = false;
        l.rightVisible = true;
    } else if (current == pageCount) {
        l.left = l.right = kBackCover;
        l.leftVisible = true;
        l.rightVisible = false;
    } else {
        l.left = pageText(current);
        l.right = pageText(current + 1);
        l.leftVisible = l.rightVisible = true;
    }
    return l;
}

QString PageNavigation::pageText(int page)
{
    return QStringLiteral("第%1页").arg(page);
}
