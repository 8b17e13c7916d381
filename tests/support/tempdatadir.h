#pragma once
// A data directory in a temporary folder, as the settings dialog makes it: "<tmp>/lumivane/"
// with "orderpath/" and "templet/". The profile cache forgets everything when it is made, and
// read-only files (packages may carry some) are made writable again before it goes.
#include <QString>
#include <QTemporaryDir>

class TempDataDir
{
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir &) = delete;
    TempDataDir &operator=(const TempDataDir &) = delete;

    bool isValid() const { return m_ok; }
    QString base() const { return m_tmp.path(); } // the temporary folder itself, no trailing '/'
    QString data() const { return m_data; }       // the data directory, ending with '/'
    QString path(const QString &relative) const { return m_data + relative; }
    // The index file of a date folder and one key of one of its entries.
    QString orderIndex(const QString &dateFolder) const;
    QString entry(const QString &dateFolder, int id, const char *key) const;
    int idcount(const QString &dateFolder, const char *key) const;

private:
    QTemporaryDir m_tmp;
    QString m_data;
    bool m_ok = false;
};
