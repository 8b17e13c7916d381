#include "atomicwrite.h"

#include <QSaveFile>

bool atomicwrite::write(const QString &path, const std::function<bool(QIODevice &)> &fill)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!fill(file)) {
        file.cancelWriting();
        return false;
    }
    // A write that failed on the way makes the commit fail too.
    return file.commit();
}

bool atomicwrite::write(const QString &path, QByteArrayView bytes)
{
    return write(path, [bytes](QIODevice &out) { return out.write(bytes.data(), bytes.size()) == bytes.size(); });
}
