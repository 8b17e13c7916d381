#include "copylist.h"

#include "gbk.h"
#include "paths.h"
#include "profile.h"

#include <QFileInfo>

namespace {
// Read wider than the limit, so that a value that is too long is seen whole and refused instead
// of being cut into another path.
constexpr int kReadBuffer = 4096;

bool staysInside(const QString &value, const QString &folder)
{
    if (!paths::isSafeRelative(value))
        return false;
    return paths::liesInside(paths::join(folder, paths::normalize(value)), folder);
}
} // namespace

CopyList::Result CopyList::read(const QString &path, const QString &unpackDir, const QString &programDir)
{
    Result r;
    if (!QFileInfo(path).isFile())
        return r;
    Profile::forget(path); // the package has just been unpacked over it
    const int n = Profile::readInt(path, QStringLiteral("idcount"), QStringLiteral("idcount"), 0);
    if (n <= 0)
        return r;
    if (n > kMaxEntries) {
        r.status = Status::Refused;
        r.refusal = QStringLiteral("idcount=%1").arg(n);
        return r;
    }
    for (int i = 1; i <= n; ++i) {
        const QString section = QString::number(i);
        CopyEntry e{Profile::readString(path, section, QStringLiteral("sfile"), QString(), kReadBuffer),
                    Profile::readString(path, section, QStringLiteral("dfile"), QString(), kReadBuffer)};
        if (gbk::byteLength(e.sfile) > kMaxValueBytes || gbk::byteLength(e.dfile) > kMaxValueBytes) {
            r.status = Status::Refused;
            r.entries.clear();
            r.refusal = QStringLiteral("[%1] too long").arg(i);
            return r;
        }
        // A missing key reads as empty; such an entry names nothing to copy.
        if (e.sfile.isEmpty() || e.dfile.isEmpty())
            continue;
        if (!staysInside(e.sfile, unpackDir) || !staysInside(e.dfile, programDir)) {
            r.status = Status::Refused;
            r.entries.clear();
            r.refusal = QStringLiteral("[%1] %2 -> %3").arg(i).arg(e.sfile, e.dfile);
            return r;
        }
        e.sfile = paths::normalize(e.sfile);
        e.dfile = paths::normalize(e.dfile);
        r.entries.append(e);
    }
    r.status = r.entries.isEmpty() ? Status::Empty : Status::Ok;
    return r;
}

bool CopyList::isFolderEntry(const CopyEntry &entry, const QString &sourcePath)
{
    // What the package holds decides first: program files here have no extension ("Atrium"),
    // and a program directory such as "~/.local/..." must not turn every folder of the list into
    // a file copy. The rule of the dot is left for names the package does not hold.
    const QFileInfo source(sourcePath);
    if (source.isFile())
        return false;
    return source.isDir() || !entry.sfile.contains(u'.');
}
