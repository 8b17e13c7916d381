#pragma once
// Unpacking an update package (a zip archive) into the unpack folder. Every member goes below the
// folder; a member whose name would leave it is refused like a member that cannot be written.
#include <QString>

class UpdatePackage
{
public:
    enum class Result {
        Done,
        OpenFailed,    // missing, not a zip, damaged, or beyond the reader's limits
        NoMembers,     // an archive without members
        ExtractFailed, // a member could not be written, or its name leaves the folder
    };
    struct Outcome
    {
        Result result = Result::Done;
        QString target; // ExtractFailed: where the member was to go
        int extracted = 0;
    };

    // Unpacks `package` into `folder` (ending with '/'). A file already at a member's place is
    // made writable and deleted first, so that a read-only one is replaced too.
    static Outcome unpack(const QString &package, const QString &folder);
};
