#pragma once
// Writing a file whole or not at all: the content goes into a temporary file beside it, which is
// flushed and renamed over the file only when all of it was written. A failure, or a writer that
// gives up, leaves the file as it was and no temporary file behind; a crash leaves the old file or
// the new one, never a torn one. Every write of order data, settings and downloads goes through it.
#include "platform_export.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

class QIODevice;

namespace atomicwrite {

// `fill` writes the content into the device it is given and says whether it all went well.
PLATFORM_EXPORT bool write(const QString &path, const std::function<bool(QIODevice &)> &fill);
PLATFORM_EXPORT bool write(const QString &path, QByteArrayView bytes);

} // namespace atomicwrite
