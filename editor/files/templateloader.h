#pragma once
// Reads a template's page definition file "frameini.ini" into page records.
#include "pagelist.h"

#include <QString>

// Product-wide settings of section "main".
struct TemplateMain
{
    int pagecount = 0;
    int pagestyle = 1;  // 1 single pages, 2 two-page spreads
    int ptstyle = 0;    // 0: a photo dropped outside every layer becomes a framed photo layer
    int pageturn = 0;   // read, not acted on
    int numlimit = 0;   // read, not acted on
    int printcolor = 0; // read, not acted on
};

// What a template may ask for, in template pixels (the pixels of its page pictures). A template
// beyond any of them is refused whole, as a damaged package.
//
// A photo book is printed at 300 dpi; 12000 pixels are 40 inches, more than the widest spread of
// any album. Layers and texts may reach beyond their page (they are cut at its edges), but not by
// more than the page's own size on each side. Text sizes are em heights: 1000 pixels are 240 pt at
// 300 dpi, letters over 3 inches high.
struct TemplateLimits
{
    static constexpr qint64 kMaxIniBytes = qint64(4) << 20; // a 1000-page definition is under 1 MB
    static constexpr int kMaxPageSide = 12000;              // declared size of a page picture
    static constexpr int kMaxLayerSide = 12000;             // width and height of a layer
    static constexpr int kMaxCoordinate = 2 * kMaxPageSide; // every edge and text position, either sign
    static constexpr double kMaxTextSize = 1000;            // font size, and line spacing either sign
    static constexpr double kMaxOutlineWidth = 200;
};

class TemplateLoader
{
public:
    // dataDir + "templet/" + tpid, without a trailing '/'. Empty when tpid is not a plain
    // relative name (it comes from a product link).
    static QString templateFolder(const QString &dataDir, const QString &tpid);
    // templateFolder + "/frameini.ini"; empty for an empty folder.
    static QString frameIniPath(const QString &templateFolder);

    // The page definition file may be read: a regular file no larger than kMaxIniBytes, or none
    // at all (its keys then read as defaults).
    static bool acceptsFile(const QString &iniPath);

    // The defaults when the file may not be read.
    static TemplateMain readMain(const QString &iniPath);

    // Appends pages 1..pageCount (bounded by editformat::kMaxPages) to `pages`. A missing file or
    // section gives defaults. A file that may not be read, or a page beyond TemplateLimits (its
    // picture, a layer, a text or its edit rectangle), refuses the whole template: nothing is
    // appended and false is returned. So is a template whose pages state more layers and texts
    // in all than editformat::kMaxProductRecords, before any record is built. An empty folder or path loads nothing.
    static bool loadPages(const QString &templateFolder, const QString &iniPath, int pageCount, PageList &pages);

    // One page (1-based) of the template; null when it is beyond TemplateLimits.
    static std::unique_ptr<CPageRecord> loadPage(const QString &templateFolder, const QString &iniPath, int page);
};
