#pragma once
// What the fuzz targets share: a scratch folder of their own, input written to a file there, and
// a sandbox with planted links for the targets that unpack, which stops the run when anything
// outside its work folder changes.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder for the whole run; files written into it replace each other.
class Scratch
{
public:
    Scratch() : m_root(QDir::tempPath() + QStringLiteral("/lvfuzz-XXXXXX")) {}
    QString path() const { return m_root.path() + u'/'; }
    QString write(const QString &name, const QByteArray &data) const
    {
        const QString file = path() + name;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(data);
        return file;
    }

private:
    QTemporaryDir m_root;
};

// sandbox/outside/ holds a read-only file, a file and a folder; sandbox/work/ is where a target
// unpacks, with links into outside/ planted in it (a folder link, an absolute one, a file link).
// After each input the work folder is emptied and planted again, and outside/ must be as it was.
class Sandbox
{
public:
    Sandbox()
    {
        QDir().mkpath(outside() + QStringLiteral("dir"));
        write(outside() + QStringLiteral("victim"), "keep");
        QFile::setPermissions(outside() + QStringLiteral("victim"), QFile::ReadOwner);
        write(outside() + QStringLiteral("dir/file"), "keep too");
        m_before = snapshot();
        plant();
    }
    QString root() const { return m_scratch.path(); }
    QString outside() const { return root() + QStringLiteral("outside/"); }
    QString work() const { return root() + QStringLiteral("work/"); }

    // Aborts (a crash libFuzzer reports with the input) when outside/ changed; then resets work/.
    void check()
    {
        if (snapshot() != m_before) {
            std::fprintf(stderr, "fuzz: a file outside the unpack folder changed\n");
            std::abort();
        }
        QDir(work()).removeRecursively();
        plant();
    }

private:
    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(data);
    }
    void plant()
    {
        QDir().mkpath(work());
        QFile::link(QStringLiteral("../outside"), work() + QStringLiteral("lnk"));
        QFile::link(QDir::cleanPath(outside()), work() + QStringLiteral("abs"));
        QFile::link(outside() + QStringLiteral("victim"), work() + QStringLiteral("victim"));
        QFile::link(outside() + QStringLiteral("dir"), work() + QStringLiteral("frameini.ini"));
    }
    // Every entry below outside/ with its kind, size, permissions and content.
    QByteArray snapshot() const
    {
        QByteArray out;
        QDirIterator it(outside(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        QStringList entries;
        while (it.hasNext())
            entries << it.next();
        entries.sort();
        for (const QString &e : entries) {
            const QFileInfo info(e);
            out += e.toUtf8() + ' ' + QByteArray::number(info.isDir()) + ' ' + QByteArray::number(info.size()) + ' ' +
                   QByteArray::number(int(info.permissions())) + '\n';
            QFile f(e);
            if (info.isFile() && f.open(QIODevice::ReadOnly))
                out += f.readAll() + '\n';
        }
        return out;
    }

    Scratch m_scratch;
    QByteArray m_before;
};

} // namespace fuzz
