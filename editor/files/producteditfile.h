#pragma once
// The product edit file "<pcode>_<makeid>.spf": one page section per page with its layer
// and text sections.
#include "pagelist.h"

#include <QString>
#include <QStringList>

class ProductEditFile
{
public:
    // orderFolder + pcode + "_" + makeNumber + ".spf"; empty when that is not a plain file name.
    static QString path(const QString &orderFolder, const QString &pcode, const QString &makeid);
    // datePath + run + "/" + pcode + "_" + makeid + ".spf"; empty unless the run number is a plain
    // folder name too.
    static QString path(const QString &datePath, const QString &runNumber, const QString &pcode, const QString &makeid);

    // Section names: "01f", layer "01f_1f", text "01f_1t".
    static QString layerSection(int page, int layer);
    static QString textSection(int page, int text);

    // Writes page `number` (1-based) with its layers and texts; one persist. A background whose
    // picture lies outside the order folder has it copied there first, and the copy is what the
    // file names, so a restart restores it from the order itself. Sections of layers
    // and texts deleted since an earlier save stay in the file; the counts decide what is read.
    static bool savePage(const QString &filePath, int number, const CPageRecord &page);
    // Every page from 1 to the page count; one persist.
    static bool saveAll(const QString &filePath, const PageList &pages);

    // Reads pages 1..pageCount and appends them. A framed photo layer (kind 1) without photo is not
    // restored. A missing page, layer or text section reads as one of defaults. Counts beyond their
    // caps (editformat::kMaxPages, kMaxItems a page, kMaxProductRecords layers and texts in all)
    // are damage: the file is then read in part and *truncated is set, so that the customer can
    // be told.
    static void restorePages(const QString &filePath, int pageCount, PageList &pages, bool *truncated = nullptr);
    // The background pictures of pages 1..pageCount kept in the order folder (gradients, solid
    // colours, background pictures; see savePage): files to send with the order.
    static QStringList keptBackgrounds(const QString &filePath, int pageCount);
    static std::unique_ptr<CPageRecord> restorePage(const QString &filePath, int number, bool *truncated = nullptr);
};
