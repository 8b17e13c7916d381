// Edit data files: a product's edit file, the order summary and the upload list, from any bytes.
#include "fuzzsupport.h"
#include "orderinfofile.h"
#include "pagelist.h"
#include "photorecord.h"
#include "producteditfile.h"
#include "profile.h"
#include "uploadlistfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("P01_1.spf"), fuzz::bytes(data, size));
    Profile::forget(path);
    PageList pages;
    bool truncated = false;
    ProductEditFile::restorePages(path, Profile::readInt(path, QStringLiteral("main"), QStringLiteral("pagecount")),
                                  pages, &truncated);
    ProductEditFile::restorePage(path, 1);
    OrderInfoFile::read(path);
    PhotoList photos;
    UploadListFile::read(path, photos, &truncated);
    Profile::forget(path);
    return 0;
}
