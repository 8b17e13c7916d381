#pragma once
// What the page-count dialog asks for a product and what its answer does to the pages.
// Bit 0 of the product kind asks for a page count, bit 1 for the print colour.
#include "editorquestions.h"

class PageCountChoice
{
public:
    static constexpr int kMinPages = 0;
    static constexpr int kMaxPages = 400;

    PageCountChoice(int productKind, int templatePageCount)
        : m_kind(productKind), m_templatePageCount(templatePageCount)
    {
    }

    // The dialog is shown at all when either bit is set.
    static bool wanted(int productKind) { return (productKind & 3) != 0; }
    bool wanted() const { return wanted(m_kind); }
    bool asksPageCount() const { return (m_kind & 1) != 0; }
    bool asksColour() const { return (m_kind & 2) != 0; }
    int templatePageCount() const { return m_templatePageCount; }

    // The highest count the dialog takes: 400, or the template's own count when that is more, so
    // that a large template can always be accepted as it is.
    int maxPages() const { return m_templatePageCount > kMaxPages ? m_templatePageCount : kMaxPages; }
    // The dialog starts at two pages per template page, within its range.
    int initialPageCount() const;
    PageCountQuestion question() const;

    // Blank pages to insert for an answer: the excess of the chosen count over the template's
    // pages. When the dialog does not ask for a count (only the colour), none.
    int blankPagesFor(const PageCountAnswer &answer) const;

private:
    int m_kind;
    int m_templatePageCount;
};
