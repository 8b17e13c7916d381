#pragma once
// Private-profile INI access: the one entry point for every ".ini" and ".spf" file.
//
// Semantics (what every caller relies on), those of the Windows profile functions:
//  - section and key names compare case-insensitively; the first occurrence wins;
//  - names and values are trimmed of blanks, which are space, tab, vertical tab and form feed (a
//    full-width space is text), by every call and in the file alike; a written line holds its value
//    trimmed; one pair of quotes around a whole value is dropped;
//  - a line without '=' names a key without a value: it reads as absent (the caller's default),
//    it is listed among the section's keys, and a write of that key replaces the line;
//  - strings are cut to fit a buffer of `bufferBytes` bytes counted in GBK (at most
//    bufferBytes - 1 bytes of text, never half a character);
//  - integers are the leading decimal digits with an optional sign ("-12abc" -> -12),
//    anything else gives 0; a missing file or key gives the default;
//  - writes keep every other line of the file (comments and blank lines too), add a
//    missing section at the end, create the file but never its folder;
//  - files are GBK (code page 936) on disk, QString in memory; a value reads back as the file holds
//    it (a character GBK has no code for reads as '?'), and lines nobody wrote keep their bytes,
//    their line ends included.
//
// A file larger than kMaxFileBytes is not read: it reads as empty (every key gives its default),
// and writes to it fail and leave it as it is; no write makes a file larger than that.
//
// Parsed files are cached process-wide (revalidated by size and modification time). A parse
// takes time linear in the file's size and memory a small multiple of it.
// Every persist is atomic (atomicwrite). Inside a ProfileBatch, writes made on the same
// thread stay in memory and each touched file is persisted once when the batch ends.
#include "platform_export.h"

#include <QString>
#include <QStringList>

class PLATFORM_EXPORT Profile
{
public:
    static constexpr int kDefaultBuffer = 256;
    // The largest file read (a last line of defence: callers that read downloaded files set
    // their own, smaller limits).
    static constexpr qint64 kMaxFileBytes = qint64(64) << 20;

    static QString readString(const QString &path, const QString &section, const QString &key,
                              const QString &defaultValue = QString(), int bufferBytes = kDefaultBuffer);
    static int readInt(const QString &path, const QString &section, const QString &key, int defaultValue = 0);

    // Write results matter to nobody in the original system, but we report them.
    static bool writeString(const QString &path, const QString &section, const QString &key, const QString &value);
    static bool writeInt(const QString &path, const QString &section, const QString &key, int value);
    // Removes one key, or a whole section with all its keys.
    static bool removeKey(const QString &path, const QString &section, const QString &key);
    static bool removeSection(const QString &path, const QString &section);

    static QStringList sectionNames(const QString &path);
    static QStringList keyNames(const QString &path, const QString &section);
    static bool hasSection(const QString &path, const QString &section);

    // Drops the cached parse of a file (after it was changed behind our back, or deleted).
    static void forget(const QString &path);
    // Drops every cached file.
    static void forgetAll();
    // How many times a file was written to disk since the program started (for tests and
    // measurements: a batch persists each touched file once).
    static quint64 persistCount();
};

// RAII read scope for loops that read many keys: inside it, each file is checked on disk once
// (the first time it is read) instead of at every read. Changes made through Profile are seen
// at once; changes made by another program during the scope are not. Thread-local, nests.
class PLATFORM_EXPORT ProfileReadScope
{
public:
    ProfileReadScope();
    ~ProfileReadScope();
    ProfileReadScope(const ProfileReadScope &) = delete;
    ProfileReadScope &operator=(const ProfileReadScope &) = delete;
};

// RAII write scope: many key writes, one persist per file.
// Batches nest; the outermost one persists. Thread-local.
class PLATFORM_EXPORT ProfileBatch
{
public:
    ProfileBatch();
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch &) = delete;
    ProfileBatch &operator=(const ProfileBatch &) = delete;

    // Persists what was written so far; true when every touched file was saved.
    bool commit();
};
