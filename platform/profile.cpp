#include "profile.h"

#include "gbk.h"
#include "numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHashSeed>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSet>
#include <QVarLengthArray>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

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

// The blanks that names and values are trimmed of: space and tab, as the Windows profile functions
// trim. A full-width space (U+3000) is text: customers indent their texts with it.
inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

QByteArrayView trimBlanks(QByteArrayView s)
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
Q_NEVER_INLINE const QString &madeDiskName(const QString &name, QString &made)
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

inline char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

QString fold(const QString &name)
{
    // Most names are lower-case ASCII already: no copy for them.
    for (QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return name.toLower();
    }
    return name;
}

quint32 hashOfFolded(QStringView folded)
{
    return quint32(qHash(folded, QHashSeed::globalSeed()));
}

// The hash of a name as the file holds it (GBK bytes), folded as fold() folds it.
quint32 hashOfName(QByteArrayView name)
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
bool sameName(QByteArrayView a, QByteArrayView b)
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
bool holdsBreak(const QString &text, bool withEquals)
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
bool validName(const QString &name, bool isKey)
{
    if (name.isEmpty() || holdsBreak(name, isKey))
        return false;
    return !isKey || (name.front() != u';' && name.front() != u'[');
}

// A section name to write, as the file will hold it; null when no file can hold it. A save names
// one section for many keys in a row: the name checked last is not checked again (the copy keeps
// its characters alive, so the same address means the same text).
const QString *checkedSection(const QString &name, QString &made)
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
QByteArrayView keyLine(QByteArrayView keyBytes, const QString &key, const QString &value, QByteArrayView end)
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
void assignBytes(QByteArray &to, QByteArrayView from)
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
qsizetype lastCloseBracket(QByteArrayView text)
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

// What a line is. A line without '=' names a key too (with an empty value), as for the Windows
// functions; blank lines, comments, "=value" and a '[' without its ']' name nothing.
LineKind kindOf(QByteArrayView content)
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

    // The trimmed value, quotes kept. A line without '=' has an empty value.
    QString value() const
    {
        const QByteArrayView t = content();
        const void *eq = std::memchr(t.data(), '=', size_t(t.size()));
        return eq ? gbk::decode(trimBlanks(t.sliced(static_cast<const char *>(eq) - t.data() + 1)))
                  : QStringLiteral("");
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

} // namespace

// Lines and sections are moved as bytes when their lists grow: every member is.
Q_DECLARE_TYPEINFO(Line, Q_RELOCATABLE_TYPE);
// A line of a file costs this much besides its bytes (a file can be millions of short lines).
static_assert(sizeof(Line) <= 32);

namespace {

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

    // The value of the line that counts for key, or null.
    const QString *value(const QString &key) const
    {
        const qsizetype at = lineOf(key);
        if (at < 0)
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

} // namespace

Q_DECLARE_TYPEINFO(Section, Q_RELOCATABLE_TYPE);

namespace {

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

void Document::parse(QByteArray file)
{
    sections = {Section()};
    source = std::move(file);
    index.clear();
    lastSectionIndex = -1;
    lastSection.clear();
    tooLarge = false;
    const QByteArrayView bytes(source);
    eol = QByteArrayLiteral("\r\n");
    const qsizetype firstBreak = bytes.indexOf('\n');
    if (firstBreak == 0 || (firstBreak > 0 && bytes.at(firstBreak - 1) != '\r'))
        eol = QByteArrayLiteral("\n");

    // The file splits into lines on its bytes (no GBK character holds a byte below 0x40). Lines
    // that name nothing are gathered into runs, each kept as one item.
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype runStart = -1;
    Section *current = &sections.last();
    const auto endRun = [&](qsizetype end) {
        if (runStart < 0)
            return;
        Line run;
        run.bytes = QByteArray::fromRawData(data + runStart, end - runStart);
        current->lines.append(std::move(run));
        runStart = -1;
    };
    qsizetype start = 0;
    while (start < size) {
        // Empty lines, the bulk of some files, need no looking at.
        const char first = data[start];
        if (first == '\n' || (first == '\r' && start + 1 < size && data[start + 1] == '\n')) {
            if (runStart < 0)
                runStart = start;
            start += first == '\n' ? 1 : 2;
            continue;
        }
        const void *nl = std::memchr(data + start, '\n', size_t(size - start));
        const qsizetype end = nl ? static_cast<const char *>(nl) - data + 1 : size;
        const QByteArrayView line(data + start, end - start);
        const LineKind kind = kindOf(contentOf(line));
        if (kind.kind == LineKind::Other) {
            if (runStart < 0)
                runStart = start;
        } else {
            endRun(start);
            if (kind.kind == LineKind::Header) {
                Section s;
                s.header = QByteArray::fromRawData(line.data(), line.size());
                s.hash = hashOfName(kind.name);
                sections.append(std::move(s));
                indexSection(sections.size() - 1, kind.name);
                current = &sections.last();
            } else {
                Line l;
                l.bytes = QByteArray::fromRawData(line.data(), line.size());
                l.hash = hashOfName(kind.name);
                l.isKey = true;
                l.eqAt = equalsAt(line);
                current->lines.append(std::move(l));
                current->index(current->lines.size() - 1, kind.name);
            }
        }
        start = end;
    }
    endRun(size);
}

QByteArray Document::serialize() const
{
    // A line without a line end (the file's last) gets the file's when a line follows it.
    const auto visit = [this](auto &&put) {
        bool open = false; // the bytes so far do not end with a line end
        const auto piece = [&](const QByteArray &b) {
            if (b.isEmpty())
                return;
            if (open)
                put(QByteArrayView(eol));
            put(QByteArrayView(b));
            open = !b.endsWith('\n');
        };
        for (const Section &s : sections) {
            piece(s.header);
            for (const Line &l : s.lines)
                piece(l.bytes);
        }
    };
    qsizetype size = 0;
    visit([&](QByteArrayView b) { size += b.size(); });
    QByteArray out(size, Qt::Uninitialized);
    char *dst = out.data();
    visit([&](QByteArrayView b) {
        std::memcpy(dst, b.data(), size_t(b.size()));
        dst += b.size();
    });
    return out;
}

bool Document::set(const QString &section, const QString &key, const QString &value)
{
    qsizetype si = sectionIndex(section);
    if (si < 0) {
        Section s;
        s.header = gbk::encode(u'[' + section + u']') + eol;
        s.hash = hashOfName(s.nameBytes());
        si = sections.size();
        sections.append(std::move(s));
        indexSection(si);
        lastSection = section;
        lastSectionIndex = si;
    }
    Section &s = sections[si];
    bool spelled = false;
    const qsizetype found = s.lineOf(key, &spelled);
    if (found >= 0) {
        Line &l = s.lines[found];
        // The file's own spelling of the name and the line's own line end stay.
        const QByteArrayView keyBytes = spelled ? QByteArrayView(l.bytes).first(key.size()) : l.keyBytes();
        const QByteArrayView line = keyLine(keyBytes, key, value, l.lineEnd());
        if (sameBytes(l.bytes, line))
            return false; // the line already reads key=value
        l.setBytes(line);
        return true;
    }
    const qsizetype at = s.insertionPoint(source);
    Line fresh;
    fresh.setBytes(keyLine(QByteArrayView(), key, value, eol));
    fresh.hash = hashOfName(fresh.keyBytes());
    fresh.isKey = true;
    // Every key line lies before `at`, so no indexed line moves.
    s.insertLine(at, std::move(fresh));
    s.index(at);
    s.cursor = qint32(at + 1);
    return true;
}

bool Document::removeKey(const QString &section, const QString &key)
{
    const qsizetype si = sectionIndex(section);
    if (si < 0)
        return false;
    Section &s = sections[si];
    const Name name(key);
    if (s.lineOf(name) < 0)
        return false;
    s.lines.removeIf([&](const Line &l) { return l.isKey && l.hash == name.hash && name.is(l.keyBytes()); });
    s.reindex();
    return true;
}

bool Document::removeSection(const QString &section)
{
    const Name name(section);
    if (sectionIndex(name) < 0)
        return false;
    // Every section of that name goes, so that a later duplicate cannot surface in its place.
    sections.removeIf(
        [&](const Section &s) { return !s.header.isEmpty() && s.hash == name.hash && name.is(s.nameBytes()); });
    reindex();
    return true;
}

enum class ChangeKind { Set, RemoveKey, RemoveSection };

bool applyChange(Document &doc, ChangeKind kind, const QString &section, const QString &key, const QString &value)
{
    switch (kind) {
    case ChangeKind::Set:
        return doc.set(section, key, value);
    case ChangeKind::RemoveKey:
        return doc.removeKey(section, key);
    case ChangeKind::RemoveSection:
        return doc.removeSection(section);
    }
    return false;
}

// The changes of a batch, kept so that they can be applied again onto a file that someone else
// wrote meanwhile. Names and values are copied into one buffer, the section once for a run of
// changes in it: a batch of thirty thousand keys holds no string of its own per key.
class ChangeLog
{
public:
    ChangeLog() = default;
    ChangeLog(ChangeLog &&other) noexcept { *this = std::move(other); }
    ChangeLog &operator=(ChangeLog &&other) noexcept
    {
        m_changes = std::exchange(other.m_changes, {});
        m_text = std::move(other.m_text);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_section = std::exchange(other.m_section, QString());
        m_sectionAt = std::exchange(other.m_sectionAt, -1);
        return *this;
    }

    void add(ChangeKind kind, const QString &section, const QString &key, const QString &value)
    {
        if (m_sectionAt < 0 || !sameText(section, m_section)) {
            m_sectionAt = append(section);
            m_section = section;
        }
        m_changes.push_back(
            {kind, m_sectionAt, int(m_section.size()), append(key), int(key.size()), append(value), int(value.size())});
    }

    void applyTo(Document &doc) const
    {
        QString section;
        qsizetype sectionAt = -1;
        for (const Change &c : m_changes) {
            if (c.sectionAt != sectionAt) {
                section = text(c.sectionAt, c.sectionSize);
                sectionAt = c.sectionAt;
            }
            applyChange(doc, c.kind, section, text(c.keyAt, c.keySize), text(c.valueAt, c.valueSize));
        }
    }

    // Empties the log but keeps its room.
    void clear()
    {
        m_changes.clear();
        m_size = 0;
        m_section.clear();
        m_sectionAt = -1;
    }

private:
    struct Change
    {
        ChangeKind kind;
        qsizetype sectionAt;
        int sectionSize;
        qsizetype keyAt;
        int keySize;
        qsizetype valueAt;
        int valueSize;
    };

    qsizetype append(const QString &s)
    {
        const qsizetype at = m_size;
        if (m_size + s.size() > m_capacity) {
            m_capacity = qMax<qsizetype>(2 * m_capacity, qMax<qsizetype>(m_size + s.size(), 4096));
            auto grown = std::make_unique_for_overwrite<QChar[]>(size_t(m_capacity));
            if (m_size)
                std::memcpy(grown.get(), m_text.get(), size_t(m_size) * sizeof(QChar));
            m_text = std::move(grown);
        }
        if (!s.isEmpty())
            std::memcpy(m_text.get() + m_size, s.constData(), size_t(s.size()) * sizeof(QChar));
        m_size += s.size();
        return at;
    }
    QString text(qsizetype at, int size) const { return QString(m_text.get() + at, size); }

    std::vector<Change> m_changes;
    std::unique_ptr<QChar[]> m_text; // the names and values, one after the other
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    QString m_section;
    qsizetype m_sectionAt = -1;
};

// ---------------------------------------------------------------------------------------------
// What the file on disk looked like when it was parsed.

struct Stamp
{
    bool exists = false;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    bool operator==(const Stamp &) const = default;
};

Stamp stampOf(const QString &path)
{
    Stamp s;
#ifdef Q_OS_WIN
    const QFileInfo fi(path);
    if (!fi.isFile())
        return s;
    s.exists = true;
    s.size = fi.size();
    s.mtimeNs = fi.lastModified().toMSecsSinceEpoch() * 1000000;
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
#endif
    return s;
}

// ---------------------------------------------------------------------------------------------
// The process-wide cache. One mutex guards it: every operation on it is short, and the upload
// queue writes the order index from its own threads.

struct Entry
{
    Document doc;
    bool loaded = false; // doc holds the parse of the file as `stamp` describes it
    qint64 weight = 0;   // the file's size, while loaded: what the cache keeps in memory for it
    Stamp stamp;
    quint64 generation = 0; // changes whenever the file's content may have changed
    quint64 lastUse = 0;
};

// Files whose stamp the calling thread checked inside its read scope: within one scope a file is
// looked at on disk once, however many keys are read from it.
struct ReadScopeState
{
    int depth = 0;
    QSet<QString> checked;
    QString lastChecked;
};
thread_local ReadScopeState t_readScope;

class Cache
{
public:
    // Parses kept in memory, by count and by the size of their files; the entries themselves (a
    // name and a stamp) stay. The file in use is always kept.
    static constexpr int kMaxLoaded = 64;
    static constexpr qint64 kMaxLoadedBytes = Profile::kMaxFileBytes;

    QMutex mutex;
    std::atomic<quint64> persists{0};

    // The file's current parse, read again when the file changed on disk. Mutex held.
    // Writers pass forWrite so that a write never builds on a parse the disk has left behind.
    Entry &current(const QString &key, bool forWrite = false)
    {
        Entry &e = entry(key);
        if (t_readScope.depth > 0) {
            const bool checked = sameText(key, t_readScope.lastChecked) || t_readScope.checked.contains(key);
            if (!forWrite && checked && e.loaded && e.generation != 0) {
                e.lastUse = ++m_clock;
                return e;
            }
            if (!checked)
                t_readScope.checked.insert(key);
            t_readScope.lastChecked = key;
        }
        const Stamp now = stampOf(key);
        if (e.generation == 0 || !(e.stamp == now)) {
            e.generation = ++m_generation;
            e.loaded = false;
            e.stamp = now;
        }
        if (!e.loaded)
            load(e, key);
        e.lastUse = ++m_clock;
        return e;
    }

    // The parse of a file handed to a batch, which changes it in place: no copy of the sections.
    // Others reading the file meanwhile parse it again from disk, which still holds what the
    // batch started from. Mutex held.
    Document take(const QString &key, quint64 *generation)
    {
        Entry &e = current(key, true);
        *generation = e.generation;
        Document doc = std::exchange(e.doc, Document());
        unload(e);
        return doc;
    }

    // True when the file is still what a batch took at `generation`. Mutex held.
    bool unchangedSince(const QString &key, quint64 generation)
    {
        const Entry *e = existing(key);
        return e && e->generation == generation && e->stamp == stampOf(key);
    }

    // Writes doc as the file's new content and makes it the cached parse. Mutex held.
    bool persist(const QString &key, Document &&doc)
    {
        // A file too large to read is not replaced by what was written into its empty parse, and no
        // write makes a file too large to read.
        if (doc.tooLarge)
            return false;
        const QByteArray bytes = doc.serialize();
        if (bytes.size() > Profile::kMaxFileBytes)
            return false;
        QSaveFile file(key);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            return false;
        }
        if (!file.commit())
            return false;
        persists.fetch_add(1, std::memory_order_relaxed);
        Entry &e = entry(key);
        unload(e);
        makeRoom(bytes.size());
        ++m_loaded;
        e.doc = std::move(doc);
        e.loaded = true;
        e.weight = bytes.size();
        m_loadedBytes += e.weight;
        e.stamp = stampOf(key);
        e.generation = ++m_generation;
        e.lastUse = ++m_clock;
        return true;
    }

    // The cached parse no longer counts, even if the file looks the same. Mutex held.
    void invalidate(const QString &key)
    {
        Entry *e = existing(key);
        if (!e)
            return;
        unload(*e);
        e->stamp = Stamp{true, -2, 0, 0}; // matches no file: the next access reads it again
    }
    void invalidateAll()
    {
        for (const std::shared_ptr<Entry> &e : std::as_const(m_entries)) {
            unload(*e);
            e->stamp = Stamp{true, -2, 0, 0};
        }
    }

private:
    // Entries stay where they are (the hash holds pointers), so the one used last is remembered:
    // a save or a restore goes to one file many times in a row.
    Entry &entry(const QString &key)
    {
        if (m_lastEntry && sameText(key, m_lastKey))
            return *m_lastEntry;
        std::shared_ptr<Entry> &slot = m_entries[key];
        if (!slot)
            slot = std::make_shared<Entry>();
        m_lastKey = key;
        m_lastEntry = slot.get();
        return *slot;
    }
    Entry *existing(const QString &key)
    {
        if (m_lastEntry && sameText(key, m_lastKey))
            return m_lastEntry;
        return m_entries.value(key).get();
    }

    void load(Entry &e, const QString &key)
    {
        unload(e);
        const qint64 size = e.stamp.exists ? e.stamp.size : 0;
        makeRoom(size);
        e.loaded = true;
        ++m_loaded;
        if (!e.stamp.exists)
            return;
        // A larger file reads as empty without being read at all.
        if (size > Profile::kMaxFileBytes) {
            e.doc.tooLarge = true;
            return;
        }
        QFile f(key);
        if (!f.open(QIODevice::ReadOnly))
            return;
        // QIODevice::read(n) allocates n bytes first: ask for the size seen (and one more, in case
        // it grew since), and only for a file that grew for the rest up to the limit.
        QByteArray bytes = f.read(size + 1);
        if (bytes.size() > size)
            bytes += f.read(Profile::kMaxFileBytes + 1 - bytes.size());
        if (bytes.size() > Profile::kMaxFileBytes) {
            e.doc.tooLarge = true;
            return;
        }
        e.weight = bytes.size();
        m_loadedBytes += e.weight;
        e.doc.parse(std::move(bytes));
    }

    void unload(Entry &e)
    {
        if (e.loaded) {
            --m_loaded;
            m_loadedBytes -= e.weight;
        }
        e.loaded = false;
        e.weight = 0;
        e.doc = Document();
    }

    // Unloads the parses used longest ago until one of `bytes` more fits.
    void makeRoom(qint64 bytes)
    {
        while (m_loaded > 0 && (m_loaded >= kMaxLoaded || m_loadedBytes + bytes > kMaxLoadedBytes)) {
            Entry *oldest = nullptr;
            for (const std::shared_ptr<Entry> &e : std::as_const(m_entries)) {
                if (e->loaded && (!oldest || e->lastUse < oldest->lastUse))
                    oldest = e.get();
            }
            if (!oldest)
                break;
            unload(*oldest);
        }
    }

    QHash<QString, std::shared_ptr<Entry>> m_entries;
    QString m_lastKey;
    Entry *m_lastEntry = nullptr;
    int m_loaded = 0;
    qint64 m_loadedBytes = 0;
    quint64 m_generation = 0;
    quint64 m_clock = 0;
};

Cache &cache()
{
    static Cache c;
    return c;
}

// The cache's name of a file: absolute, without doubled separators or "." segments. Loops that
// write one file many times pass the same string each time, so the last answer is kept. The
// answer lives until the calling thread's next call.
const QString &cacheKey(const QString &path)
{
    thread_local QString lastPath, lastKey, otherKey;
    if (!lastKey.isEmpty() && sameText(path, lastPath))
        return lastKey;
    QString key = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
    // Relative paths depend on the working folder, which may change: remember absolute ones only.
    if (!QDir::isAbsolutePath(path)) {
        otherKey = std::move(key);
        return otherKey;
    }
    lastPath = path;
    lastKey = std::move(key);
    return lastKey;
}

// ---------------------------------------------------------------------------------------------
// The batch of the calling thread: the touched files' parses, changed in place, and the changes
// made, to apply again if a file was written by someone else in the meantime.

struct Pending
{
    Document doc;
    quint64 baseGeneration = 0;
    ChangeLog log;
};

struct BatchState
{
    int depth = 0;
    // Pointers stay valid while the map grows.
    QHash<QString, std::shared_ptr<Pending>> files;
    QStringList order; // persist in the order the files were first touched
    // A finished batch's change log, emptied, for the next batch to fill without growing it again.
    ChangeLog spareLog;

    // The file found last: a save writes one file many times in a row.
    mutable QString lastKey;
    mutable Pending *lastPending = nullptr;

    Pending *find(const QString &key) const
    {
        if (files.isEmpty())
            return nullptr;
        if (lastPending && sameText(key, lastKey))
            return lastPending;
        const auto it = files.constFind(key);
        if (it == files.cend())
            return nullptr;
        lastKey = key;
        lastPending = it->get();
        return lastPending;
    }
    void clear()
    {
        if (!files.isEmpty()) {
            spareLog = std::move(files.begin().value()->log);
            spareLog.clear();
        }
        files.clear();
        order.clear();
        lastKey.clear();
        lastPending = nullptr;
    }
};

thread_local BatchState t_batch;

bool persistBatch()
{
    bool ok = true;
    Cache &c = cache();
    for (const QString &key : std::as_const(t_batch.order)) {
        Pending &p = *t_batch.files.value(key);
        QMutexLocker lock(&c.mutex);
        if (c.unchangedSince(key, p.baseGeneration)) {
            ok = c.persist(key, std::move(p.doc)) && ok;
        } else {
            // Someone else wrote the file since the batch took it: their keys stay, ours are
            // applied on top, as key-by-key writes would have done.
            Document doc = c.current(key, true).doc;
            p.log.applyTo(doc);
            ok = c.persist(key, std::move(doc)) && ok;
        }
    }
    t_batch.clear();
    return ok;
}

bool change(const QString &path, ChangeKind kind, const QString &section, const QString &key = QString(),
            const QString &value = QString())
{
    const QString &file = cacheKey(path);
    Cache &c = cache();
    if (t_batch.depth > 0) {
        Pending *p = t_batch.find(file);
        if (!p) {
            auto fresh = std::make_shared<Pending>();
            {
                QMutexLocker lock(&c.mutex);
                fresh->doc = c.take(file, &fresh->baseGeneration);
            }
            fresh->log = std::exchange(t_batch.spareLog, ChangeLog());
            p = fresh.get();
            t_batch.files.insert(file, std::move(fresh));
            t_batch.order.append(file);
        }
        applyChange(p->doc, kind, section, key, value);
        p->log.add(kind, section, key, value);
        return true;
    }
    QMutexLocker lock(&c.mutex);
    Entry &e = c.current(file, true);
    if (e.doc.tooLarge)
        return false;
    Document doc = e.doc; // implicitly shared: only the section that changes is copied
    if (!applyChange(doc, kind, section, key, value))
        return true; // nothing to change: the file stays as it is
    return c.persist(file, std::move(doc));
}

// Runs f on the parse the calling thread should see: its batch's copy, else the cached file.
template <typename F> auto withDocument(const QString &path, F f)
{
    const QString &key = cacheKey(path);
    if (const Pending *p = t_batch.find(key))
        return f(p->doc);
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    return f(c.current(key).doc);
}

// The private-profile reading of a value: one pair of matching quotes around it is dropped.
QString unquoted(const QString &value)
{
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == u'"' || q == u'\'') && value.back() == q)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

std::optional<QString> rawValue(const QString &path, const QString &section, const QString &key)
{
    // The document trims the names where it has to.
    if (section.isEmpty() || key.isEmpty())
        return std::nullopt;
    return withDocument(path, [&](const Document &doc) -> std::optional<QString> {
        const QString *v = doc.value(section, key);
        if (!v)
            return std::nullopt;
        return unquoted(*v);
    });
}

} // namespace

QString Profile::readString(const QString &path, const QString &section, const QString &key,
                            const QString &defaultValue, int bufferBytes)
{
    std::optional<QString> value = rawValue(path, section, key);
    if (!value) {
        QString d = defaultValue;
        while (!d.isEmpty() && d.back() == u' ')
            d.chop(1);
        value = d;
    }
    return gbk::truncateToBytes(*value, bufferBytes - 1);
}

int Profile::readInt(const QString &path, const QString &section, const QString &key, int defaultValue)
{
    const std::optional<QString> value = rawValue(path, section, key);
    if (!value || value->isEmpty())
        return defaultValue;
    return numbers::leadingInt(*value);
}

bool Profile::writeString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    // Copies only of what has to change: most names and values are written as they come.
    QString madeSection, madeKey;
    const QString *s = checkedSection(section, madeSection);
    const QString &k = diskName(key, madeKey);
    if (!s || !validName(k, true))
        return false;
    // Line breaks in a value would turn one key into several lines of the file.
    if (holdsBreak(value, false))
        return change(path, ChangeKind::Set, *s, k, QString(value).replace(u'\r', u' ').replace(u'\n', u' '));
    return change(path, ChangeKind::Set, *s, k, value);
}

bool Profile::writeInt(const QString &path, const QString &section, const QString &key, int value)
{
    return writeString(path, section, key, QString::number(value));
}

bool Profile::removeKey(const QString &path, const QString &section, const QString &key)
{
    QString madeSection, madeKey;
    const QString &s = diskName(section, madeSection), &k = diskName(key, madeKey);
    if (s.isEmpty() || k.isEmpty())
        return false;
    return change(path, ChangeKind::RemoveKey, s, k);
}

bool Profile::removeSection(const QString &path, const QString &section)
{
    QString made;
    const QString &s = diskName(section, made);
    if (s.isEmpty())
        return false;
    return change(path, ChangeKind::RemoveSection, s);
}

QStringList Profile::sectionNames(const QString &path)
{
    return withDocument(path, [](const Document &doc) {
        QStringList names;
        for (qsizetype i = 1; i < doc.sections.size(); ++i) {
            if (doc.sections[i].indexed)
                names.append(doc.sections[i].name());
        }
        return names;
    });
}

QStringList Profile::keyNames(const QString &path, const QString &section)
{
    return withDocument(path, [&](const Document &doc) {
        QStringList names;
        if (const Section *s = doc.find(section)) {
            for (qsizetype i = 0; i < s->lines.size(); ++i) {
                if (s->lines[i].indexed)
                    names.append(s->lines[i].keyName());
            }
        }
        return names;
    });
}

bool Profile::hasSection(const QString &path, const QString &section)
{
    return withDocument(path, [&](const Document &doc) { return doc.find(section) != nullptr; });
}

void Profile::forget(const QString &path)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.invalidate(cacheKey(path));
}

void Profile::forgetAll()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.invalidateAll();
}

quint64 Profile::persistCount()
{
    return cache().persists.load(std::memory_order_relaxed);
}

ProfileReadScope::ProfileReadScope()
{
    ++t_readScope.depth;
}

ProfileReadScope::~ProfileReadScope()
{
    if (--t_readScope.depth == 0) {
        t_readScope.checked.clear();
        t_readScope.lastChecked.clear();
    }
}

ProfileBatch::ProfileBatch()
{
    ++t_batch.depth;
}

ProfileBatch::~ProfileBatch()
{
    if (--t_batch.depth == 0)
        persistBatch();
}

bool ProfileBatch::commit()
{
    return persistBatch();
}
