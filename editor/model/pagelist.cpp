/*
 * Keeps the product's pages in order and owns them through unique_ptr, so a pointer handed out
 * stays valid while the vector grows or shifts, until its page is destroyed. Plain lookup counts
 * from 0, but taking out and putting back count from 1. A page taken as number n and reinserted as
 * n therefore returns to its old place.
 */
#include "pagelist.h"

#include <algorithm>

CPageRecord *PageList::at(int index) const
{
    if (index < 0 || index >= pageCount())
        return nullptr;
    return m_pages[size_t(index)].get();
}

CPageRecord *PageList::append(std::unique_ptr<CPageRecord> page)
{
    if (!page)
        return nullptr;
    m_pages.push_back(std::move(page));
    return m_pages.back().get();
}

CPageRecord *PageList::insertBlankPage()
{
    // Extra pages go right after the cover, so the template's last page stays the back cover.
    const int at = m_pages.empty() ? 0 : 1;
    // Pages A, B, C become A, blank, B, C.
    auto it = m_pages.insert(m_pages.begin() + at, std::make_unique<CPageRecord>());
    return it->get();
}

std::unique_ptr<CPageRecord> PageList::takePage(int number)
{
    if (number < 1 || number > pageCount())
        return nullptr;
    auto it = m_pages.begin() + (number - 1);
    // The page is moved out first, because erase destroys whatever the slot still owns.
    std::unique_ptr<CPageRecord> page = std::move(*it);
    m_pages.erase(it);
    return page;
}

CPageRecord *PageList::insertPage(int number, std::unique_ptr<CPageRecord> page)
{
    if (!page)
        return nullptr;
    // With 3 pages, number 1 or less goes to the front and 4 or more to the end.
    const int at = std::clamp(number - 1, 0, pageCount());
    auto it = m_pages.insert(m_pages.begin() + at, std::move(page));
    return it->get();
}

bool PageList::isComplete() const
{
    for (const auto &p : m_pages) {
        if (!p->isComplete())
            return false;
    }
    return true;
}

void PageList::releaseAll()
{
    m_pages.clear();
}
