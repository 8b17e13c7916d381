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

class TemplateLoader
{
public:
    // dataDir + "templet/" + tpid, without a trailing '/'. Empty when tpid is not a plain
    // relative name (it comes from a product link).
    static QString templateFolder(const QString &dataDir, const QString &tpid);
    // templateFolder + "/frameini.ini"; empty for an empty folder.
    static QString frameIniPath(const QString &templateFolder);

    static TemplateMain readMain(const QString &iniPath);

    // Appends pages 1..pageCount (bounded by editformat::kMaxPages) to `pages`. Never fails:
    // a missing file or section gives defaults. An empty folder or path loads nothing.
    static void loadPages(const QString &templateFolder, const QString &iniPath, int pageCount, PageList &pages);

    // One page (1-based) of the template.
    static std::unique_ptr<CPageRecord> loadPage(const QString &templateFolder, const QString &iniPath, int page);
};
