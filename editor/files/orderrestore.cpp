#include "orderrestore.h"

#include "datadir.h"
#include "producteditfile.h"
#include "profile.h"
#include "uploadlistfile.h"

RestoredOrder OrderRestore::restoreOrder(const QString &datePath, const QString &runNumber)
{
    const ProfileReadScope readScope; // one look at the file on disk for all its keys
    RestoredOrder r;
    if (!DataDir::isPlainName(runNumber))
        return r;
    OrderInfo info = OrderInfoFile::read(OrderInfoFile::path(datePath, runNumber));
    r.basket = std::move(info.products);
    r.photonum = info.photonum;
    r.openIndex = info.openIndex;
    bool pagesTruncated = false;
    if (r.openIndex >= 0) {
        const CProductRecord &open = *r.basket[size_t(r.openIndex)];
        ProductEditFile::restorePages(ProductEditFile::path(datePath, runNumber, open.pcode, open.makeid), open.pagenum,
                                      r.pages, &pagesTruncated);
        // The editor's page count follows the pages that were really restored (the file's count is bounded).
        r.pageCount = r.pages.pageCount();
    }
    bool photosTruncated = false;
    UploadListFile::read(UploadListFile::path(datePath, runNumber), r.photos, &photosTruncated);
    r.truncated = info.truncated || pagesTruncated || photosTruncated;
    return r;
}
