#include "photofinder.h"

#include "autofill.h"
#include "layerrecord.h"
#include "paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <limits>

namespace photofind {

namespace {
// How a capture time is kept in the edit file: as Exif writes it.
const QString kTimeFormat = QStringLiteral("yyyy:MM:dd HH:mm:ss");

struct Candidate
{
    QString path;
    qint64 size = 0;
    mutable QDateTime taken; // read when first needed
    mutable bool read = false;

    const QDateTime &time() const
    {
        if (!read) {
            taken = autofill::exifDate(path);
            read = true;
        }
        return taken;
    }
};

// Every regular file in `folder` and below it, shallowest first, within the limits.
QList<Candidate> listFiles(const QString &folder, const Limits &limits)
{
    QList<Candidate> files;
    QList<QPair<QString, int>> queue{{folder, 0}};
    for (qsizetype next = 0; next < queue.size() && files.size() < limits.files; ++next) {
        const auto [dir, depth] = queue[next];
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo &e : entries) {
            if (e.isSymLink())
                continue;
            if (e.isDir()) {
                if (depth < limits.depth)
                    queue.append({e.filePath(), depth + 1});
            } else if (e.isFile()) {
                files.append({e.filePath(), e.size()});
                if (files.size() >= limits.files)
                    break;
            }
        }
    }
    return files;
}
} // namespace

QList<Found> find(const QString &folder, const QList<Wanted> &wanted, Limits limits)
{
    QList<Found> result(wanted.size());
    if (wanted.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return result;
    const QList<Candidate> files = listFiles(folder, limits);
    QHash<QString, QList<int>> byName;
    QHash<qint64, QList<int>> bySize;
    for (int i = 0; i < files.size(); ++i) {
        byName[QFileInfo(files[i].path).fileName().toLower()].append(i);
        bySize[files[i].size].append(i);
    }
    QSet<int> taken;
    auto pick = [&](int w, const QList<int> &among, How how, auto &&fits) {
        if (!result[w].path.isEmpty())
            return;
        for (int i : among) {
            if (!taken.contains(i) && fits(files[i])) {
                taken.insert(i);
                result[w] = {files[i].path, how};
                return;
            }
        }
    };
    // Surer matches first for every photo, so that a weaker one never takes a file a surer one needs.
    for (int w = 0; w < wanted.size(); ++w) {
        const Wanted &p = wanted[w];
        if (p.size >= 0)
            pick(w, byName.value(p.name.toLower()), How::NameAndSize,
                 [&](const Candidate &c) { return c.size == p.size; });
    }
    for (int w = 0; w < wanted.size(); ++w) {
        const Wanted &p = wanted[w];
        if (p.taken.isValid())
            pick(w, byName.value(p.name.toLower()), How::NameAndTime,
                 [&](const Candidate &c) { return c.time() == p.taken; });
    }
    for (int w = 0; w < wanted.size(); ++w) {
        const Wanted &p = wanted[w];
        if (p.size >= 0 && p.taken.isValid())
            pick(w, bySize.value(p.size), How::Renamed, [&](const Candidate &c) { return c.time() == p.taken; });
    }
    for (int w = 0; w < wanted.size(); ++w)
        pick(w, byName.value(wanted[w].name.toLower()), How::Name, [](const Candidate &) { return true; });
    return result;
}

void remember(CLayerRecord &layer, const QString &source)
{
    const QFileInfo info(source);
    const qint64 bytes = info.isFile() ? info.size() : -1;
    layer.photobytes = bytes >= 0 && bytes <= std::numeric_limits<int>::max() ? int(bytes) : -1;
    const QDateTime taken = info.isFile() ? autofill::exifDate(source) : QDateTime();
    layer.phototaken = taken.isValid() ? taken.toString(kTimeFormat) : QString();
}

Wanted remembered(const CLayerRecord &layer)
{
    Wanted w;
    w.name = paths::fileName(layer.photofile.isEmpty() ? layer.bkfile : layer.photofile);
    if (layer.photobytes >= 0)
        w.size = layer.photobytes;
    if (layer.phototaken.size() == kTimeFormat.size())
        w.taken = QDateTime::fromString(layer.phototaken, kTimeFormat);
    if (!w.taken.isValid())
        w.taken = QDateTime();
    return w;
}

} // namespace photofind
