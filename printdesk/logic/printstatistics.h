#pragma once
// The two summaries of a print photo list: the statistics the customer looks at, grouped by
// catalogue code with free sizes grouped by their sides, and the print list string the order
// basket hands to the login, grouped by code alone.
#include "printphotoentry.h"

#include <QList>
#include <QString>

namespace printstatistics {

struct Group
{
    QString code;
    int index = 0;
    int unit = 0;
    float width = 0.0f; // of the photo that opened the group
    float height = 0.0f;
    qint64 quantity = 0;
};

// Photos of one code are one group, whatever their size. A free-size photo joins a free-size
// group only of the same unit and the same sides, also when swapped (6 x 4 and 4 x 6 are one).
QList<Group> groups(const QList<PrintPhotoEntry> &photos);
// "统计结果如下:\r\n" and one line "W*H(英寸)数量:N\r\n" (or "(厘米)") per group, in the order the
// groups were opened.
QString text(const QList<PrintPhotoEntry> &photos);

// The area in square metres a free-size photo adds to the print list: width x f x height x f x
// number, f = 0.0254 for inches and 0.01 for centimetres; other photos add none.
float area(const PrintPhotoEntry &photo);
// One element "<code><pcode>:<quantity>:<area>|" per code, from the last code met to the first;
// the area text is that of the free-size group's area sum and "0" for the others. Empty for an
// empty list.
QString printList(const QList<PrintPhotoEntry> &photos, const QString &pcode);

} // namespace printstatistics
