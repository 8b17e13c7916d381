#pragma once
// Zip archives through minizip's unzip interface.
#include "platform_export.h"

#include <QString>

class PLATFORM_EXPORT ZipReader
{
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool open(const QString &zipPath);
    void close();
    bool isOpen() const;
    int count() const;
    // Member name as stored (GBK decoded, "\" kept as in the archive).
    QString name(int index) const;
    bool isDirectory(int index) const;
    // Extracts member `index` to `targetFile`, creating its folders. Refuses (false, nothing
    // written) when `targetFile` would not lie inside `targetRoot` (if given).
    bool extract(int index, const QString &targetFile, const QString &targetRoot = QString());
    // Extracts member `index` below `folder`, refusing names that leave it (absolute, "..").
    // `written` gets the path written to. False when refused or not writable.
    bool extractInto(int index, const QString &folder, QString *written = nullptr);

private:
    struct Private;
    Private *d;
};
