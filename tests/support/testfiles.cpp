#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#endif

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened and an empty one give the same result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray readRaw(const QByteArray &path)
{
    QByteArray out;
    if (FILE *f = std::fopen(path.constData(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, qsizetype(n));
        std::fclose(f);
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so sorting makes lists comparable.
    out.sort();
    return out;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    // The shifts below would keep a state of 0 at 0 for good; adding 1 starts seed 0 at 1, and its
    // first byte is then 0x21.
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xff);
    }
    return out;
}

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

bool makeFifo(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

namespace {
bool underSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}
} // namespace

MemoryCap::MemoryCap(qint64 bytes)
{
    // AddressSanitizer maps a great deal of memory for itself, which a cap could block.
    if (underSanitizer())
        return;
#ifdef Q_OS_UNIX
    rlimit limit{};
    getrlimit(RLIMIT_DATA, &limit);
    const rlim_t cap = rlim_t(bytes);
    // The limit is only ever lowered; one already at or below the cap stays, and there is nothing
    // to restore.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > cap) {
        m_previous = quint64(limit.rlim_cur);
        limit.rlim_cur = cap;
        m_set = setrlimit(RLIMIT_DATA, &limit) == 0;
    }
#else
    Q_UNUSED(bytes);
#endif
}

MemoryCap::~MemoryCap()
{
#ifdef Q_OS_UNIX
    if (!m_set)
        return;
    rlimit limit{};
    getrlimit(RLIMIT_DATA, &limit);
    // Only the soft limit changes, and raising it again up to the hard limit needs no special
    // rights.
    limit.rlim_cur = rlim_t(m_previous);
    setrlimit(RLIMIT_DATA, &limit);
#endif
}
