#pragma once
// The index file of one resource library category, as the shop writes it and as it is stored
// on disk: "[main] fc=<count>", then sections "1" .. fc with "fn" (the item's name: the file
// name of its thumbnail and its full item without extension), "ss" (the thumbnail's size in
// bytes) and "bs" (the full item's size in bytes). GBK, read with the private-profile rules.
//
// The file comes from the network: names are data, never paths. An entry whose name could
// leave its folder or cannot be a file name is skipped and the rest is read; the count is capped
// and an oversized file is not read at all.
#include <QList>
#include <QString>

struct LibraryItem
{
    QString name;      // "fn", at most kMaxNameBytes bytes of GBK
    int thumbSize = 0; // "ss": a local thumbnail of another size is fetched again
    int fullSize = 0;  // "bs": kept with the item, not compared
    bool operator==(const LibraryItem &) const = default;
};

struct LibraryIndex
{
    // "fn" is read into a buffer of 20 bytes: at most 19 bytes of text, never half a character.
    static constexpr int kMaxNameBytes = 19;
    // Sections read at most; a larger "fc" lists the first kMaxItems entries.
    static constexpr int kMaxItems = 2000;
    // A larger index file is damaged or hostile: it lists nothing.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 20;

    QList<LibraryItem> items;
    int declaredCount = 0; // "fc" as the file says (0 when missing, negative or unreadable)
    int skipped = 0;       // entries up to the cap left out: no section, empty or refused name

    // Reads the index file; a missing, oversized or unreadable file gives no items.
    static LibraryIndex read(const QString &path);

    // True when a name from an index or a category page may become one file or folder name:
    // not empty, no "..", no '/' or '\', no ':' (drive letters and alternate streams), none of
    // the characters a Windows file name cannot hold (* ? " < > |) and no control character.
    static bool isSafeName(const QString &name);
};
