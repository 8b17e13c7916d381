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
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// The parsed form of one file. Every line keeps its text, so a write changes only the line of
// the key it writes. Sections and keys are found by hash, so a file of ten thousand keys is not
// scanned per key.

QString fold(const QString &name)
{
    // Most names are lower-case ASCII already: no copy for them.
    for (QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return name.toLower();
    }
    return name;
}

QString keyLine(const QString &key, const QString &value)
{
    QString text;
    text.reserve(key.size() + 1 + value.size());
    text.append(key).append(u'=').append(value);
    return text;
}

// The first occurrence of a name is the one that counts.
void insertFirst(QHash<QString, qsizetype> &hash, const QString &name, qsizetype at)
{
    auto it = hash.find(name);
    if (it == hash.end())
        hash.insert(name, at);
}

struct Line
{
    QString text;  // the line as it stands in the file
    QString key;   // trimmed key name; empty for comments, blanks and other lines
    QString value; // trimmed value, quotes kept
};

struct Section
{
    QString name;                   // null for the lines before the first header
    QString header;                 // the header line as it stands in the file
    QList<Line> lines;              // the lines after the header, up to the next one
    QHash<QString, qsizetype> keys; // folded key name -> first line holding it
    qsizetype lastKey = -1;         // new keys go after the last key line

    void addParsed(Line &&line)
    {
        if (!line.key.isEmpty()) {
            insertFirst(keys, fold(line.key), lines.size());
            lastKey = lines.size();
        }
        lines.append(std::move(line));
    }

    void reindex()
    {
        keys.clear();
        lastKey = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].key.isEmpty())
                continue;
            insertFirst(keys, fold(lines[i].key), i);
            lastKey = i;
        }
    }

    const Line *find(const QString &key) const
    {
        const auto it = keys.constFind(fold(key));
        return it == keys.cend() ? nullptr : &lines[*it];
    }
};

struct Document
{
    QList<Section> sections{Section()}; // [0]: lines before the first header
    QHash<QString, qsizetype> index;    // folded section name -> first section of that name
    QString eol = QStringLiteral("\r\n");
    // The section written last: saving writes many keys of one section in a row.
    QString lastSection;
    qsizetype lastSectionIndex = -1;

    void parse(const QString &text);
    QByteArray serialize() const; // GBK bytes, as the file holds them

    const Section *find(const QString &section) const
    {
        const auto it = index.constFind(fold(section));
        return it == index.cend() ? nullptr : &sections[*it];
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
    void reindex()
    {
        lastSectionIndex = -1;
        index.clear();
        for (qsizetype i = 1; i < sections.size(); ++i)
            insertFirst(index, fold(sections[i].name), i);
    }
};

void Document::parse(const QString &text)
{
    sections = {Section()};
    index.clear();
    lastSectionIndex = -1;
    eol = QStringLiteral("\r\n");
    const qsizetype firstBreak = text.indexOf(u'\n');
    if (firstBreak == 0 || (firstBreak > 0 && text.at(firstBreak - 1) != u'\r'))
        eol = QStringLiteral("\n");

    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        qsizetype stop = end;
        if (stop > start && text.at(stop - 1) == u'\r')
            --stop;
        Line line{text.mid(start, stop - start), QString(), QString()};
        start = end + 1;

        const QStringView t = QStringView(line.text).trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.lastIndexOf(u']');
            if (close > 0) {
                Section s;
                s.name = t.mid(1, close - 1).trimmed().toString();
                s.header = std::move(line.text);
                insertFirst(index, fold(s.name), sections.size());
                sections.append(std::move(s));
                continue;
            }
        } else if (!t.startsWith(u';')) {
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0) {
                line.key = t.left(eq).trimmed().toString();
                line.value = t.mid(eq + 1).trimmed().toString();
            }
        }
        sections.last().addParsed(std::move(line));
    }
}

QByteArray Document::serialize() const
{
    qsizetype size = 0;
    for (const Section &s : sections) {
        size += s.header.size() + eol.size();
        for (const Line &l : s.lines)
            size += l.text.size() + eol.size();
    }
    QByteArray out;
    out.reserve(size + size / 4);
    const QByteArray lineEnd = eol.toLatin1();
    for (const Section &s : sections) {
        if (!s.name.isNull())
            gbk::appendEncoded(out, s.header), out.append(lineEnd);
        for (const Line &l : s.lines)
            gbk::appendEncoded(out, l.text), out.append(lineEnd);
    }
    return out;
}

bool Document::set(const QString &section, const QString &key, const QString &value)
{
    qsizetype si = lastSectionIndex;
    if (si < 0 || section != lastSection) {
        const QString folded = fold(section);
        const auto it = index.constFind(folded);
        if (it == index.cend()) {
            Section s;
            s.name = section;
            s.header = u'[' + section + u']';
            si = sections.size();
            sections.append(std::move(s));
            index.insert(folded, si);
        } else {
            si = *it;
        }
        lastSection = section;
        lastSectionIndex = si;
    }
    Section &s = sections[si];
    const QString foldedKey = fold(key);
    const auto k = s.keys.constFind(foldedKey);
    if (k != s.keys.cend()) {
        Line &l = s.lines[*k];
        // The file's own spelling of the name stays.
        // Same value and no blanks around '=': the line already reads key=value.
        if (l.value == value && l.text.size() == l.key.size() + 1 + value.size())
            return false;
        l.text = keyLine(l.key, value);
        l.value = value.trimmed();
        return true;
    }
    // After the last key line, so blank lines and comments that lead into the next section stay
    // in front of it; in a section without keys, after its last non-blank line.
    qsizetype at = s.lastKey + 1;
    if (s.lastKey < 0) {
        at = s.lines.size();
        while (at > 0 && s.lines[at - 1].text.trimmed().isEmpty())
            --at;
    }
    // Every key line lies before `at`, so no indexed line moves.
    s.lines.insert(at, Line{keyLine(key, value), key, value.trimmed()});
    s.keys.insert(foldedKey, at);
    s.lastKey = at;
    return true;
}

bool Document::removeKey(const QString &section, const QString &key)
{
    const auto it = index.constFind(fold(section));
    if (it == index.cend())
        return false;
    Section &s = sections[*it];
    const QString folded = fold(key);
    if (!s.keys.contains(folded))
        return false;
    s.lines.removeIf([&](const Line &l) { return !l.key.isEmpty() && fold(l.key) == folded; });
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

// Line breaks in a value or name would turn one key into several lines of the file.
QString oneLine(const QString &value)
{
    for (QChar c : value) {
        if (c == u'\n' || c == u'\r') {
            QString s = value;
            s.replace(u'\r', u' ').replace(u'\n', u' ');
            return s;
        }
    }
    return value;
}

// A section or key name the file can hold: not empty, on one line; a key also without '=' and
// not looking like a comment or a section header.
bool validName(const QString &name, bool isKey)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (c == u'\n' || c == u'\r' || (isKey && c == u'='))
            return false;
    }
    return !isKey || (name.front() != u';' && name.front() != u'[');
}

// One change, kept so that a batch can be applied again onto a file that changed meanwhile.
struct Op
{
    enum Kind { Set, RemoveKey, RemoveSection } kind;
    QString section, key, value;

    bool applyTo(Document &doc) const
    {
        switch (kind) {
        case Set:
            return doc.set(section, key, value);
        case RemoveKey:
            return doc.removeKey(section, key);
        case RemoveSection:
            return doc.removeSection(section);
        }
        return false;
    }
};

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
        Entry &e = m_entries[key];
        if (!forWrite && t_readScope.depth > 0 && e.loaded && e.generation != 0 &&
            (key == t_readScope.lastChecked || t_readScope.checked.contains(key))) {
            e.lastUse = ++m_clock;
            return e;
        }
        if (t_readScope.depth > 0) {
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
        const auto it = m_entries.find(key);
        return it != m_entries.end() && it->generation == generation && it->stamp == stampOf(key);
    }

    // Writes doc as the file's new content and makes it the cached parse. Mutex held.
    bool persist(const QString &key, Document &&doc)
    {
        QSaveFile file(key);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray bytes = doc.serialize();
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            return false;
        }
        if (!file.commit())
            return false;
        persists.fetch_add(1, std::memory_order_relaxed);
        Entry &e = m_entries[key];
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
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        unload(*it);
        it->stamp = Stamp{true, -2, 0, 0}; // matches no file: the next access reads it again
    }
    void invalidateAll()
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            unload(*it);
            it->stamp = Stamp{true, -2, 0, 0};
        }
    }

private:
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
            e.doc.parse(gbk::decode(f.readAll()));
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
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->loaded && (!oldest || it->lastUse < oldest->lastUse))
                oldest = &*it;
        }
        if (oldest)
            unload(*oldest);
    }

    QHash<QString, Entry> m_entries;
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
// write one file many times pass the same string each time, so the last answer is kept.
QString cacheKey(const QString &path)
{
    thread_local QString lastPath, lastKey;
    if (path == lastPath && !lastKey.isEmpty())
        return lastKey;
    QString key = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
    // Relative paths depend on the working folder, which may change: remember absolute ones only.
    if (QDir::isAbsolutePath(path)) {
        lastPath = path;
        lastKey = key;
    }
    return key;
}

// ---------------------------------------------------------------------------------------------
// The batch of the calling thread: the touched files' parses, changed in place, and the changes
// made, to apply again if a file was written by someone else in the meantime.

struct Pending
{
    Document doc;
    quint64 baseGeneration = 0;
    std::deque<Op> ops; // grows in blocks: no reallocation of a long list
};

struct BatchState
{
    int depth = 0;
    // Pointers stay valid while the map grows.
    QHash<QString, std::shared_ptr<Pending>> files;
    QStringList order; // persist in the order the files were first touched

    // The file found last: a save writes one file many times in a row.
    mutable QString lastKey;
    mutable Pending *lastPending = nullptr;

    Pending *find(const QString &key) const
    {
        if (files.isEmpty())
            return nullptr;
        if (lastPending && key == lastKey)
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
            for (const Op &op : std::as_const(p.ops))
                op.applyTo(doc);
            ok = c.persist(key, std::move(doc)) && ok;
        }
    }
    t_batch.clear();
    return ok;
}

bool change(const QString &path, Op &&op)
{
    const QString key = cacheKey(path);
    Cache &c = cache();
    if (t_batch.depth > 0) {
        Pending *p = t_batch.find(key);
        if (!p) {
            auto fresh = std::make_shared<Pending>();
            {
                QMutexLocker lock(&c.mutex);
                fresh->doc = c.take(key, &fresh->baseGeneration);
            }
            p = fresh.get();
            t_batch.files.insert(key, std::move(fresh));
            t_batch.order.append(key);
        }
        op.applyTo(p->doc);
        p->ops.push_back(std::move(op));
        return true;
    }
    QMutexLocker lock(&c.mutex);
    Entry &e = c.current(key, true);
    Document doc = e.doc; // implicitly shared: only the section that changes is copied
    if (!op.applyTo(doc))
        return true; // nothing to change: the file stays as it is
    return c.persist(key, std::move(doc));
}

// Runs f on the parse the calling thread should see: its batch's copy, else the cached file.
template <typename F> auto withDocument(const QString &path, F f)
{
    const QString key = cacheKey(path);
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
        return unquoted(l->value);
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
    QString s = section.trimmed();
    QString k = key.trimmed();
    if (!validName(s, false) || !validName(k, true))
        return false;
    return change(path, Op{Op::Set, std::move(s), std::move(k), oneLine(value)});
}

bool Profile::writeInt(const QString &path, const QString &section, const QString &key, int value)
{
    return writeString(path, section, key, QString::number(value));
}

bool Profile::removeKey(const QString &path, const QString &section, const QString &key)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    return change(path, Op{Op::RemoveKey, section.trimmed(), key.trimmed(), QString()});
}

bool Profile::removeSection(const QString &path, const QString &section)
{
    if (section.isEmpty())
        return false;
    return change(path, Op{Op::RemoveSection, section.trimmed(), QString(), QString()});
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
                const QString &key = s->lines[i].key;
                if (!key.isEmpty() && s->keys.value(fold(key)) == i)
                    names.append(key);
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
