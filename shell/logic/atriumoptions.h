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

    // "--open-link TEXT" (or "--open-link=TEXT"): once start-up is done, the product page acts on
    // TEXT as on a clicked link whose address it is, e.g. "#openframe|P01|...|". Empty when absent.
    static QString openLink(const QStringList &arguments);
    // "--drop-photos PATH...": the arguments after it up to the next one beginning with "--"
    // ("--drop-photos=PATH" gives one); may be repeated. A folder stands for its photos (".jpg",
    // ".jpeg", ".png", ".bmp", ".gif", in name order, not its subfolders). Absolute paths; a path
    // that is neither a file nor a folder is left out.
    static QStringList dropPhotos(const QStringList &arguments);
    // "--answer-defaults": every question is answered with its default answer and no dialog is
    // shown (for runs without anyone at the screen).
    static bool answerDefaults(const QStringList &arguments);
};
