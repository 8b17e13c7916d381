#include "filemd5.h"

#include <QCryptographicHash>
#include <QFile>

QString filemd5::of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
