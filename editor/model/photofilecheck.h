#pragma once
// Which files the editor takes as photos: a file is a photo when its header names a picture
// format we decode and a small decode of it succeeds. The check is cheap (a scaled decode, no
// full-size image), so it runs at every import before anything is backed up or recorded.
#include <QString>
#include <QStringList>

namespace photofilecheck {

// True when `path` is a regular file that decodes as a JPEG, PNG, BMP or GIF picture.
bool isPhoto(const QString &path);

// Of `paths`, those that are not photos, in their order.
QStringList refused(const QStringList &paths);

// The message that names the refused files (their file names), title "提示!".
QString refusalMessage(const QStringList &paths);

} // namespace photofilecheck
