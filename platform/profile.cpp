// Profile's entry points and what keeps the process's parses: the cache of parsed files
// (revalidated by size and modification time), the read scopes and the write batches.
#include "profile.h"

#include "atomicwrite.h"
#include "gbk.h"
#include "numbers.h"
#include "profiledocument.h"
#include "profilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

using namespace profiledoc;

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
        if (!atomicwrite::write(key, bytes))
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
    // The line is written as it reads back: without blanks around the value.
    QString madeValue;
    const QString &v = trimmedValue(value, madeValue);
    // Line breaks in a value would turn one key into several lines of the file.
    if (holdsBreak(v, false))
        return change(path, ChangeKind::Set, *s, k, QString(v).replace(u'\r', u' ').replace(u'\n', u' '));
    return change(path, ChangeKind::Set, *s, k, v);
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
