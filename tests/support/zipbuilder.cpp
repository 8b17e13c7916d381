#include "zipbuilder.h"

#include <QFile>

#include <zip.h>

bool makeZip(const QString &path, const QList<ZipMember> &members)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const ZipMember &m : members) {
        zip_fileinfo info{};
        const int method = m.stored ? 0 : Z_DEFLATED;
        const int level = m.stored ? 0 : Z_DEFAULT_COMPRESSION;
        ok = ok && zipOpenNewFileInZip4_64(zf, m.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                           level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                           m.utf8Flag ? (1u << 11) : 0u, 0) == ZIP_OK;
        if (ok && !m.data.isEmpty())
            ok = zipWriteInFileInZip(zf, m.data.constData(), unsigned(m.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

bool makeEmptyZipWithStub(const QString &path)
{
    if (!makeZip(path, {}))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray end = f.readAll();
    f.seek(0);
    return f.write(QByteArray("stub") + end) == end.size() + 4;
}
