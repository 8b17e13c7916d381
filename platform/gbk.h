#pragma once
// The one codec module: GBK on disk and on the wire, UTF-8 / QString in memory.
//
// GBK here is Windows' code page 936 (the euro sign is the single byte 0x80), one table both ways:
// every character the code page has reads back as itself; a character it lacks is written as '?',
// and a byte that starts no character reads as '?'.
//
// ASCII is the same in GBK, and most of what we convert (INI keys, numbers, paths, form replies)
// is ASCII: those parts are copied.
#include "platform_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace gbk {
PLATFORM_EXPORT QByteArray encode(const QString &text);
// Appends the GBK form of text to out (writing a file line by line without a copy of it all).
PLATFORM_EXPORT void appendEncoded(QByteArray &out, QStringView text);
// The most bytes the GBK form of `units` UTF-16 units can take.
constexpr qsizetype maxEncodedSize(qsizetype units)
{
    return 2 * units;
}
// Writes the GBK form of text at out, which has room for maxEncodedSize(text.size()) bytes;
// returns the end of what was written.
PLATFORM_EXPORT char *encodeTo(char *out, QStringView text);

PLATFORM_EXPORT QString decode(QByteArrayView bytes);
// Length of a text in GBK bytes (what the original's byte limits count).
PLATFORM_EXPORT int byteLength(const QString &text);
// The longest prefix of text whose GBK form has at most maxBytes bytes, never splitting a character.
PLATFORM_EXPORT QString truncateToBytes(const QString &text, int maxBytes);

// The characters of text that GBK lacks, each once, in the order they first appear: what would be
// written as '?'. A character beyond the basic plane (an emoji) is one entry of two units; a lone
// surrogate is one of one unit.
PLATFORM_EXPORT QStringList unencodable(QStringView text);
// text without those characters.
PLATFORM_EXPORT QString encodableOnly(QStringView text);

// True when every unit is below 0x80, so that the GBK form is the text itself.
PLATFORM_EXPORT bool isAscii(QStringView text);
PLATFORM_EXPORT bool isAscii(QByteArrayView bytes);
} // namespace gbk
