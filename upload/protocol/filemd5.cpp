#include "filemd5.h"

#include <QCryptographicHash>
#include <QFile>

namespace {
constexpr qint64 kReadChunk = 1024; // the protocol's MD5 read; QFile's own buffer makes it cheap
}

QString filemd5::of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    char chunk[kReadChunk];
    for (;;) {
        const qint64 n = f.read(chunk, kReadChunk);
        if (n < 0)
            return {}; // a read error gives no MD5 rather than the MD5 of a part
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk, n));
    }
    return QString::fromLatin1(hash.result().toHex());
}
