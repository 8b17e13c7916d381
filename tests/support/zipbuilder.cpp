/*
 * Builds test archives in two ways. Ordinary ones go through minizip, where each member is opened,
 * written and closed in turn before the archive itself is closed. The others are assembled or
 * patched as little-endian bytes with the put, get and set helpers, so their headers can disagree
 * with the data. The bool results turn false at the first step that fails.
 */
#include "zipbuilder.h"

#include <QFile>

#include <zip.h>

namespace {
constexpr uLong kUnixMadeBy = (3u << 8) | 20u; // "version made by": Unix, zip 2.0
constexpr uLong kSymlinkMode = 0120777u;

quint32 crcOf(const QByteArray &data);

// Opens one member for writing; its data and the close call must follow before the next one is
// opened.
bool openMember(zipFile zf, const ZipMember &m)
{
    zip_fileinfo info{};
    uLong madeBy = 0;
    if (m.symlink) {
        // The Unix mode sits in the high 16 bits of the external attributes, giving 0xA1FF0000
        // here. Readers take it as a mode only when "made by" says Unix.
        info.external_fa = kSymlinkMode << 16;
        madeBy = kUnixMadeBy;
    }
    const int method = m.stored ? 0 : Z_DEFLATED;
    const int level = m.stored ? 0 : Z_DEFAULT_COMPRESSION;
    const char *password = m.password.isEmpty() ? nullptr : m.password.constData();
    // Traditional zip encryption puts a check value from the CRC in the header before the data, so
    // the CRC has to be known before anything is written.
    const uLong crc = password ? crcOf(m.data) : 0;
    // Negative window bits select raw deflate without a zlib header, as zip requires.
    return zipOpenNewFileInZip4_64(zf, m.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                                   -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, crc, madeBy,
                                   m.utf8Flag ? (1u << 11) : 0u, 0) == ZIP_OK;
}

bool addMembers(zipFile zf, const QList<ZipMember> &members)
{
    bool ok = true;
    for (const ZipMember &m : members) {
        // After a failure ok stays false, so the remaining members are skipped without further
        // minizip calls.
        ok = ok && openMember(zf, m);
        if (ok && !m.data.isEmpty())
            ok = zipWriteInFileInZip(zf, m.data.constData(), unsigned(m.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return ok;
}

void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

quint32 get16(const QByteArray &b, qsizetype at)
{
    // The uchar casts stop bytes of 0x80 and above from being sign-extended into the upper bits.
    // The caller ensures that at + 1 is inside the array.
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
}

quint32 get32(const QByteArray &b, qsizetype at)
{
    return get16(b, at) | get16(b, at + 2) << 16;
}

void set32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// CRC-32 of the zip format (reflected, polynomial 0xedb88320).
quint32 crcOf(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= uchar(c);
        // The subtraction makes a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
} // namespace

bool makeZip(const QString &path, const QList<ZipMember> &members)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    const bool ok = addMembers(zf, members);
    // zipClose stands first so that it runs, and releases the handle, even when adding a member
    // failed.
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
    // The stub shifts the archive by four bytes, but the offsets recorded in it stay as they were.
    return f.write(QByteArray("stub") + end) == end.size() + 4;
}

bool makeZerosZip(const QString &path, const QByteArray &name, quint64 size, const QList<ZipMember> &before)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = addMembers(zf, before);
    zip_fileinfo info{};
    // The last argument turns on zip64 for sizes that do not fit the 32-bit field, and must be
    // decided before the data is written.
    ok = ok && zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_BEST_SPEED, size >= 0xffffffffu) == ZIP_OK;
    const QByteArray zeros(1 << 20, '\0');
    for (quint64 left = size; ok && left > 0;) {
        // Each pass writes at most 1 MiB from the same buffer: a size of 2.5 MiB takes two full
        // chunks and one of half that. Size 0 writes nothing and leaves an empty member.
        const unsigned n = unsigned(qMin<quint64>(left, quint64(zeros.size())));
        ok = zipWriteInFileInZip(zf, zeros.constData(), n) == ZIP_OK;
        left -= n;
    }
    ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

bool setDeclaredSize(const QString &path, int index, quint32 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const QByteArray central("PK\x01\x02", 4);
    qsizetype at = bytes.indexOf(central);
    // A central header has 46 fixed bytes, so the search for the next one resumes behind them.
    // Index 0 keeps the first match.
    for (int i = 0; at >= 0 && i < index; ++i)
        at = bytes.indexOf(central, at + 46);
    if (at < 0 || at + 46 > bytes.size())
        return false;
    // Offset 24 holds the uncompressed size and offset 42 the position of the local header, whose
    // own copy of the size is at offset 22. The compressed size and CRC are left alone.
    set32(bytes, at + 24, size);
    const quint32 local = get32(bytes, at + 42);
    if (local + 30 > quint32(bytes.size()))
        return false;
    set32(bytes, local + 22, size);
    // The length has not changed, so writing from the start replaces the whole file without
    // truncating it.
    f.seek(0);
    return f.write(bytes) == bytes.size();
}

// The record takes 30 bytes plus name and data. With a 5-byte name and 10 bytes of data it is 45
// long, so a record appended to it starts at offset 45.
QByteArray storedRecord(const QByteArray &name, const QByteArray &data)
{
    QByteArray out("PK\x03\x04", 4);
    put16(out, 20); // version needed
    put16(out, 0);  // flags
    put16(out, 0);  // stored
    put32(out, 0);  // time, date
    put32(out, crcOf(data));
    put32(out, quint32(data.size()));
    put32(out, quint32(data.size()));
    put16(out, quint32(name.size()));
    put16(out, 0); // no extra field
    return out + name + data;
}

bool writeRawZip(const QString &path, const QByteArray &body, const QList<RawEntry> &entries)
{
    QByteArray directory;
    for (const RawEntry &e : entries) {
        directory.append("PK\x01\x02", 4);
        put16(directory, 20); // made by
        put16(directory, 20); // needed
        put16(directory, 0);  // flags
        put16(directory, 0);  // stored
        put32(directory, 0);  // time, date
        put32(directory, crcOf(e.data));
        put32(directory, quint32(e.data.size()));
        put32(directory, quint32(e.data.size()));
        put16(directory, quint32(e.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        // The offset is written unchecked, which lets entries overlap or share a record.
        put32(directory, e.offset);
        directory.append(e.name);
    }
    QByteArray end("PK\x05\x06", 4);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(entries.size()));
    put16(end, quint32(entries.size()));
    put32(end, quint32(directory.size()));
    // The directory starts right where the body ends, so the body's size is its offset.
    put32(end, quint32(body.size()));
    put16(end, 0);
    QFile f(path);
    const QByteArray all = body + directory + end;
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(all) == all.size();
}
