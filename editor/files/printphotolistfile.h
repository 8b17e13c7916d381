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
    // "pcount" bounded by editformat::kMaxPhotos. A missing key gives the entry's initial value
    // (a photo without "number" is still one print, not none).
    static QList<PrintPhotoEntry> read(const QString &filePath);
};
