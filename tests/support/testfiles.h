#pragma once
// Small file helpers for tests, and readable QString values in failure messages.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

QByteArray readFile(const QString &path);
// A file named by the bytes of its path (GBK names that are no valid text in a UTF-8 locale);
// empty when it cannot be read.
QByteArray readRaw(const QByteArray &path);
// Writes (replaces) the file, creating its folders.
bool writeFile(const QString &path, const QByteArray &data);
// Every file below `folder`, relative to it, sorted.
QStringList filesBelow(const QString &folder);
// Deterministic pseudo-random bytes.
QByteArray randomBytes(qsizetype size, quint32 seed = 7);

// GoogleTest prints QString values with this.
void PrintTo(const QString &s, std::ostream *os);

// A FIFO at `path`, where the system has them (false elsewhere): a file name that blocks a reader.
bool makeFifo(const QString &path);
// Caps the address space the process may take for data while it lives, so that an absurd
// allocation fails inside the test instead of taking the machine's memory. Not under a
// sanitizer, which reserves far more than it uses, and only where the system offers it.
class MemoryCap
{
public:
    explicit MemoryCap(qint64 bytes);
    ~MemoryCap();
    MemoryCap(const MemoryCap &) = delete;
    MemoryCap &operator=(const MemoryCap &) = delete;

private:
    bool m_set = false;
    quint64 m_previous = 0;
};
