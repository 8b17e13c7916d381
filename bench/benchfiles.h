#pragma once
// What the benchmark programs share to set up their input: a folder for generated files that is
// kept between runs (encoding camera-sized photos takes a while), a camera-like photo written there
// once, and a template source whose package is the template's folder written in place.
#include "templatesource.h"
#include "testphotos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace benchfiles {

// "<temporary folder>/lv-bench-<name>/", made when missing.
inline QString cacheDir(const QString &name)
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/lv-bench-" + name + '/';
    QDir().mkpath(d);
    return d;
}

// The photo `name` in `dir`: a camera-like JPEG of `size`, written under another name first so that
// an interrupted run leaves no half a file.
inline QString ensurePhoto(const QString &dir, const QString &name, const QSize &size, int seed, int grain)
{
    const QString path = dir + name;
    if (QFileInfo::exists(path))
        return path;
    const QString tmp = path + ".part";
    photoLike(size, seed, grain).save(tmp, "JPG", 92);
    QFile::rename(tmp, path);
    return path;
}

// A template whose package download leaves a stand-in file and whose unpacking writes the
// template's folder as an unpacked package would leave it (writeFolder).
class FolderTemplate : public TemplateSource
{
public:
    bool download(const QString &, const QString &localFile) override
    {
        QDir().mkpath(QFileInfo(localFile).path());
        QFile f(localFile);
        return f.open(QIODevice::WriteOnly) && f.write("PK") == 2;
    }
    bool unpack(const QString &, const QString &folder, const QString &) override
    {
        QDir().mkpath(folder);
        return writeFolder(folder);
    }

protected:
    virtual bool writeFolder(const QString &folder) = 0;
};

} // namespace benchfiles
