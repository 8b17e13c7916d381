#pragma once
// The font faces offered to the text dialog: the installed families that the font list file
// "fontsys.zel" names in square brackets ("[宋体][黑体]"); order and separators do not matter.
#include <QString>
#include <QStringList>

class SysFontList
{
public:
    static constexpr const char *kFileName = "fontsys.zel";

    // The families, in their given order, that occur bracketed in `text`.
    static QStringList filter(const QString &text, const QStringList &families);
    // Reads "fontsys.zel" of `programDir` (GBK) and filters the installed families into `out`.
    // False, `out` untouched, when the file cannot be read or is empty.
    static bool read(const QString &programDir, QStringList *out);
    // Same, against a given family list (tests).
    static bool read(const QString &programDir, const QStringList &families, QStringList *out);
};
