#pragma once
// The parsed form of one INI file, inside the platform library: its lines as the file holds them,
// grouped into sections, with the indexes that find a section or key by its folded name. The
// parser (profileparser.cpp) makes it from a file's bytes and back; the writer (profilewriter.*)
// changes it; profile.cpp keeps the parses of the process in its cache. Not part of the
// library's interface.
#include "gbk.h"

#include <QByteArray>
#include <QHashSeed>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace profiledoc {

// ---------------------------------------------------------------------------------------------
// Small helpers of the write and read paths, which run once per key: a save writes some thirty
// thousand keys, a restore reads as many.

// Equal memory, inline: the names and lines compared here are a few dozen bytes, too short for
// a call to pay.
Q_ALWAYS_INLINE bool sameMemory(const char *a, const char *b, qsizetype n)
{
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; ++a, ++b, --n) {
        if (*a != *b)
            return false;
    }
    return true;
}

// Equal texts; the same string handed in again is recognised without looking at its characters.
Q_ALWAYS_INLINE bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            sameMemory(reinterpret_cast<const char *>(a.constData()), reinterpret_cast<const char *>(b.constData()),
                       a.size() * qsizetype(sizeof(QChar))));
}

Q_ALWAYS_INLINE bool sameBytes(const QByteArray &a, QByteArrayView b)
{
    return a.size() == b.size() && sameMemory(a.constData(), b.data(), a.size());
}

// The blanks that names and values are trimmed of: space, tab, vertical tab and form feed, as the
// Windows profile functions trim. A full-width space (U+3000) is text: customers indent their
// texts with it.
inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

inline QByteArrayView trimBlanks(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(uchar(s[b])))
        ++b;
    while (e > b && isBlank(uchar(s[e - 1])))
        --e;
    return s.sliced(b, e - b);
}

// A name as the file will hold it: without the blanks around it, and with what GBK cannot hold
// as the '?' it becomes, so that what the cache finds is what a later run reads.
Q_NEVER_INLINE inline const QString &madeDiskName(const QString &name, QString &made)
{
    qsizetype b = 0, e = name.size();
    while (b < e && isBlank(name.at(b).unicode()))
        ++b;
    while (e > b && isBlank(name.at(e - 1).unicode()))
        --e;
    made = name.sliced(b, e - b);
    if (!gbk::isAscii(made))
        made = gbk::decode(gbk::encode(made));
    return made;
}

// The same; most names are such already and are handed back as they are, others are made in
// `made`.
Q_ALWAYS_INLINE const QString &diskName(const QString &name, QString &made)
{
    const qsizetype n = name.size();
    if (n == 0)
        return name;
    const char16_t *d = reinterpret_cast<const char16_t *>(name.constData());
    if (!isBlank(d[0]) && !isBlank(d[n - 1])) {
        // ASCII, four units at a time
        std::uint64_t high = 0;
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint64_t w;
            std::memcpy(&w, d + i, sizeof w);
            high |= w;
        }
        for (; i < n; ++i)
            high |= d[i];
        if (!(high & 0xff80ff80ff80ff80ull))
            return name;
    }
    return madeDiskName(name, made);
}

// A value without the blanks around it; most values have none and are handed back as they are.
inline const QString &trimmedValue(const QString &value, QString &made)
{
    const qsizetype n = value.size();
    if (n == 0 || (!isBlank(value.front().unicode()) && !isBlank(value.back().unicode())))
        return value;
    qsizetype b = 0, e = n;
    while (b < e && isBlank(value.at(b).unicode()))
        ++b;
    while (e > b && isBlank(value.at(e - 1).unicode()))
        --e;
    made = value.sliced(b, e - b);
    return made;
}

inline char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

inline QString fold(const QString &name)
{
    // Most names are lower-case ASCII already: no copy for them.
    for (QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return name.toLower();
    }
    return name;
}

inline quint32 hashOfFolded(QStringView folded)
{
    return quint32(qHash(folded, QHashSeed::globalSeed()));
}

// The hash of a name as the file holds it (GBK bytes), folded as fold() folds it.
inline quint32 hashOfName(QByteArrayView name)
{
    QVarLengthArray<char16_t, 64> lower(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = uchar(name[i]);
        if (c >= 0x80)
            return hashOfFolded(fold(gbk::decode(name)));
        lower[i] = lowerAscii(c);
    }
    return hashOfFolded(QStringView(lower.data(), lower.size()));
}

// Two names as the file holds them, compared as their folded texts.
inline bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (gbk::isAscii(a) && gbk::isAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (lowerAscii(uchar(a[i])) != lowerAscii(uchar(b[i])))
                return false;
        }
        return true;
    }
    return fold(gbk::decode(a)) == fold(gbk::decode(b));
}

// A name looked up: folded and hashed once.
struct Name
{
    explicit Name(const QString &name) : folded(fold(name)), hash(hashOfFolded(folded)), ascii(gbk::isAscii(folded)) {}
    QString folded;
    quint32 hash;
    bool ascii;

    // Whether the file's bytes of a name are this name.
    bool is(QByteArrayView bytes) const
    {
        if (ascii && gbk::isAscii(bytes)) {
            if (bytes.size() != folded.size())
                return false;
            const char16_t *f = reinterpret_cast<const char16_t *>(folded.constData());
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                if (lowerAscii(uchar(bytes[i])) != f[i])
                    return false;
            }
            return true;
        }
        return fold(gbk::decode(bytes)) == folded;
    }
};

// Where the first '=' of a line is, when it is among the first bytes (a key name's length, as
// Profile writes key lines); kFarEquals for none there.
constexpr quint8 kFarEquals = 0xff;
inline quint8 equalsAt(QByteArrayView line)
{
    const void *eq = std::memchr(line.data(), '=', size_t(qMin<qsizetype>(line.size(), kFarEquals)));
    return eq ? quint8(static_cast<const char *>(eq) - line.data()) : kFarEquals;
}

// Whether a key line whose first '=' is at `eqAt` is "name=..." for an ASCII name as given,
// ignoring case: the quick test of the line a look-up expects, as Profile writes it (no blanks,
// nothing else before the '='). A name holding '=' never passes: the line's byte there differs.
Q_ALWAYS_INLINE bool startsWithKey(const QByteArray &line, quint8 eqAt, const QString &name)
{
    const qsizetype n = name.size();
    if (n != eqAt)
        return false;
    const char *b = line.constData();
    const char16_t *t = reinterpret_cast<const char16_t *>(name.constData());
    qsizetype i = 0;
    // Four units at a time while the line spells them exactly, as it mostly does.
    for (; i + 4 <= n; i += 4) {
        std::uint64_t w;
        std::memcpy(&w, t + i, sizeof w);
        if (w & 0xff80ff80ff80ff80ull)
            return false; // not ASCII: the full look-up decides
        w = (w | (w >> 8)) & 0x0000ffff0000ffffull;
        const auto packed = std::uint32_t(w | (w >> 16));
        std::uint32_t bytes;
        std::memcpy(&bytes, b + i, sizeof bytes);
        if (packed != bytes)
            break;
    }
    for (; i < n; ++i) {
        const char16_t c = t[i];
        if (c >= 0x80 || lowerAscii(uchar(b[i])) != lowerAscii(c))
            return false;
    }
    return true;
}

// Whether text holds a line break, or with withEquals also a '='. Four units are tested at once:
// the lanes below 0x0e or equal to '=' are found by borrows, exactly.
inline bool holdsBreak(const QString &text, bool withEquals)
{
    constexpr std::uint64_t ones = 0x0001000100010001ull, highs = 0x8000800080008000ull;
    const char16_t *d = QStringView(text).utf16();
    const qsizetype n = text.size();
    if (n < 4) {
        for (qsizetype i = 0; i < n; ++i) {
            if (d[i] == u'\n' || d[i] == u'\r' || (withEquals && d[i] == u'='))
                return true;
        }
        return false;
    }
    const auto test = [&](qsizetype at) {
        std::uint64_t w;
        std::memcpy(&w, d + at, sizeof w);
        std::uint64_t hit = (w - ones * 0x0e) & ~w & highs;
        if (withEquals) {
            const std::uint64_t e = w ^ (ones * u'=');
            hit |= (e - ones) & ~e & highs;
        }
        return hit != 0;
    };
    for (qsizetype i = 0; i + 4 <= n; i += 4) {
        if (test(i))
            return true;
    }
    return test(n - 4); // the last units, overlapping the blocks before
}

// A section or key name the file can hold: not empty, on one line; a key also without '=' and
// not looking like a comment or a section header.
inline bool validName(const QString &name, bool isKey)
{
    if (name.isEmpty() || holdsBreak(name, isKey))
        return false;
    return !isKey || (name.front() != u';' && name.front() != u'[');
}

// A section name to write, as the file will hold it; null when no file can hold it. A save names
// one section for many keys in a row: the name checked last is not checked again (the copy keeps
// its characters alive, so the same address means the same text).
inline const QString *checkedSection(const QString &name, QString &made)
{
    thread_local QString lastValid;
    if (!name.isEmpty() && name.constData() == lastValid.constData() && name.size() == lastValid.size())
        return &name;
    const QString &s = diskName(name, made);
    if (!validName(s, false))
        return nullptr;
    if (&s == &name)
        lastValid = name;
    return &s;
}

// The line "key=value" and its line end in GBK, in a buffer of the thread's that the next call
// overwrites. The key comes as the file's bytes, or as text when keyBytes is null.
inline QByteArrayView keyLine(QByteArrayView keyBytes, const QString &key, const QString &value, QByteArrayView end)
{
    thread_local QByteArray buffer;
    const qsizetype room = (keyBytes.isNull() ? gbk::maxEncodedSize(key.size()) : keyBytes.size()) + 1 +
                           gbk::maxEncodedSize(value.size()) + 2;
    if (buffer.size() < room)
        buffer.resize(qMax<qsizetype>(room, 1024));
    char *const start = buffer.data();
    char *out = start;
    if (keyBytes.isNull()) {
        out = gbk::encodeTo(out, key);
    } else {
        std::memcpy(out, keyBytes.data(), size_t(keyBytes.size()));
        out += keyBytes.size();
    }
    *out++ = '=';
    out = gbk::encodeTo(out, value);
    for (char c : end)
        *out++ = c;
    return QByteArrayView(start, out - start);
}

// Copies bytes into a line's own buffer, reusing it when it is not shared and large enough.
inline void assignBytes(QByteArray &to, QByteArrayView from)
{
    if (!to.isDetached() || to.capacity() < from.size()) {
        to = from.toByteArray();
        return;
    }
    to.resize(from.size());
    std::memcpy(to.data(), from.data(), size_t(from.size()));
}

// ---------------------------------------------------------------------------------------------
// Reading one line of the file, on its bytes. No GBK character holds a byte below 0x40, so blanks,
// line ends, '=' and ';' are found on the bytes; only ']' (0x5d) may be the second byte of a
// character, so a header's closing bracket is looked for character by character.

// The line without its line end ("\n" or "\r\n").
inline QByteArrayView contentOf(QByteArrayView line)
{
    qsizetype n = line.size();
    if (n > 0 && line[n - 1] == '\n')
        --n;
    if (n > 0 && line[n - 1] == '\r')
        --n;
    return line.first(n);
}

// Where the last ']' of text is, stepping over two-byte characters; -1 for none.
inline qsizetype lastCloseBracket(QByteArrayView text)
{
    const char *d = text.data();
    const qsizetype n = text.size();
    if (gbk::isAscii(text)) {
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (d[i] == ']')
                return i;
        }
        return -1;
    }
    qsizetype found = -1;
    for (qsizetype i = 0; i < n;) {
        const auto b = uchar(d[i]);
        if (b == ']')
            found = i;
        const bool pair = b >= 0x81 && b <= 0xfe && i + 1 < n && uchar(d[i + 1]) >= 0x40 && uchar(d[i + 1]) != 0x7f &&
                          uchar(d[i + 1]) != 0xff;
        i += pair ? 2 : 1;
    }
    return found;
}

struct LineKind
{
    enum Kind { Other, Header, Key } kind = Other;
    QByteArrayView name; // a header's section name, a key line's key name
};

// What a line is. A line without '=' names a key too (one without a value, which reads as absent),
// as for the Windows functions; blank lines, comments, "=value" and a '[' without its ']' name
// nothing.
inline LineKind kindOf(QByteArrayView content)
{
    const QByteArrayView t = trimBlanks(content);
    if (t.isEmpty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        const qsizetype close = lastCloseBracket(t);
        if (close > 0)
            return {LineKind::Header, trimBlanks(t.sliced(1, close - 1))};
        return {};
    }
    const void *eq = std::memchr(t.data(), '=', size_t(t.size()));
    if (!eq)
        return {LineKind::Key, t};
    const qsizetype at = static_cast<const char *>(eq) - t.data();
    if (at == 0)
        return {};
    return {LineKind::Key, trimBlanks(t.first(at))};
}

// One item of a section: a key line, or a run of lines that name no key (blank lines, comments)
// kept as one piece. Every item keeps its bytes as the file holds them, line ends included, so a
// write changes only the line of the key it writes, a line nobody wrote goes back to the file
// exactly as it came, and a persist only joins bytes. A file of a million blank lines is one item.
struct Line
{
    QByteArray bytes;                // unwritten: a view of the source
    quint32 hash = 0;                // of the folded key name
    bool isKey = false;              // else a run of other lines
    bool indexed = false;            // the first line of its key in the section: the one that counts
    quint8 eqAt = kFarEquals;        // where the first '=' is (key lines)
    mutable bool valueKnown = false; // its section holds its value, as read

    QByteArrayView content() const { return contentOf(bytes); }
    QByteArrayView keyBytes() const { return kindOf(content()).name; }
    QByteArrayView lineEnd() const
    {
        const qsizetype n = bytes.size();
        if (n == 0 || bytes.at(n - 1) != '\n')
            return QByteArrayView("", 0);
        return n >= 2 && bytes.at(n - 2) == '\r' ? QByteArrayView("\r\n", 2) : QByteArrayView("\n", 1);
    }
    QString keyName() const { return gbk::decode(keyBytes()); }

    // Whether the line holds a value: a key line without '=' names its key but holds none.
    bool hasValue() const
    {
        return eqAt != kFarEquals || std::memchr(bytes.constData(), '=', size_t(bytes.size())) != nullptr;
    }
    // The trimmed value, quotes kept (empty for a line without '=').
    QString value() const
    {
        const QByteArrayView t = content();
        const void *eq = std::memchr(t.data(), '=', size_t(t.size()));
        return eq ? gbk::decode(trimBlanks(t.sliced(static_cast<const char *>(eq) - t.data() + 1))) : QString();
    }
    void setBytes(QByteArrayView line)
    {
        assignBytes(bytes, line);
        eqAt = equalsAt(line);
        valueKnown = false;
    }
};

// Open addressing over the hashes of folded names, for the sections of a file and the keys of a
// large section: a slot holds a hash and an item's index plus one (0: free). The caller compares
// the items, which keep their names; the first item of a name is the only one entered.
class NameIndex
{
public:
    template <typename Same> qsizetype find(quint32 hash, Same same) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &s = m_slots[i];
            if (s.item == 0)
                return -1;
            if (s.hash == hash && same(qsizetype(s.item - 1)))
                return qsizetype(s.item - 1);
        }
    }
    void insert(quint32 hash, qsizetype item)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        place(hash, quint32(item + 1));
        ++m_used;
    }
    void clear()
    {
        m_slots.clear();
        m_used = 0;
    }
    size_t size() const { return m_used; }

private:
    struct Slot
    {
        quint32 hash = 0;
        quint32 item = 0;
    };
    void place(quint32 hash, quint32 item)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].item != 0)
            i = (i + 1) & mask;
        m_slots[i] = {hash, item};
    }
    void grow()
    {
        const size_t grown = qMax<size_t>(16, m_slots.size() * 2);
        const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(grown));
        for (const Slot &s : old) {
            if (s.item != 0)
                place(s.hash, s.item);
        }
    }

    std::vector<Slot> m_slots; // a power of two, at most half full
    size_t m_used = 0;
};

// A unique_ptr that copies what it points to: a section's key index goes with the section.
template <typename T> class CopiedPtr
{
public:
    CopiedPtr() = default;
    CopiedPtr(const CopiedPtr &o) : m_p(o.m_p ? std::make_unique<T>(*o.m_p) : nullptr) {}
    CopiedPtr &operator=(const CopiedPtr &o)
    {
        if (this != &o)
            m_p = o.m_p ? std::make_unique<T>(*o.m_p) : nullptr;
        return *this;
    }
    CopiedPtr(CopiedPtr &&) noexcept = default;
    CopiedPtr &operator=(CopiedPtr &&) noexcept = default;

    T *get() const { return m_p.get(); }
    T &make() { return *(m_p = std::make_unique<T>()); }
    void reset() { m_p.reset(); }

private:
    std::unique_ptr<T> m_p;
};

} // namespace profiledoc

// Lines and sections are moved as bytes when their lists grow: every member is.
Q_DECLARE_TYPEINFO(profiledoc::Line, Q_RELOCATABLE_TYPE);
// A line of a file costs this much besides its bytes (a file can be millions of short lines).
static_assert(sizeof(profiledoc::Line) <= 32);

namespace profiledoc {

struct Section
{
    // Sections of up to this many key lines are searched line by line, by the hashes the lines
    // keep: most sections are small, and a hash table for each would cost more to build than all
    // the look-ups in it. (Key lines, not keys: a file of one key repeated must not be scanned.)
    static constexpr qsizetype kScanKeys = 32;

    QByteArray header;         // the header line as the file holds it; empty before the first header
    QList<Line> lines;         // the items after the header, up to the next one
    CopiedPtr<NameIndex> keys; // larger sections: folded key name -> first line holding it
    // The values read, one entry per line (those whose line says valueKnown count): taken from the
    // bytes when first read, so a write only replaces bytes and a parse nobody reads holds none.
    mutable CopiedPtr<QList<QString>> values;
    quint32 hash = 0;     // of the folded name
    bool indexed = false; // the first section of its name: the one that counts
    qint32 keyLines = 0;  // lines that hold a key
    qint32 lastKey = -1;  // new keys go after the last key line
    // Saving and restoring go through a section's keys in file order: the line after the one
    // found last is tried first. Only a hint, checked at each use.
    mutable qint32 cursor = 0;

    QByteArrayView nameBytes() const { return kindOf(contentOf(header)).name; }
    QString name() const { return gbk::decode(nameBytes()); }

    // The line that counts for a name, or -1.
    qsizetype lineOf(const Name &name) const
    {
        const auto same = [&](qsizetype i) { return name.is(lines.at(i).keyBytes()); };
        if (const NameIndex *k = keys.get())
            return k->find(name.hash, same);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line &l = lines.at(i);
            if (l.indexed && l.hash == name.hash && same(i))
                return i;
        }
        return -1;
    }

    // The key line at or after `from`, past one run of other lines, if it is the line of key.
    qsizetype hinted(qsizetype from, const QString &key) const
    {
        const qsizetype n = lines.size();
        if (from >= n)
            return -1;
        const Line *l = lines.constData() + from;
        if (!l->isKey) {
            if (++from == n || !(++l)->isKey)
                return -1;
        }
        return l->indexed && startsWithKey(l->bytes, l->eqAt, key) ? from : -1;
    }

    // The line that counts for a key as the caller gave it, or -1. The line after the one found
    // last is tried first, then the section's first key line (a restore reads a section from its
    // start again); a line "key=..." is that key's line even when the caller's key has blanks
    // around it, so only a miss needs the key trimmed.
    // With `spelled`, tells whether the line begins "key=" as the key was given.
    qsizetype lineOf(const QString &key, bool *spelled = nullptr) const
    {
        qsizetype at = hinted(cursor, key);
        if (at < 0 && cursor > 0)
            at = hinted(0, key);
        if (spelled)
            *spelled = at >= 0;
        if (at >= 0) {
            cursor = qint32(at + 1);
            return at;
        }
        return lineOfTrimmed(key);
    }

    Q_NEVER_INLINE qsizetype lineOfTrimmed(const QString &key) const
    {
        QString made;
        const QString &name = diskName(key, made);
        if (name.isEmpty())
            return -1;
        const qsizetype at = lineOf(Name(name));
        if (at >= 0)
            cursor = qint32(at + 1);
        return at;
    }

    // The value of the line that counts for key, or null (also when that line holds no value: the
    // Windows functions give the caller's default for it).
    const QString *value(const QString &key) const
    {
        const qsizetype at = lineOf(key);
        if (at < 0 || !lines.at(at).hasValue())
            return nullptr;
        if (lines.at(at).valueKnown)
            return &std::as_const(*values.get()).at(at);
        return &learnValue(at);
    }
    Q_NEVER_INLINE const QString &learnValue(qsizetype at) const
    {
        QList<QString> *v = values.get();
        if (!v) {
            v = &values.make();
            v->resize(lines.size());
        }
        Q_ASSERT(v->size() == lines.size());
        const Line &l = lines.at(at);
        QString &known = (*v)[at];
        known = l.value();
        l.valueKnown = true;
        return known;
    }

    // Inserts a line; every line after `at` moves one on.
    void insertLine(qsizetype at, Line &&line)
    {
        lines.insert(at, std::move(line));
        if (QList<QString> *v = values.get())
            v->insert(at, QString());
    }

    // Makes line `at`, which holds the key `name`, the line of that key if it is the first.
    void index(qsizetype at) { index(at, lines.at(at).keyBytes()); }
    void index(qsizetype at, QByteArrayView name)
    {
        Line &l = lines[at];
        const auto same = [&](qsizetype i) { return sameName(lines.at(i).keyBytes(), name); };
        if (NameIndex *k = keys.get()) {
            l.indexed = k->find(l.hash, same) < 0;
        } else {
            l.indexed = true;
            for (qsizetype i = 0; i < at && l.indexed; ++i) {
                const Line &o = lines.at(i);
                l.indexed = !(o.indexed && o.hash == l.hash && same(i));
            }
        }
        lastKey = qint32(at);
        ++keyLines;
        NameIndex *k = keys.get();
        if (k && l.indexed) {
            k->insert(l.hash, at);
        } else if (!k && keyLines > kScanKeys) {
            NameIndex &made = keys.make();
            for (qsizetype i = 0; i <= at; ++i) {
                if (lines.at(i).indexed)
                    made.insert(lines.at(i).hash, i);
            }
        }
    }

    // After lines were removed.
    void reindex()
    {
        keys.reset();
        values.reset();
        keyLines = 0;
        lastKey = -1;
        cursor = 0;
        for (Line &l : lines) {
            l.indexed = false;
            l.valueKnown = false;
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).isKey)
                index(i);
        }
    }

    // Where a new key goes: after the last key line, so blank lines and comments that lead into
    // the next section stay in front of it; in a section without keys, after its last line that
    // is not blank. `source` holds the bytes of the lines read from the file.
    qsizetype insertionPoint(const QByteArray &source)
    {
        if (lastKey >= 0)
            return lastKey + 1;
        for (qsizetype at = lines.size(); at > 0; --at) {
            const QByteArray &run = lines.at(at - 1).bytes;
            qsizetype end = run.size();
            while (end > 0 && (isBlank(uchar(run[end - 1])) || run[end - 1] == '\r' || run[end - 1] == '\n'))
                --end;
            if (end == 0)
                continue; // only blank lines
            // The run ends with blank lines after its last other line: split it there.
            const qsizetype lineEnd = run.indexOf('\n', end);
            if (lineEnd < 0 || lineEnd + 1 == run.size())
                return at;
            const qsizetype split = lineEnd + 1;
            const bool inSource = run.constData() >= source.constData() &&
                                  run.constData() + run.size() <= source.constData() + source.size();
            Line head = lines.at(at - 1), tail = lines.at(at - 1);
            head.bytes = inSource ? QByteArray::fromRawData(run.constData(), split) : run.first(split);
            tail.bytes =
                inSource ? QByteArray::fromRawData(run.constData() + split, run.size() - split) : run.sliced(split);
            lines[at - 1] = std::move(head);
            insertLine(at, std::move(tail));
            return at;
        }
        return 0;
    }
};

} // namespace profiledoc

Q_DECLARE_TYPEINFO(profiledoc::Section, Q_RELOCATABLE_TYPE);

namespace profiledoc {

struct Document
{
    // The file as it was read: the lines nobody wrote point into it instead of holding copies.
    // (First, so that it goes last.)
    QByteArray source;
    QList<Section> sections{Section()}; // [0]: lines before the first header
    NameIndex index;                    // folded section name -> first section of that name
    QByteArray eol = QByteArrayLiteral("\r\n");
    // The file is larger than Profile reads: it reads as empty, and is never written.
    bool tooLarge = false;
    // The section found last, as the caller spelled it: a save writes many keys of one section in
    // a row, and a restore reads them so. Only a hint, checked at each use.
    mutable QString lastSection;
    mutable qsizetype lastSectionIndex = -1;

    void parse(QByteArray bytes);
    QByteArray serialize() const; // GBK bytes, as the file holds them

    qsizetype sectionIndex(const Name &name) const
    {
        return index.find(name.hash, [&](qsizetype i) { return name.is(sections.at(i).nameBytes()); });
    }
    // The first section of a name as the caller gave it, or -1.
    qsizetype sectionIndex(const QString &section) const
    {
        if (lastSectionIndex >= 0 && sameText(section, lastSection))
            return lastSectionIndex;
        return sectionIndexTrimmed(section);
    }
    Q_NEVER_INLINE qsizetype sectionIndexTrimmed(const QString &section) const
    {
        QString made;
        const QString &name = diskName(section, made);
        if (name.isEmpty())
            return -1;
        const qsizetype at = sectionIndex(Name(name));
        if (at >= 0) {
            lastSection = section;
            lastSectionIndex = at;
        }
        return at;
    }
    const Section *find(const QString &section) const
    {
        const qsizetype at = sectionIndex(section);
        return at < 0 ? nullptr : &sections.at(at);
    }
    const QString *value(const QString &section, const QString &key) const
    {
        const Section *s = find(section);
        return s ? s->value(key) : nullptr;
    }

    bool set(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

private:
    // Enters section `at`, named `name`, into the index if it is the first of its name.
    void indexSection(qsizetype at) { indexSection(at, sections.at(at).nameBytes()); }
    void indexSection(qsizetype at, QByteArrayView name)
    {
        Section &s = sections[at];
        s.indexed = index.find(s.hash, [&](qsizetype i) { return sameName(sections.at(i).nameBytes(), name); }) < 0;
        if (s.indexed)
            index.insert(s.hash, at);
    }
    void reindex()
    {
        lastSectionIndex = -1;
        lastSection.clear();
        index.clear();
        for (qsizetype i = 1; i < sections.size(); ++i)
            indexSection(i);
    }
};

} // namespace profiledoc
