/*
 * Makes a data directory for one test and reads its order.ini files through Profile. The profile
 * cache is shared by the whole program, so it is emptied at both ends, and single reads drop their
 * file first to see what is on disk.
 */
#include "tempdatadir.h"

#include "profile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

TempDataDir::TempDataDir()
{
    Profile::forgetAll();
    m_data = m_tmp.path() + QStringLiteral("/lumivane/");
    m_ok = m_tmp.isValid();
    // The empty name makes the data directory itself; after a failure the remaining folders are
    // skipped.
    for (const char *sub : {"", "orderpath", "templet"})
        m_ok = m_ok && QDir().mkpath(m_data + QString::fromLatin1(sub));
}

TempDataDir::~TempDataDir()
{
    // Runs before m_tmp is destroyed, so its removal finds writable entries.
    QDirIterator it(m_tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Profile::forgetAll();
}

QString TempDataDir::orderIndex(const QString &dateFolder) const
{
    return m_data + QStringLiteral("orderpath/") + dateFolder + QStringLiteral("/order.ini");
}

QString TempDataDir::entry(const QString &dateFolder, int id, const char *key) const
{
    const QString ini = orderIndex(dateFolder);
    Profile::forget(ini);
    return Profile::readString(ini, QString::number(id), QString::fromLatin1(key), QStringLiteral("<none>"));
}

int TempDataDir::idcount(const QString &dateFolder, const char *key) const
{
    const QString ini = orderIndex(dateFolder);
    Profile::forget(ini);
    return Profile::readInt(ini, QStringLiteral("idcount"), QString::fromLatin1(key), -1);
}
