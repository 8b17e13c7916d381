#pragma once
// What the page-count dialog asks and what its answer does, apart from the dialog itself.
// Bit 0 of the product kind asks for a page count, bit 1 for the print colour.
#include <QString>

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
    // The dialog starts at two pages per template page.
    int initialPageCount() const { return 2 * m_templatePageCount; }

    // The entered text as a page count in range; false (and `*pages` untouched) otherwise.
    static bool parsePageCount(const QString &text, int *pages);
    // The framework's message for an entry out of range.
    static QString rangeMessage();

    // Blank pages to insert for a chosen page count: the excess over the template's pages.
    int blankPagesFor(int chosenPageCount) const
    {
        return chosenPageCount > m_templatePageCount ? chosenPageCount - m_templatePageCount : 0;
    }

private:
    int m_kind;
    int m_templatePageCount;
};
