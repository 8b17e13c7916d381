#pragma once
// Which files the editor takes as photos: a file is a photo when its header names a picture
// format we decode, with a size, and its first rows decode. The check is cheap (the start of the
// data only, well under a millisecond for a camera JPEG), so it runs at every import before
// anything is backed up or recorded.
#include <QString>
#include <QStringList>

namespace photofilecheck {

// True when `path` is a regular file that decodes as a JPEG, PNG, BMP or GIF picture.
bool isPhoto(const QString &path);

// Takes the files that are not photos out of *paths and returns them (each once).
QStringList takeRefused(QStringList *paths);

// The message that names the refused files (their file names), title "提示!".
QString refusalMessage(const QStringList &paths);

} // namespace photofilecheck
