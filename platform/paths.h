#pragma once
// Path helpers. Paths in memory use '/', folders end with '/'.
#include "platform_export.h"

#include <QString>

namespace paths {
// "\" -> "/" for names that come from outside (zip members, INI values).
PLATFORM_EXPORT QString normalize(const QString &outsideName);
// Folder path with exactly one trailing '/'.
PLATFORM_EXPORT QString withSlash(const QString &folder);
// True when a file can be made in the folder: tried, not read off its permission bits (which
// say yes to the superuser, and nothing of a read-only mount).
PLATFORM_EXPORT bool canWriteIn(const QString &folder);
// Joins folder and name with one '/' between them (a doubled separator is collapsed).
PLATFORM_EXPORT QString join(const QString &folder, const QString &name);
// True when a relative outside name, after normalising, stays inside its folder:
// not empty, not absolute (no leading '/', no drive letter), no ".." segment.
PLATFORM_EXPORT bool isSafeRelative(const QString &outsideName);
// folder + name when the name is safe, else an empty string.
PLATFORM_EXPORT QString safeJoin(const QString &folder, const QString &outsideName);
// The path of `relative` ('/'-separated) inside `folder` as it is on disk. Names from templates
// and packages come from Windows, where names match without regard to case: a segment that does
// not exist as written is matched case-insensitively among the entries of its folder (the first
// by name when several match). Segments that match nothing are kept as written, so the result
// names where the file would be.
PLATFORM_EXPORT QString resolveNoCase(const QString &folder, const QString &relative);
// True when `path` exists as something other than a regular file or a link to one: a folder, a
// FIFO (opening it waits for a writer), a device such as /dev/zero (reading it never ends). One
// look at the disk, for loops over thousands of paths.
PLATFORM_EXPORT bool namesOtherThanAFile(const QString &path);
// While one lives on a thread, resolveNoCase() reads each folder's entries once and answers from
// them: loading a template names a thousand files of a few folders. For a pass over folders that
// do not change meanwhile.
class PLATFORM_EXPORT NoCaseScope
{
public:
    NoCaseScope();
    ~NoCaseScope();
    NoCaseScope(const NoCaseScope &) = delete;
    NoCaseScope &operator=(const NoCaseScope &) = delete;

    struct Cache;

private:
    Cache *m_cache;
    Cache *m_outer;
};
// The absolute path with every link resolved; a tail that does not exist yet is appended as
// written. Empty when a part of the path is a link that leads nowhere.
PLATFORM_EXPORT QString resolved(const QString &path);
// True when `path` is `root` or lies inside it, links resolved on both: a sub-folder that is a
// link to elsewhere leads outside.
PLATFORM_EXPORT bool liesInside(const QString &path, const QString &root);
// The last segment after '/' or '\'.
PLATFORM_EXPORT QString fileName(const QString &path);
// Creates the folder and all its parents; true when it exists afterwards.
PLATFORM_EXPORT bool makePath(const QString &folder);
// Creates one folder whose parent must exist (the original creates folders one level at a time);
// true when it exists afterwards, so an existing folder is fine.
PLATFORM_EXPORT bool makeDir(const QString &folder);
// Copies `source`'s bytes to `target` through a temporary file in the target's folder: the target
// holds the whole copy or stays as it was. Reads and writes 64 KiB at a time.
PLATFORM_EXPORT bool copyWhole(const QString &source, const QString &target);
} // namespace paths
