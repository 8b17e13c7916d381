#pragma once
// Applies a copy list to the program directory, all or nothing: every file that an entry
// replaces is backed up first; when an entry fails, the files already replaced are put back and
// the files and folders already created are removed again, in reverse order.
//
// A file is replaced through a temporary file and a rename, so a running program's file can be
// replaced too and a crash leaves the old file or the new one, never a torn one. A replaced file
// keeps its permissions (an executable stays executable); a new file gets its source's.
#include "copylist.h"

#include <QList>
#include <QString>

class UpdateInstall
{
public:
    // Both folders end with '/'.
    UpdateInstall(const QString &unpackDir, const QString &programDir);

    struct Outcome
    {
        bool ok = true;
        int applied = 0;      // entries done before the failure (all of them on success)
        QString failedTarget; // the target of the entry that failed
        bool restored = true; // every change before the failure was undone
    };
    Outcome apply(const QList<CopyEntry> &entries);

    QString sourceOf(const CopyEntry &e) const;
    QString targetOf(const CopyEntry &e) const;

private:
    QString m_unpackDir;
    QString m_programDir;
};
