/*
 * Turns a template's page count and kind bits into the dialog's question, and the dialog's answer
 * into a number of blank pages.
 */
#include "pagecountchoice.h"

#include <algorithm>

int PageCountChoice::initialPageCount() const
{
    // Doubling in 64 bits cannot overflow; 30 template pages give 60, 250 give 400, 500 stay 500.
    const qint64 doubled = 2 * qint64(m_templatePageCount);
    return int(std::clamp<qint64>(doubled, kMinPages, maxPages()));
}

PageCountQuestion PageCountChoice::question() const
{
    PageCountQuestion q;
    q.asksPageCount = asksPageCount();
    q.asksColour = asksColour();
    q.initialPageCount = initialPageCount();
    q.minPages = kMinPages;
    q.maxPages = maxPages();
    return q;
}

int PageCountChoice::blankPagesFor(const PageCountAnswer &answer) const
{
    if (!asksPageCount() || answer.pageCount <= m_templatePageCount)
        return 0;
    return std::min(answer.pageCount, maxPages()) - m_templatePageCount;
}
