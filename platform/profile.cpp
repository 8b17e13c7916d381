#include "profile.h"
#include "gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSet>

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

QString fold(const QString &name)
{
    // Most names are lower-case ASCII already: no copy for them.
    for (QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return name.toLower();
    }
    return name;
}

inline bool needsTrim(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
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

// A save names one section for many keys in a row: the section name checked last is not checked
// again. The copy keeps its characters alive, so the same address means the same text.
bool validSection(const QString &name)
{
    thread_local QString lastValid;
    if (!name.isEmpty() && name.constData() == lastValid.constData() && name.size() == lastValid.size())
        return true;
    if (!validName(name, false))
        return false;
    lastValid = name;
    return true;
}

// The line "key=value" in GBK, in a buffer of the thread's that the next call overwrites.
QByteArrayView keyLine(const QString &key, const QString &value)
{
    thread_local QByteArray buffer;
    const qsizetype room = gbk::maxEncodedSize(key.size() + 1 + value.size());
    if (buffer.size() < room)
        buffer.resize(qMax<qsizetype>(room, 1024));
    char *const start = buffer.data();
    char *end = gbk::encodeTo(start, key);
    *end++ = '=';
    end = gbk::encodeTo(end, value);
    return QByteArrayView(start, end - start);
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

// The first occurrence of a name is the one that counts. True when name was new.
bool insertFirst(QHash<QString, qsizetype> &hash, const QString &name, qsizetype at)
{
    auto it = hash.find(name);
    if (it != hash.end())
        return false;
    hash.insert(name, at);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The parsed form of one file. Every line keeps its bytes as the file holds them, so a write
// changes only the line of the key it writes, a line nobody wrote goes back to the file exactly as
// it came, and a persist only joins bytes. Sections are found by hash, and keys by hash or by a
// scan of the hashes a small section's lines keep, so a file of ten thousand keys is not scanned
// per key.

// An ASCII line looked at in place: the few operations a line needs, inline. (QLatin1StringView has
// them too, but out of line and for any Latin-1, which costs more than the rest of a parse.)
struct AsciiView
{
    const char *p = nullptr;
    qsizetype n = 0;

    static bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    AsciiView trimmed() const
    {
        qsizetype b = 0, e = n;
        while (b < e && blank(p[b]))
            ++b;
        while (e > b && blank(p[e - 1]))
            --e;
        return {p + b, e - b};
    }
    bool isEmpty() const { return n == 0; }
    bool startsWith(char16_t c) const { return n > 0 && p[0] == char(c); }
    qsizetype indexOf(char16_t c) const
    {
        const void *at = n > 0 ? std::memchr(p, char(c), size_t(n)) : nullptr;
        return at ? static_cast<const char *>(at) - p : -1;
    }
    qsizetype lastIndexOf(char16_t c) const
    {
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (p[i] == char(c))
                return i;
        }
        return -1;
    }
    AsciiView mid(qsizetype at, qsizetype len = -1) const
    {
        at = qBound<qsizetype>(0, at, n);
        return {p + at, len < 0 ? n - at : qMin(len, n - at)};
    }
    AsciiView left(qsizetype len) const { return {p, qBound<qsizetype>(0, len, n)}; }
    QString toString() const { return QString::fromLatin1(p, n); }
};

// The trimmed value of a key line, quotes kept.
template <typename View> QString valueIn(View text)
{
    const View t = text.trimmed();
    return t.mid(t.indexOf(u'=') + 1).trimmed().toString();
}

struct Line
{
    QByteArray bytes;     // the line as the file holds it, no line end (unwritten: a view of the source)
    QString key;          // trimmed key name; empty for comments, blanks and other lines
    QString folded;       // the key as looked up (the same string when it is lower case already)
    quint32 hash = 0;     // of folded
    bool blank = false;   // nothing but blanks
    bool indexed = false; // the first line of its key in the section: the one that counts

    // The value is taken from the bytes when it is first read, so a write only replaces bytes.
    const QString &value() const
    {
        if (!m_valueKnown) {
            if (gbk::isAscii(bytes))
                m_value = valueIn(AsciiView{bytes.constData(), bytes.size()});
            else
                m_value = valueIn(QStringView(gbk::decode(bytes)));
            m_valueKnown = true;
        }
        return m_value;
    }
    void setBytes(QByteArrayView line)
    {
        assignBytes(bytes, line);
        m_valueKnown = false;
    }

private:
    mutable QString m_value;
    mutable bool m_valueKnown = false;
};

} // namespace

// Lines and sections are moved as bytes when their lists grow: every member is.
Q_DECLARE_TYPEINFO(Line, Q_RELOCATABLE_TYPE);

namespace {

struct Section
{
    // Sections of up to this many keys are searched line by line, by the hashes the lines keep:
    // most sections are small, and a hash table for each would cost more to build than all the
    // look-ups in it.
    static constexpr qsizetype kScanKeys = 32;

    QString name;                   // null for the lines before the first header
    QByteArray header;              // the header line as the file holds it
    QList<Line> lines;              // the lines after the header, up to the next one
    QHash<QString, qsizetype> keys; // larger sections: folded key name -> first line holding it
    bool hashed = false;            // keys is in use
    qsizetype keyCount = 0;         // distinct keys
    qsizetype lastKey = -1;         // new keys go after the last key line
    // Saving and restoring go through a section's keys in file order: the line after the one
    // found last is tried first. Only a hint, checked at each use.
    mutable qsizetype cursor = 0;

    // A cheap hash: it only spares most of the comparisons of a scan.
    static quint32 hashOf(const QString &folded)
    {
        quint32 h = quint32(folded.size());
        for (QChar c : folded)
            h = h * 31 + c.unicode();
        return h;
    }

    // The line that counts for a folded key, or -1.
    qsizetype lineOfFolded(const QString &folded, quint32 hash) const
    {
        if (hashed)
            return keys.value(folded, -1);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line &l = lines.at(i);
            if (l.indexed && l.hash == hash && sameText(l.folded, folded))
                return i;
        }
        return -1;
    }

    // Makes line `at`, which holds a key, the line of that key if it is the first.
    void index(qsizetype at)
    {
        Line &l = lines[at];
        l.folded = fold(l.key);
        l.hash = hashOf(l.folded);
        l.indexed = lineOfFolded(l.folded, l.hash) < 0;
        lastKey = at;
        if (!l.indexed)
            return;
        ++keyCount;
        if (hashed) {
            keys.insert(l.folded, at);
        } else if (keyCount > kScanKeys) {
            hashed = true;
            for (qsizetype i = 0; i <= at; ++i) {
                if (lines.at(i).indexed)
                    keys.insert(lines.at(i).folded, i);
            }
        }
    }

    void addParsed(Line &&line)
    {
        const bool isKey = !line.key.isEmpty();
        lines.append(std::move(line));
        if (isKey)
            index(lines.size() - 1);
    }

    void reindex()
    {
        keys.clear();
        hashed = false;
        keyCount = 0;
        lastKey = -1;
        cursor = 0;
        for (Line &l : lines)
            l.indexed = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines.at(i).key.isEmpty())
                index(i);
        }
    }

    // The line that holds key, or -1.
    qsizetype lineOf(const QString &key) const
    {
        if (cursor < lines.size()) {
            const Line &l = lines.at(cursor);
            if (l.indexed && sameText(l.key, key))
                return cursor++;
        }
        const QString folded = fold(key);
        const qsizetype at = lineOfFolded(folded, hashOf(folded));
        if (at >= 0)
            cursor = at + 1;
        return at;
    }

    const Line *find(const QString &key) const
    {
        const qsizetype at = lineOf(key);
        return at < 0 ? nullptr : &lines.at(at);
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
    QHash<QString, qsizetype> index;    // folded section name -> first section of that name
    QByteArray eol = QByteArrayLiteral("\r\n");
    // The section found last, as the caller spelled it: a save writes many keys of one section in
    // a row, and a restore reads them so. Only a hint, checked at each use.
    mutable QString lastSection;
    mutable qsizetype lastSectionIndex = -1;

    void parse(QByteArray bytes);
    QByteArray serialize() const; // GBK bytes, as the file holds them

    qsizetype sectionIndex(const QString &section) const
    {
        if (lastSectionIndex >= 0 && sameText(section, lastSection))
            return lastSectionIndex;
        const auto it = index.constFind(fold(section));
        if (it == index.cend())
            return -1;
        lastSection = section;
        lastSectionIndex = *it;
        return *it;
    }
    const Section *find(const QString &section) const
    {
        const qsizetype at = sectionIndex(section);
        return at < 0 ? nullptr : &sections.at(at);
    }
    const Line *find(const QString &section, const QString &key) const
    {
        const Section *s = find(section);
        return s ? s->find(key) : nullptr;
    }

    bool set(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

private:
    template <typename View> void parseLine(View text, QByteArrayView bytes);

    void reindex()
    {
        lastSectionIndex = -1;
        lastSection.clear();
        index.clear();
        for (qsizetype i = 1; i < sections.size(); ++i)
            insertFirst(index, fold(sections[i].name), i);
    }
};

void Document::parse(QByteArray file)
{
    sections = {Section()};
    source = std::move(file);
    const QByteArrayView bytes(source);
    index.clear();
    lastSectionIndex = -1;
    lastSection.clear();
    eol = QByteArrayLiteral("\r\n");
    const qsizetype firstBreak = bytes.indexOf('\n');
    if (firstBreak == 0 || (firstBreak > 0 && bytes.at(firstBreak - 1) != '\r'))
        eol = QByteArrayLiteral("\n");

    // No GBK character holds a byte below 0x40, so the file splits into lines on its bytes. An
    // ASCII line is its own text; only the others are decoded, one line at a time, so that a
    // broken character cannot reach into the next line.
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        const void *nl = std::memchr(data + start, '\n', size_t(size - start));
        const qsizetype end = nl ? static_cast<const char *>(nl) - data : size;
        qsizetype stop = end;
        if (stop > start && data[stop - 1] == '\r')
            --stop;
        const QByteArrayView line(data + start, stop - start);
        start = end + 1;
        if (gbk::isAscii(line)) {
            parseLine(AsciiView{line.data(), line.size()}, line);
        } else {
            const QString text = gbk::decode(line);
            parseLine(QStringView(text), line);
        }
    }
}

template <typename View> void Document::parseLine(View text, QByteArrayView bytes)
{
    const View t = text.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0) {
            Section s;
            s.name = t.mid(1, close - 1).trimmed().toString();
            s.header = QByteArray::fromRawData(bytes.data(), bytes.size());
            insertFirst(index, fold(s.name), sections.size());
            sections.append(std::move(s));
            return;
        }
    }
    Line line;
    line.bytes = QByteArray::fromRawData(bytes.data(), bytes.size());
    line.blank = t.isEmpty();
    if (!t.startsWith(u'[') && !t.startsWith(u';')) {
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0)
            line.key = t.left(eq).trimmed().toString();
    }
    sections.last().addParsed(std::move(line));
}

// Short copies inline: a file is some thirty thousand lines of a few dozen bytes each.
inline char *copyBytes(char *to, const char *from, qsizetype n)
{
    for (; n >= 8; to += 8, from += 8, n -= 8)
        std::memcpy(to, from, 8);
    for (; n > 0; --n)
        *to++ = *from++;
    return to;
}

QByteArray Document::serialize() const
{
    qsizetype size = 0;
    for (const Section &s : sections) {
        if (!s.name.isNull())
            size += s.header.size() + eol.size();
        for (const Line &l : s.lines)
            size += l.bytes.size() + eol.size();
    }
    QByteArray out(size, Qt::Uninitialized);
    char *dst = out.data();
    const bool crlf = eol.size() == 2;
    const auto put = [&](const QByteArray &line) {
        dst = copyBytes(dst, line.constData(), line.size());
        if (crlf)
            *dst++ = '\r';
        *dst++ = '\n';
    };
    for (const Section &s : sections) {
        if (!s.name.isNull())
            put(s.header);
        for (const Line &l : s.lines)
            put(l.bytes);
    }
    return out;
}

bool Document::set(const QString &section, const QString &key, const QString &value)
{
    qsizetype si = sectionIndex(section);
    if (si < 0) {
        Section s;
        s.name = section;
        s.header = gbk::encode(u'[' + section + u']');
        si = sections.size();
        sections.append(std::move(s));
        index.insert(fold(section), si);
        lastSection = section;
        lastSectionIndex = si;
    }
    Section &s = sections[si];
    const qsizetype found = s.lineOf(key);
    if (found >= 0) {
        Line &l = s.lines[found];
        // The file's own spelling of the name stays.
        const QByteArrayView line = keyLine(l.key, value);
        if (sameBytes(l.bytes, line))
            return false; // the line already reads key=value
        l.setBytes(line);
        return true;
    }
    // After the last key line, so blank lines and comments that lead into the next section stay
    // in front of it; in a section without keys, after its last non-blank line.
    qsizetype at = s.lastKey + 1;
    if (s.lastKey < 0) {
        at = s.lines.size();
        while (at > 0 && s.lines[at - 1].blank)
            --at;
    }
    Line fresh;
    fresh.setBytes(keyLine(key, value));
    fresh.key = key;
    // Every key line lies before `at`, so no indexed line moves.
    s.lines.insert(at, std::move(fresh));
    s.index(at);
    s.cursor = at + 1;
    return true;
}

bool Document::removeKey(const QString &section, const QString &key)
{
    const qsizetype si = sectionIndex(section);
    if (si < 0)
        return false;
    Section &s = sections[si];
    const QString folded = fold(key);
    if (s.lineOfFolded(folded, Section::hashOf(folded)) < 0)
        return false;
    s.lines.removeIf([&](const Line &l) { return !l.key.isEmpty() && sameText(l.folded, folded); });
    s.reindex();
    return true;
}

bool Document::removeSection(const QString &section)
{
    const QString folded = fold(section);
    if (!index.contains(folded))
        return false;
    // Every section of that name goes, so that a later duplicate cannot surface in its place.
    sections.removeIf([&](const Section &s) { return !s.name.isNull() && fold(s.name) == folded; });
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
    // Parses kept in memory; the entries themselves (a name and a stamp) stay.
    static constexpr int kMaxLoaded = 64;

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
        e.loaded = false;
        --m_loaded;
        return std::exchange(e.doc, Document());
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
        const QByteArray bytes = doc.serialize();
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
        if (!e.loaded) {
            makeRoom();
            ++m_loaded;
        }
        e.doc = std::move(doc);
        e.loaded = true;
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
        makeRoom();
        e.doc = Document();
        e.loaded = true;
        ++m_loaded;
        if (!e.stamp.exists)
            return;
        QFile f(key);
        if (f.open(QIODevice::ReadOnly))
            e.doc.parse(f.readAll());
    }

    void unload(Entry &e)
    {
        if (e.loaded)
            --m_loaded;
        e.loaded = false;
        e.doc = Document();
    }

    void makeRoom()
    {
        if (m_loaded < kMaxLoaded)
            return;
        Entry *oldest = nullptr;
        for (const std::shared_ptr<Entry> &e : std::as_const(m_entries)) {
            if (e->loaded && (!oldest || e->lastUse < oldest->lastUse))
                oldest = e.get();
        }
        if (oldest)
            unload(*oldest);
    }

    QHash<QString, std::shared_ptr<Entry>> m_entries;
    QString m_lastKey;
    Entry *m_lastEntry = nullptr;
    int m_loaded = 0;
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
    if (section.isEmpty() || key.isEmpty())
        return std::nullopt;
    return withDocument(path, [&](const Document &doc) -> std::optional<QString> {
        const Line *l = doc.find(section, key);
        if (!l)
            return std::nullopt;
        return unquoted(l->value());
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
    const QString &v = *value;
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) {
        negative = v[i] == u'-';
        ++i;
    }
    qint64 n = 0;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) {
        n = n * 10 + (v[i].unicode() - u'0');
        if (n > qint64(std::numeric_limits<int>::max()) + 1)
            n = qint64(std::numeric_limits<int>::max()) + 1; // saturate instead of wrapping
    }
    if (negative)
        return int(-n);
    return int(qMin<qint64>(n, std::numeric_limits<int>::max()));
}

bool Profile::writeString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    // Copies only of what has to change: most names and values are written as they come.
    QString trimmedSection, trimmedKey, flatValue;
    const QString &s = needsTrim(section) ? (trimmedSection = section.trimmed()) : section;
    const QString &k = needsTrim(key) ? (trimmedKey = key.trimmed()) : key;
    if (!validSection(s) || !validName(k, true))
        return false;
    // Line breaks in a value would turn one key into several lines of the file.
    if (holdsBreak(value, false)) {
        flatValue = value;
        flatValue.replace(u'\r', u' ').replace(u'\n', u' ');
    }
    return change(path, ChangeKind::Set, s, k, flatValue.isNull() ? value : flatValue);
}

bool Profile::writeInt(const QString &path, const QString &section, const QString &key, int value)
{
    return writeString(path, section, key, QString::number(value));
}

bool Profile::removeKey(const QString &path, const QString &section, const QString &key)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    return change(path, ChangeKind::RemoveKey, section.trimmed(), key.trimmed());
}

bool Profile::removeSection(const QString &path, const QString &section)
{
    if (section.isEmpty())
        return false;
    return change(path, ChangeKind::RemoveSection, section.trimmed());
}

QStringList Profile::sectionNames(const QString &path)
{
    return withDocument(path, [](const Document &doc) {
        QStringList names;
        for (qsizetype i = 1; i < doc.sections.size(); ++i) {
            const QString &name = doc.sections[i].name;
            if (doc.index.value(fold(name)) == i)
                names.append(name);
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
                    names.append(s->lines[i].key);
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
