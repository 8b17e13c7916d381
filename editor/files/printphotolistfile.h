#pragma once
// The print photo list of a photo-print product, stored in its product edit file.
#include "printphotoentry.h"

#include <QList>
#include <QString>

class PrintPhotoListFile
{
public:
    // Section "main" key "pcount" and one section per photo ("1", "2", ...). One persist.
    static bool save(const QString &filePath, const QList<PrintPhotoEntry> &photos);
    // A missing key gives the entry's initial value (a photo without "number" is still one print,
    // not none), a missing section an entry of such values. A "pcount" beyond
    // editformat::kMaxPhotos is damage: the list is read in part and *truncated is set.
    static QList<PrintPhotoEntry> read(const QString &filePath, bool *truncated = nullptr);
};
