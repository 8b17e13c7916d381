#include "zipreader.h"

#include "atomicwrite.h"
#include "gbk.h"
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

#include <unzip.h>

namespace {

struct Member
{
    QByteArray rawName;
    bool utf8 = false; // general purpose flag bit 11: the name is UTF-8, not the ANSI code page
    bool encrypted = false;
    quint64 size = 0;
    quint64 packedSize = 0;
    unz64_file_pos pos{};
};

constexpr uLong kEncryptedFlag = 1u << 0;
constexpr uLong kUtf8Flag = 1u << 11;
constexpr quint64 kLocalHeaderSize = 30;

// Bytes of the archive that a member occupies: its local header, name, extra field and data.
struct Extent
{
    quint64 begin = 0;
    quint64 end = 0;
};

} // namespace

struct ZipReader::Private
{
    unzFile zip = nullptr;
    bool emptyArchive = false; // an archive that is only an end record: open, no members
    Error error = Error::None;
    QList<Member> members;

    bool fail(Error e);
    bool index(const ZipLimits &limits);
    bool membersAreApart();
};

bool ZipReader::Private::fail(Error e)
{
    if (zip)
        unzClose(zip);
    zip = nullptr;
    members.clear();
    error = e;
    return false;
}

// Reads every member's entry once, so name(i) and extract(i) need no walk through the central
// directory, and stops at the first entry past the limits.
bool ZipReader::Private::index(const ZipLimits &limits)
{
    quint64 total = 0;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        if (members.size() >= limits.maxMembers)
            return fail(Error::TooManyMembers);
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(Error::Unreadable);
        QByteArray name(qsizetype(info.size_filename), '\0');
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(Error::Unreadable);
        if (info.uncompressed_size > limits.maxTotalSize || total + info.uncompressed_size > limits.maxTotalSize)
            return fail(Error::TooLarge);
        total += info.uncompressed_size;
        Member m;
        m.rawName = name;
        m.utf8 = (info.flag & kUtf8Flag) != 0;
        m.encrypted = (info.flag & kEncryptedFlag) != 0;
        m.size = info.uncompressed_size;
        m.packedSize = info.compressed_size;
        if (unzGetFilePos64(zip, &m.pos) != UNZ_OK)
            return fail(Error::Unreadable);
        members.append(m);
        rc = unzGoToNextFile(zip);
    }
    // Anything but the end of the list is a damaged central directory: no half-known archive.
    return rc == UNZ_END_OF_LIST_OF_FILE || fail(Error::Unreadable);
}

// Overlapping members let a small archive name one stream many times (8 entries on one
// compressed gigabyte write 8 GiB): every member must own its bytes. Each local header is read,
// so a member whose header is damaged is found here too.
bool ZipReader::Private::membersAreApart()
{
    QList<Extent> extents;
    extents.reserve(members.size());
    for (Member &m : members) {
        int method = 0;
        int level = 0;
        if (unzGoToFilePos64(zip, &m.pos) != UNZ_OK || unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
            return fail(Error::Unreadable);
        const quint64 data = unzGetCurrentFileZStreamPos64(zip);
        const int extra = unzGetLocalExtrafield(zip, nullptr, 0);
        unzCloseCurrentFile(zip);
        const quint64 header = kLocalHeaderSize + quint64(m.rawName.size()) + quint64(qMax(extra, 0));
        if (data < header)
            return fail(Error::Unreadable);
        extents.append({data - header, data + m.packedSize});
    }
    std::sort(extents.begin(), extents.end(), [](const Extent &a, const Extent &b) { return a.begin < b.begin; });
    for (qsizetype i = 1; i < extents.size(); ++i) {
        if (extents.at(i).begin < extents.at(i - 1).end)
            return fail(Error::Overlapping);
    }
    return true;
}

namespace {
// minizip refuses an archive whose end record sits at offset 0 (a zip of no members, 22 bytes
// plus an optional comment); it is a valid archive all the same.
bool isBareEndRecord(const QString &zipPath)
{
    QFile f(zipPath);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22 || f.size() > 22 + 0xffff)
        return false;
    const QByteArray head = f.read(22);
    if (!head.startsWith(QByteArray("PK\x05\x06", 4)))
        return false;
    const auto u16 = [&](int at) { return int(uchar(head[at])) | int(uchar(head[at + 1])) << 8; };
    // no entries, and the comment accounts for the rest of the file
    return u16(8) == 0 && u16(10) == 0 && 22 + u16(20) == f.size();
}
} // namespace

ZipReader::ZipReader() : d(new Private) {}

ZipReader::~ZipReader()
{
    close();
    delete d;
}

bool ZipReader::open(const QString &zipPath, const ZipLimits &limits)
{
    close();
    d->zip = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!d->zip) {
        d->emptyArchive = isBareEndRecord(zipPath);
        return d->emptyArchive || d->fail(Error::Unreadable);
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(d->zip, &global) != UNZ_OK)
        return d->fail(Error::Unreadable);
    if (global.number_entry == 0)
        return true;
    // The end record's count is a claim (0xffff may stand for "more"); the walk counts again.
    if (global.number_entry > quint64(limits.maxMembers) && global.number_entry != 0xffff)
        return d->fail(Error::TooManyMembers);
    return d->index(limits) && d->membersAreApart();
}

void ZipReader::close()
{
    if (d->zip)
        unzClose(d->zip);
    d->zip = nullptr;
    d->emptyArchive = false;
    d->error = Error::None;
    d->members.clear();
}

bool ZipReader::isOpen() const
{
    return d->zip != nullptr || d->emptyArchive;
}

ZipReader::Error ZipReader::error() const
{
    return d->error;
}

int ZipReader::count() const
{
    return int(d->members.size());
}

QString ZipReader::name(int index) const
{
    if (index < 0 || index >= d->members.size())
        return QString();
    const Member &m = d->members.at(index);
    return m.utf8 ? QString::fromUtf8(m.rawName) : gbk::decode(m.rawName);
}

bool ZipReader::isDirectory(int index) const
{
    // On the decoded name: a GBK character may end in the byte of '\\' (0x5c).
    const QString n = name(index);
    return n.endsWith(u'/') || n.endsWith(u'\\');
}

bool ZipReader::isEncrypted(int index) const
{
    return index >= 0 && index < d->members.size() && d->members.at(index).encrypted;
}

bool ZipReader::extract(int index, const QString &targetFile, const QString &targetRoot)
{
    if (!d->zip || index < 0 || index >= d->members.size() || targetFile.isEmpty())
        return false;
    if (!targetRoot.isEmpty() && !paths::liesInside(targetFile, targetRoot))
        return false;
    if (isDirectory(index))
        return QDir().mkpath(targetFile);

    Member &m = d->members[index];
    if (m.encrypted || unzGoToFilePos64(d->zip, &m.pos) != UNZ_OK || unzOpenCurrentFile(d->zip) != UNZ_OK)
        return false;
    const QString parent = QFileInfo(targetFile).absolutePath();
    bool ok = QDir().mkpath(parent);
    // A failed or damaged member leaves the old file (or none), never a torn one. An existing file
    // is replaced through a temporary one; a new one is written in place (no copy, no sync for
    // each of a package's many small files) and removed when it fails.
    bool closed = false;
    const auto copyTo = [&](QIODevice &out) {
        quint64 total = 0;
        bool good = true;
        char buffer[64 * 1024];
        for (;;) {
            const int n = unzReadCurrentFile(d->zip, buffer, sizeof buffer);
            if (n < 0) {
                good = false;
                break;
            }
            if (n == 0)
                break;
            total += quint64(n);
            if (total > m.size || out.write(buffer, n) != n) {
                good = false;
                break;
            }
        }
        // Closing after the last byte checks the CRC.
        closed = true;
        return unzCloseCurrentFile(d->zip) == UNZ_OK && good && total == m.size;
    };
    const QFileInfo existing(targetFile);
    if (existing.exists() || existing.isSymLink()) {
        ok = ok && atomicwrite::write(targetFile, copyTo);
    } else {
        QFile fresh(targetFile);
        ok = ok && fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (ok) {
            ok = copyTo(fresh);
            fresh.close();
            ok = ok && fresh.error() == QFileDevice::NoError;
            if (!ok)
                fresh.remove();
        }
    }
    if (!closed)
        unzCloseCurrentFile(d->zip);
    return ok;
}

bool ZipReader::extractInto(int index, const QString &folder, QString *written)
{
    if (written)
        written->clear();
    if (!d->zip || index < 0 || index >= d->members.size() || folder.isEmpty())
        return false;
    const QString member = name(index);
    if (!paths::isSafeRelative(member))
        return false;
    QString relative = paths::normalize(member);
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    const QString target = paths::join(folder, relative);
    if (!extract(index, target, folder))
        return false;
    if (written)
        *written = target;
    return true;
}
