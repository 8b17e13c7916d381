#include "zipreader.h"

#include "gbk.h"
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <unzip.h>

namespace {

struct Member
{
    QByteArray rawName;
    bool utf8 = false; // general purpose flag bit 11: the name is UTF-8, not the ANSI code page
    quint64 size = 0;
    unz64_file_pos pos{};
};

constexpr uLong kUtf8Flag = 1u << 11;

// Path inside root (both cleaned and absolute), or root itself.
bool liesInside(const QString &path, const QString &root)
{
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    if (p == r)
        return true;
    return p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

} // namespace

struct ZipReader::Private
{
    unzFile zip = nullptr;
    bool emptyArchive = false; // an archive that is only an end record: open, no members
    QList<Member> members;
};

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

bool ZipReader::open(const QString &zipPath)
{
    close();
    d->zip = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!d->zip) {
        d->emptyArchive = isBareEndRecord(zipPath);
        return d->emptyArchive;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(d->zip, &global) != UNZ_OK) {
        close();
        return false;
    }
    if (global.number_entry == 0)
        return true;
    // Index every member once, so name(i) and extract(i) need no walk through the central directory.
    int rc = unzGoToFirstFile(d->zip);
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(d->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        QByteArray name(qsizetype(info.size_filename), '\0');
        if (unzGetCurrentFileInfo64(d->zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        Member m;
        m.rawName = name;
        m.utf8 = (info.flag & kUtf8Flag) != 0;
        m.size = info.uncompressed_size;
        if (unzGetFilePos64(d->zip, &m.pos) != UNZ_OK)
            break;
        d->members.append(m);
        rc = unzGoToNextFile(d->zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        close(); // a damaged central directory: no half-known archive
        return false;
    }
    return true;
}

void ZipReader::close()
{
    if (d->zip)
        unzClose(d->zip);
    d->zip = nullptr;
    d->emptyArchive = false;
    d->members.clear();
}

bool ZipReader::isOpen() const
{
    return d->zip != nullptr || d->emptyArchive;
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
    if (index < 0 || index >= d->members.size())
        return false;
    const QByteArray &n = d->members.at(index).rawName;
    return n.endsWith('/') || n.endsWith('\\');
}

bool ZipReader::extract(int index, const QString &targetFile, const QString &targetRoot)
{
    if (!d->zip || index < 0 || index >= d->members.size() || targetFile.isEmpty())
        return false;
    if (!targetRoot.isEmpty() && !liesInside(targetFile, targetRoot))
        return false;
    if (isDirectory(index))
        return QDir().mkpath(targetFile);

    Member &m = d->members[index];
    if (unzGoToFilePos64(d->zip, &m.pos) != UNZ_OK || unzOpenCurrentFile(d->zip) != UNZ_OK)
        return false;
    const QString parent = QFileInfo(targetFile).absolutePath();
    bool ok = QDir().mkpath(parent);
    // A failed or damaged member leaves the old file (or none), never a torn one.
    QSaveFile out(targetFile);
    ok = ok && out.open(QIODevice::WriteOnly);
    quint64 total = 0;
    if (ok) {
        char buffer[64 * 1024];
        for (;;) {
            const int n = unzReadCurrentFile(d->zip, buffer, sizeof buffer);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            total += quint64(n);
            if (total > m.size || out.write(buffer, n) != n) {
                ok = false;
                break;
            }
        }
    }
    // Closing after the last byte checks the CRC.
    const int closed = unzCloseCurrentFile(d->zip);
    ok = ok && closed == UNZ_OK && total == m.size;
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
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
