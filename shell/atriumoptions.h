#pragma once
// The main program's command line.
#include <QString>
#include <QStringList>

class AtriumOptions
{
public:
    // The program directory, ending with '/': the folder given with "--program-dir DIR" (or
    // "--program-dir=DIR"), else `applicationDir`.
    static QString programDir(const QStringList &arguments, const QString &applicationDir);
};
