#pragma once
// Small file helpers for tests, and readable QString values in failure messages.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

QByteArray readFile(const QString &path);
// Writes (replaces) the file, creating its folders.
bool writeFile(const QString &path, const QByteArray &data);
// Every file below `folder`, relative to it, sorted.
QStringList filesBelow(const QString &folder);
// Deterministic pseudo-random bytes.
QByteArray randomBytes(qsizetype size, quint32 seed = 7);

// GoogleTest prints QString values with this.
void PrintTo(const QString &s, std::ostream *os);
