#pragma once
// Key tables of the edit data files. A record's section is described once, as a table with one row
// per key (key, member, format, default, buffer, check), and that one table drives both the writer
// and the reader, so the two cannot drift apart.
#include "coords.h"
#include "editformat.h"
#include "profile.h"

#include <QHash>
#include <QPoint>
#include <QString>

#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace recordtable {

// How a value is written and read back.
enum class Format {
    Int,      // "%d"; the leading decimal integer
    Text,     // as it stands; cut to the row's buffer, blanks at both ends removed
    Escaped,  // text with "[r]", "[n]" and "[space]" for CR, LF and a leading blank
    Decimal2, // "%.2f"; the leading floating number
    Decimal4, // "%.4f"
    Rect,     // "(%d,%d,%d,%d,)"
    Point,    // "(%d,%d,)"
};

// What a text read from a file must be to be kept. Edit files are outside input (damaged, edited by
// hand); a refused value reads as the row's default, as if its key were missing.
enum class Check {
    None,
    LocalFile,  // a path opened later: it must not name a device, a FIFO, a socket or a folder
    PlainName,  // joined into a path as one name: no separator, no "..", no drive
    RemoteName, // a server name: relative, no ".." segment
};

// Written and read, only written (the reader leaves the member as it is), or only read (the writer
// stores it itself, because its stored form depends on more than the member).
enum class Use { Both, WriteOnly, ReadOnly };

template <typename R> struct Field
{
    // A member of the record, or a const member function whose result is written (never read).
    using Member = std::variant<int R::*, unsigned char R::*, float R::*, QString R::*, PixRect R::*, QPoint R::*,
                                int (R::*)() const>;

    QString key;
    Member member;
    Format format = Format::Int;
    int defaultInt = 0;  // read default of an integer
    QString defaultText; // read default of every other format
    int buffer = editformat::kTextBuffer;
    Use use = Use::Both;
    Check check = Check::None;
};

template <typename R> using Table = std::vector<Field<R>>;

// Row builders: the format is in the name, the default follows the member.
template <typename R> Field<R> integer(const char *key, int R::*m, int def = 0, Use use = Use::Both)
{
    return {QLatin1String(key), m, Format::Int, def, {}, editformat::kTextBuffer, use};
}
template <typename R> Field<R> byte(const char *key, unsigned char R::*m)
{
    return {QLatin1String(key), m, Format::Int};
}
// A value the record computes, such as the number of layers of a page; written, not read.
template <typename R> Field<R> computed(const char *key, int (R::*get)() const)
{
    return {QLatin1String(key), get, Format::Int, 0, {}, editformat::kTextBuffer, Use::WriteOnly};
}
template <typename R>
Field<R> text(const char *key, QString R::*m, const char *def = "", Check check = Check::None, Use use = Use::Both)
{
    return {QLatin1String(key), m, Format::Text, 0, QLatin1String(def), editformat::kTextBuffer, use, check};
}
template <typename R> Field<R> escaped(const char *key, QString R::*m, int buffer)
{
    return {QLatin1String(key), m, Format::Escaped, 0, {}, buffer};
}
template <typename R> Field<R> decimal2(const char *key, float R::*m, const char *def)
{
    return {QLatin1String(key), m, Format::Decimal2, 0, QLatin1String(def)};
}
template <typename R> Field<R> decimal4(const char *key, float R::*m, const char *def)
{
    return {QLatin1String(key), m, Format::Decimal4, 0, QLatin1String(def)};
}
template <typename R> Field<R> rect(const char *key, PixRect R::*m, const char *def = "")
{
    return {QLatin1String(key), m, Format::Rect, 0, QLatin1String(def)};
}
template <typename R> Field<R> point(const char *key, QPoint R::*m, const char *def = "")
{
    return {QLatin1String(key), m, Format::Point, 0, QLatin1String(def)};
}

// The stored text of a value, and a value from its stored text.
QString formatted(Format format, int v);
QString formatted(Format format, float v);
QString formatted(Format format, const QString &v);
QString formatted(Format format, const PixRect &v);
QString formatted(Format format, const QPoint &v);
void parse(Format format, const QString &text, float &v);
void parse(Format format, const QString &text, QString &v);
void parse(Format format, const QString &text, PixRect &v);
void parse(Format format, const QString &text, QPoint &v);

// True when a value read from a file may be kept under `check`. An empty value always may.
bool passes(Check check, const QString &value);

// Writes every row of `table` but the read-only ones, in table order, into `section`.
template <typename R> void write(const QString &file, const QString &section, const R &record, const Table<R> &table)
{
    for (const Field<R> &f : table) {
        if (f.use == Use::ReadOnly)
            continue;
        const QString value = std::visit(
            [&](auto m) -> QString {
                if constexpr (std::is_member_function_pointer_v<decltype(m)>)
                    return formatted(f.format, (record.*m)());
                else if constexpr (std::is_same_v<decltype(m), unsigned char R::*>)
                    return formatted(f.format, int(record.*m));
                else
                    return formatted(f.format, record.*m);
            },
            f.member);
        Profile::writeString(file, section, f.key, value);
    }
}

// Reads the sections of one edit file. A file that exists but is not a regular file of at most
// editformat::kMaxEditFileBytes (a device, a FIFO, a folder, a damaged giant) reads as a missing
// file: every key gives its default, and nothing waits on it.
class Reader
{
public:
    explicit Reader(const QString &path);
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    int readInt(const QString &section, const QString &key, int def = 0) const;
    QString readText(const QString &section, const QString &key, const QString &def, int buffer) const;

    // Reads every row of `table` but the write-only ones from `section` into `record`. A missing
    // section gives the defaults (without looking up each of its keys).
    template <typename R> void read(const QString &section, R &record, const Table<R> &table) const
    {
        const bool present = hasSection(section);
        for (const Field<R> &f : table) {
            if (f.use == Use::WriteOnly)
                continue;
            std::visit(
                [&](auto m) {
                    using M = decltype(m);
                    if constexpr (std::is_member_function_pointer_v<M>) {
                        // computed values are not read back
                    } else if constexpr (std::is_same_v<M, int R::*>) {
                        record.*m = present ? readInt(section, f.key, f.defaultInt) : f.defaultInt;
                    } else if constexpr (std::is_same_v<M, unsigned char R::*>) {
                        record.*m =
                            static_cast<unsigned char>(present ? readInt(section, f.key, f.defaultInt) : f.defaultInt);
                    } else {
                        QString value = present ? readText(section, f.key, f.defaultText, f.buffer) : f.defaultText;
                        if (!keeps(f.check, value))
                            value = f.defaultText;
                        parse(f.format, value, record.*m);
                    }
                },
                f.member);
        }
    }

    // How many entries of a stated count are read. A count up to `cap` stands, and a missing
    // section among its entries gives a record of defaults. A count beyond the cap is damage: then
    // no entry past the file's last section named prefix + number + suffix is read (all beyond it
    // would be defaults), and none past the cap.
    struct Count
    {
        int entries = 0;
        bool truncated = false; // the count was beyond its cap
    };
    Count count(int stated, int cap, const QString &prefix = QString(), const QString &suffix = QString()) const;

    bool hasSection(const QString &section) const;

private:
    // passes(), remembering the paths already looked at on disk: template masks repeat on every page.
    bool keeps(Check check, const QString &value) const;
    // The highest number n of a section named prefix + n + suffix, 0 when there is none.
    int lastSection(const QString &prefix, const QString &suffix) const;

    QString m_path;
    bool m_usable = false;
    ProfileReadScope m_scope; // one look at the file on disk for all its keys
    // Highest section numbers by prefix and suffix, built from the section names at the first
    // damaged count.
    mutable std::optional<QHash<QString, int>> m_lastNumbers;
    mutable QHash<QString, bool> m_localFiles; // path -> may be kept
};

} // namespace recordtable
