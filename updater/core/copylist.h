#pragma once
// The copy list of an update package ("updata.ini", unpacked into "updata/" of the program
// directory): section "idcount" with the number of entries in `idcount`, then sections "1" .. "n",
// each with `sfile` (a path relative to the unpack folder) and `dfile` (relative to the program
// directory).
//
// The list comes from outside: an entry is taken only when both of its paths stay inside their
// folders (links resolved) and each value fits the 99 characters the list allows. One bad entry
// refuses the whole list, so that an update is never applied in part.
#include <QList>
#include <QString>

struct CopyEntry
{
    QString sfile;
    QString dfile;
    bool operator==(const CopyEntry &) const = default;
};

class CopyList
{
public:
    static constexpr const char *kFileName = "updata.ini";
    // Each value is at most this many GBK bytes.
    static constexpr int kMaxValueBytes = 99;
    // More entries than a zip can hold members is no list of a real package.
    static constexpr int kMaxEntries = 65535;

    enum class Status {
        Ok,
        Empty,   // no file, `idcount` 0 or less, or only empty entries
        Refused, // an entry leaves its folder, a value is too long, or `idcount` is absurd
    };
    struct Result
    {
        Status status = Status::Empty;
        QList<CopyEntry> entries; // in list order; entries with an empty value are left out
        QString refusal;          // what was refused, for the log
    };

    // Reads the list at `path`; `unpackDir` and `programDir` end with '/'.
    static Result read(const QString &path, const QString &unpackDir, const QString &programDir);

    // An entry whose source is a file of the package is a file to copy; one whose source is a
    // folder, or is missing and names no ".", is a folder to create.
    static bool isFolderEntry(const CopyEntry &entry, const QString &sourcePath);
};
