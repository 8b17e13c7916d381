/*
 * Finds which installed font families the list file names, by decoding the file and searching its
 * text for each family in brackets. The public read() supplies the installed families to the
 * overload that does the work.
 */
#include "sysfontlist.h"

#include "gbk.h"
#include "paths.h"

#include <QFile>
#include <QFontDatabase>

QStringList SysFontList::filter(const QString &text, const QStringList &families)
{
    QStringList out;
    for (const QString &family : families) {
        // A face name is at most 256 bytes in the system code page, terminator included.
        const QString name = gbk::truncateToBytes(family, 255);
        if (name.isEmpty())
            continue;
        // The brackets force a whole-name match: "[Arial Black]" does not offer "Arial".
        if (text.contains(u'[' + name + u']'))
            out.append(name);
    }
    return out;
}

bool SysFontList::read(const QString &programDir, QStringList *out)
{
    return read(programDir, QFontDatabase::families(), out);
}

bool SysFontList::read(const QString &programDir, const QStringList &families, QStringList *out)
{
    QFile f(paths::join(programDir, QString::fromLatin1(kFileName)));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return false;
    // Appended, so entries already in `out` stay.
    out->append(filter(gbk::decode(bytes), families));
    return true;
}
