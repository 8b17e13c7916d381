#pragma once
// Moving between the pages of a product: which page is current and in which display mode it is
// shown, for single pages and for facing pages (the cover alone on the right half, the back
// cover alone on the left half, the inner pages in pairs), and the page number labels.
#include <QString>

#include <optional>

class PageNavigation
{
public:
    // Display modes of the page display window.
    enum Mode { LeftOnly = 0, RightOnly = 1, Pair = 2 };
    struct Position
    {
        int current = 1;
        int mode = LeftOnly;
        bool operator==(const Position &) const = default;
    };

    // Page 1: mode 1 with facing pages, else mode 0.
    static Position start(bool facing);
    // Each move gives nothing when it changes nothing (already on the first or last page).
    static std::optional<Position> first(const Position &from, int pageCount, bool facing);
    static std::optional<Position> previous(const Position &from, int pageCount, bool facing);
    static std::optional<Position> next(const Position &from, int pageCount, bool facing);
    static std::optional<Position> last(const Position &from, int pageCount, bool facing);
    // The position that shows `page` (the pair that holds it with facing pages).
    static Position showing(int page, int pageCount, bool facing);
    // The pages a position shows (the second is 0 unless mode 2).
    static int firstShown(const Position &p) { return p.current; }
    static int secondShown(const Position &p) { return p.mode == Pair ? p.current + 1 : 0; }

    // The texts and visibility of the three labels of the navigation bar.
    struct Labels
    {
        QString left, middle, right;
        bool leftVisible = false, middleVisible = false, rightVisible = false;
        bool operator==(const Labels &) const = default;
    };
    // At the start: facing pages show the left and right labels ("封面", "封底") and hide the
    // middle one ("封底"); single pages the other way round.
    static Labels startLabels(bool facing);
    // The labels after a move (starting from the labels shown before).
    static Labels labels(const Labels &before, int current, int pageCount, bool facing);
    // "第%d页".
    static QString pageText(int page);
};
