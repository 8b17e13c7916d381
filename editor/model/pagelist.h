#pragma once
// The ordered pages of the open product (index 0 is page 1), owning.
#include "pagerecord.h"

#include <memory>
#include <vector>

class PageList
{
public:
    PageList() = default;
    PageList(const PageList &) = delete;
    PageList &operator=(const PageList &) = delete;
    PageList(PageList &&) = default;
    PageList &operator=(PageList &&) = default;

    int pageCount() const { return int(m_pages.size()); }
    bool isEmpty() const { return m_pages.empty(); }
    // 0-based index; nullptr outside the list.
    CPageRecord *at(int index) const;
    // 1-based page number; nullptr outside the list.
    CPageRecord *page(int number) const { return at(number - 1); }

    CPageRecord *append(std::unique_ptr<CPageRecord> page);
    // Inserts a blank page after page 1 (or as page 1 when there are none).
    CPageRecord *insertBlankPage();
    // Takes page `number` out of the list (nullptr outside it), and puts a page back as `number`.
    std::unique_ptr<CPageRecord> takePage(int number);
    CPageRecord *insertPage(int number, std::unique_ptr<CPageRecord> page);
    // Pages from 1 up, layers in list order; false at the first layer that needs a photo and has none.
    bool isComplete() const;
    // Destroys every page with everything it owns.
    void releaseAll();

    auto begin() const { return m_pages.begin(); }
    auto end() const { return m_pages.end(); }

private:
    std::vector<std::unique_ptr<CPageRecord>> m_pages;
};
