#pragma once
// The one look at a photo or picture file before anything opens it. Names come from edit files,
// templates and the customer: a file of the kernel's (/proc/self/mem reports a size of 0 and
// passes as a regular file), a device or a FIFO must never be read as a picture.
#include <QString>

namespace imagefile {

enum class Check {
    Ok,
    NoFile,   // missing, not a regular file, or a file of /proc, /sys or /dev (links resolved)
    Empty,    // a regular file of 0 bytes: nothing to decode
    TooLarge, // more than the caller's limit
};

// Whether `path` may be opened as a picture of at most `maxBytes` bytes.
Check check(const QString &path, qint64 maxBytes);

} // namespace imagefile
