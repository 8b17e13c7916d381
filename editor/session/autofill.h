#pragma once
// "自动填充": which photo goes into which empty frame. The photos are taken in the order they were
// taken (the Exif capture date, then the file's time); each frame, in page and layer order, takes
// among the next few photos the one whose shape is closest to its own, so that a portrait frame
// does not get a landscape photo cut to a sliver while a portrait one waits two places on.
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>

namespace autofill {

struct Photo
{
    QString path;
    QSize size; // as shown (upright)
    QDateTime taken;
};

struct Frame
{
    int page = 0;
    int layer = -1;
    QSize size; // the frame's rectangle
};

struct Placement
{
    int frame = -1; // index into the frames
    int photo = -1; // index into the photos as given
};

// How many of the next photos a frame chooses from.
constexpr int kLookahead = 3;

// The capture date of a JPEG's Exif block (DateTimeOriginal, else DateTime); invalid when there
// is none. Only the first 64 KiB of the file are read.
QDateTime exifDate(const QString &path);
// The Exif date, else the file's modification time.
QDateTime captureTime(const QString &path);

// The photos' indices in capture order (photos without a time keep their given order, last).
QList<int> captureOrder(const QList<Photo> &photos);

// Frames in the order given, each with the best-fitting of the next `lookahead` unused photos in
// capture order (the earliest wins a tie). Frames left when the photos run out get none.
QList<Placement> plan(const QList<Frame> &frames, const QList<Photo> &photos, int lookahead = kLookahead);

} // namespace autofill
