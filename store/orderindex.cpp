#include "orderindex.h"

#include "datadir.h"

#include <algorithm>

OrderIndex::OrderIndex(const QString &path) : m_path(path) {}

OrderIndex::OrderIndex(const DataDir &dir, const QString &dateFolder) : m_path(dir.orderIndexPath(dateFolder)) {}

// Returns the stored counter and leaves the next free number behind. With no key yet, the first
// call returns 1 and stores 2, and the next returns 2 and stores 3. The number is given out only
// after the write has succeeded, so 0 can stand for failure.
int OrderIndex::allocate(const char *key) const
{
    if (!isValid())
        return 0;
    const QString section = QLatin1String(kIdCount);
    const int n = Profile::readInt(m_path, section, QLatin1String(key), 1);
    if (!Profile::writeInt(m_path, section, QLatin1String(key), n + 1))
        return 0;
    return n;
}

int OrderIndex::allocateEntry() const
{
    return allocate(kIdMax);
}

int OrderIndex::allocateMakeNumber() const
{
    return allocate(kMakeCount);
}

int OrderIndex::idMax() const
{
    if (!isValid())
        return 0;
    return Profile::readInt(m_path, QLatin1String(kIdCount), QLatin1String(kIdMax), 0);
}

QList<OrderIndex::EntryState> OrderIndex::entries() const
{
    QList<EntryState> list;
    const ProfileReadScope scope; // three keys per entry: look at the file on disk once
    const int max = idMax();
    if (max <= 1)
        return list;
    // idmax comes from a file and may be anything up to 2147483647: the entries are walked by the
    // sections the file holds, not by counting to it. Entries past the last section read as zeros
    // and select nothing; a gap among the first kMaxDenseEntries is visited as the readers always
    // did, and beyond them only the sections that exist.
    QList<int> present;
    for (const QString &name : Profile::sectionNames(m_path)) {
        bool ok = false;
        const int id = name.toInt(&ok);
        if (ok && id >= 1 && id < max && name == QString::number(id))
            present.append(id);
    }
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    int dense = 0;
    for (const int id : present)
        if (id <= kMaxDenseEntries)
            dense = id;
    const auto entry = [this](int id) {
        const QString section = sectionOf(id);
        return EntryState{id, Profile::readInt(m_path, section, QLatin1String(kStatus)),
                          Profile::readInt(m_path, section, QLatin1String(kBValue)),
                          Profile::readInt(m_path, section, QLatin1String(kOrderClass))};
    };
    for (int id = 1; id <= dense; ++id)
        list.append(entry(id));
    for (const int id : present)
        if (id > dense)
            list.append(entry(id));
    return list;
}

QList<int> OrderIndex::select(Selection selection) const
{
    QList<int> ids;
    for (const EntryState &e : entries()) {
        // A gap reads as status 0, which none of the three tests below accepts, so gaps drop out
        // here.
        if (selection(e))
            ids.append(e.id);
    }
    return ids;
}

bool OrderIndex::isDesigning(const EntryState &e)
{
    return e.status == 1 && e.orderclass == 0;
}

bool OrderIndex::isPackageWaiting(const EntryState &e)
{
    return e.bvalue == 1 && e.orderclass == 1 && e.status == 1;
}

bool OrderIndex::isPackageUploaded(const EntryState &e)
{
    return e.bvalue == 1 && e.orderclass == 1 && e.status == 2;
}

QString OrderIndex::text(int entry, const QString &key, int bufferBytes) const
{
    if (!isValid())
        return QString();
    return Profile::readString(m_path, sectionOf(entry), key, QString(), bufferBytes);
}

int OrderIndex::number(int entry, const QString &key, int defaultValue) const
{
    if (!isValid())
        return defaultValue;
    return Profile::readInt(m_path, sectionOf(entry), key, defaultValue);
}

bool OrderIndex::setKey(int entry, const QString &key, const QString &value) const
{
    // Entry 0 is the failure value of allocateEntry(); refusing it keeps a failed allocation from
    // writing a section "0".
    if (!isValid() || entry <= 0)
        return false;
    return Profile::writeString(m_path, sectionOf(entry), key, value);
}

bool OrderIndex::setKey(int entry, const QString &key, int value) const
{
    return setKey(entry, key, QString::number(value));
}
