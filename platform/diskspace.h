#pragma once
// The free-space warning at start-up: the data directory's drive should keep 10000 MB free.
// Where the figure comes from is a seam: by default the file system is asked (QStorageInfo; a
// network or removable file system counts as 0), and tests put in a figure of their own (every
// test program starts with a figure of plenty, so that no test meets this machine's disk).
#include "platform_export.h"

#include <QString>
#include <functional>
#include <optional>

class PLATFORM_EXPORT DiskSpace
{
public:
    static constexpr qint64 kWarnBelowMegabytes = 10000;

    // Free megabytes (bytes / 2^20, whole) of the drive holding `dataDir`; nothing when it is not
    // a fixed disk or its free space cannot be read.
    using Provider = std::function<std::optional<qint64>(const QString &dataDir)>;
    // Replaces the figure's source for the whole program; an empty one restores the file system.
    static void setProvider(Provider provider);
    static Provider provider();
    static std::optional<qint64> freeMegabytes(const QString &dataDir);
    static std::optional<qint64> fileSystemFreeMegabytes(const QString &dataDir);

    // The drive as the message names it: the drive letter where paths have one ("d"), else the
    // mount point that holds the data directory ("/home").
    static QString driveName(const QString &dataDir);
    // The warning for `megabytes` free; empty at 10000 or more.
    static QString message(const QString &drive, qint64 megabytes);
    // The warning for the data directory, or empty when it has room (or no data directory is set).
    static QString warning(const QString &dataDir);
};

// Puts in a free-space figure for as long as it lives; the figure's source before it comes back.
class PLATFORM_EXPORT ScopedFreeSpace
{
public:
    explicit ScopedFreeSpace(std::optional<qint64> megabytes);
    ~ScopedFreeSpace();
    ScopedFreeSpace(const ScopedFreeSpace &) = delete;
    ScopedFreeSpace &operator=(const ScopedFreeSpace &) = delete;

private:
    DiskSpace::Provider m_previous;
};
