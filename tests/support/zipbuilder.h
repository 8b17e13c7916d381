#pragma once
// Writes real zip archives with minizip's zip interface, member by member, for tests of
// everything that reads packages; and, for shapes that no zip writer makes, archives put
// together byte by byte.
#include <QByteArray>
#include <QList>
#include <QString>

struct ZipMember
{
    QByteArray name; // bytes as stored in the archive (GBK unless utf8Flag)
    QByteArray data;
    bool utf8Flag = false; // general purpose bit 11: the name is UTF-8
    bool stored = false;   // no compression, so tests can find and damage the bytes
    bool symlink = false;  // made on Unix with the mode of a symbolic link; `data` is the link text
    QByteArray password;   // not empty: the member is encrypted with it (traditional zip crypto)
};

bool makeZip(const QString &path, const QList<ZipMember> &members);
// An archive of no members with a stub before it (as a self-extracting one has).
bool makeEmptyZipWithStub(const QString &path);
// One deflated member of `size` zero bytes, streamed: a compression bomb of any size without
// holding it in memory. `before` members come first.
bool makeZerosZip(const QString &path, const QByteArray &name, quint64 size, const QList<ZipMember> &before = {});
// Rewrites the uncompressed size that member `index` declares (central directory and local
// header), so the archive claims another size than its data inflates to.
bool setDeclaredSize(const QString &path, int index, quint32 size);

// Archives made by hand. storedRecord() is a local header with its stored data; writeRawZip()
// writes `body` and then a central directory with one entry per RawEntry, each describing stored
// `data` under `name` at `offset` in the body. Entries may point at one record or into another
// one's data, as in overlapping-entry bombs.
struct RawEntry
{
    QByteArray name;
    QByteArray data;
    quint32 offset = 0;
};
QByteArray storedRecord(const QByteArray &name, const QByteArray &data);
bool writeRawZip(const QString &path, const QByteArray &body, const QList<RawEntry> &entries);
