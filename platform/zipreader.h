#pragma once
// Zip archives through minizip's unzip interface.
#include "platform_export.h"

#include <QString>

// What an archive may hold before it is refused at open. Every member is later written at most at
// the size it declares, so the sum of the declared sizes bounds what extraction writes.
struct ZipLimits
{
    int maxMembers = 65535;            // the most a zip without its 64-bit extension holds
    quint64 maxTotalSize = 2ull << 30; // sum of the members' uncompressed sizes: 2 GiB
};

class PLATFORM_EXPORT ZipReader
{
public:
    enum class Error {
        None,
        Unreadable,     // missing, not a zip, or damaged
        TooManyMembers, // more members than the limits allow
        TooLarge,       // the members' sizes add up to more than the limits allow
        Overlapping,    // two members share bytes of the archive (a bomb's trick, never a real zip)
    };

    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens the archive and indexes its members; false (and error() tells why) when it cannot be
    // read or exceeds the limits.
    bool open(const QString &zipPath, const ZipLimits &limits = ZipLimits());
    void close();
    bool isOpen() const;
    Error error() const;
    int count() const;
    // Member name as stored: UTF-8 when the archive flags it so, else GBK (what Windows tools
    // write); "\" kept as in the archive.
    QString name(int index) const;
    bool isDirectory(int index) const;
    // Encrypted members cannot be extracted (there is no password to give).
    bool isEncrypted(int index) const;
    // Extracts member `index` to `targetFile`, creating its folders. Refuses (false, nothing
    // written) when `targetFile` would not lie inside `targetRoot` (if given), links resolved.
    // A failed member leaves an existing file as it was and no new one.
    bool extract(int index, const QString &targetFile, const QString &targetRoot = QString());
    // Extracts member `index` below `folder`, refusing names that leave it (absolute, "..").
    // `written` gets the path written to. False when refused or not writable.
    bool extractInto(int index, const QString &folder, QString *written = nullptr);

private:
    struct Private;
    Private *d;
};
