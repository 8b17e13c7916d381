#include "updatepackage.h"

#include "paths.h"
#include "zipreader.h"

#include <QFile>
#include <QFileInfo>

UpdatePackage::Outcome UpdatePackage::unpack(const QString &package, const QString &folder)
{
    Outcome out;
    ZipReader zip;
    if (!zip.open(package)) {
        out.result = Result::OpenFailed;
        return out;
    }
    const int n = zip.count();
    if (n <= 0) {
        out.result = Result::NoMembers;
        return out;
    }
    for (int i = 0; i < n; ++i) {
        const QString name = zip.name(i);
        const QString target = folder + paths::normalize(name);
        // Every component of the place is resolved, not only the last: a folder on the way may be a
        // link that leads out of the update folder, and nothing there may be made writable or go.
        if (paths::isSafeRelative(name) && paths::liesInside(target, folder)) {
            const QFileInfo existing(target);
            if (existing.isFile() && !existing.isSymLink()) {
                QFile::setPermissions(target,
                                      existing.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
                QFile::remove(target);
            }
        }
        // extractInto refuses names that leave the folder, links on the way included.
        if (!zip.extractInto(i, folder)) {
            out.result = Result::ExtractFailed;
            out.target = target;
            return out;
        }
        ++out.extracted;
    }
    return out;
}
