#include "uploadframe.h"

QByteArray uploadFrameHeader(qint64 fileSize, const QByteArray &remoteName)
{
    QByteArray h(kUploadFrameHeaderSize, '\0');
    const QByteArray digits = QByteArray::number(qMax<qint64>(0, fileSize)).left(10);
    h.replace(0, digits.size(), digits);
    h.replace(10, 8, QByteArrayLiteral("Q-Tunnel"));
    const QByteArray name = remoteName.left(kUploadFrameNameSize);
    h.replace(18, name.size(), name);
    return h;
}
