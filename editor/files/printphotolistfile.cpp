/*
 * Saves and reloads a product's list of photos to print, one numbered section per photo in list
 * order. Both directions go through photoTable(), which ties each key to its field and supplies
 * the value used when the key is missing. The count in "main" decides how many sections read()
 * visits.
 */
#include "printphotolistfile.h"

#include "editformat.h"
#include "profile.h"
#include "recordtable.h"

using namespace editformat;
using namespace recordtable;

namespace {
constexpr const char *kMain = "main";
constexpr const char *kCount = "pcount";

// One photo's section, "1", "2", ... A missing key gives the entry's initial value (a photo without
// "number" is still one print, not none).
const Table<PrintPhotoEntry> &photoTable()
{
    using P = PrintPhotoEntry;
    // clang-format off
    static const Table<P> table = {
        text("srcfile", &P::srcfile, "", Check::LocalFile),
        text("productid", &P::productid),
        integer("productindex", &P::productindex),
        decimal2("SizeW", &P::SizeW, ""),
        decimal2("SizeH", &P::SizeH, ""),
        integer("editpw", &P::editpw),
        integer("editph", &P::editph),
        decimal4("rate", &P::rate, "1"),
        integer("unit", &P::unit),
        integer("uploadindex", &P::uploadindex, -1),
        integer("number", &P::number, 1),
        integer("operate", &P::operate, 1),
        rect("rcDst", &P::rcDst),
        point("offsetSZ", &P::offsetSZ),
        integer("angle", &P::angle),
        text("datetime", &P::datetime),
        integer("AddDateTime", &P::AddDateTime),
        integer("PhotoChange", &P::PhotoChange, 1),
    };
    // clang-format on
    return table;
}
} // namespace

bool PrintPhotoListFile::save(const QString &f, const QList<PrintPhotoEntry> &photos)
{
    // Collects the count and all photo sections, so they reach the disk with the one commit() at
    // the end.
    ProfileBatch batch;
    Profile::writeInt(f, QLatin1String(kMain), QLatin1String(kCount), int(photos.size()));
    int n = 0;
    for (const PrintPhotoEntry &p : photos)
        write(f, QString::number(++n), p, photoTable());
    return batch.commit();
}

QList<PrintPhotoEntry> PrintPhotoListFile::read(const QString &f, bool *truncated)
{
    const Reader file(f);
    QList<PrintPhotoEntry> photos;
    // Bounded before reserve(), so a damaged "pcount" sets neither the memory asked for nor the
    // number of passes through the loop.
    const Reader::Count count = file.count(file.readInt(QLatin1String(kMain), QLatin1String(kCount)), kMaxPhotos);
    photos.reserve(count.entries);
    // Sections count from 1 as save() numbers them: section "1" becomes photos[0].
    for (int n = 1; n <= count.entries; ++n) {
        PrintPhotoEntry p;
        file.read(QString::number(n), p, photoTable());
        photos.append(p);
    }
    // The pointer is optional; a caller that passes none gets the partial list with no sign that
    // it was cut.
    if (truncated)
        *truncated = count.truncated;
    return photos;
}
