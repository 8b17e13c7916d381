#pragma once
// Looking for moved photos in a folder the customer picked and below it. Each missing photo is
// known by its file name and, where a copy of it is still at hand, by its size and capture time.
// A file of the same name and size is the photo; failing that one of the same name taken at the
// same moment; failing that the first one of the same name. A file of another name with the same
// size and capture time is likely the photo renamed: it is only offered, the caller asks.
#include <QDateTime>
#include <QList>
#include <QString>

class CLayerRecord;

namespace photofind {

struct Wanted
{
    QString name;     // the file name the photo had (case ignored)
    qint64 size = -1; // its size in bytes; -1 when unknown
    QDateTime taken;  // its Exif capture time; invalid when unknown
};

enum class How { None, NameAndSize, NameAndTime, Name, Renamed };

struct Found
{
    QString path; // empty when nothing was found
    How how = How::None;
};

// The walk stops at this depth below the folder and after this many files, so a folder picked by
// mistake (a whole disk) ends soon. Links are not followed.
struct Limits
{
    int depth = 6;
    int files = 20000;
};

// One answer per wanted photo, in the same order. Two photos are never given the same file.
QList<Found> find(const QString &folder, const QList<Wanted> &wanted, Limits limits = {});

// The layer takes `source` as its placed photo's own file: it remembers the file's size and
// capture time (photobytes, phototaken), unknown where they cannot be read.
void remember(CLayerRecord &layer, const QString &source);
// What the layer remembers of its photo's own file: the name of its photofile (of its backup when
// it has none), and the size and capture time when they were recorded and make sense (a value an
// edit file garbled reads as unknown).
Wanted remembered(const CLayerRecord &layer);

} // namespace photofind
