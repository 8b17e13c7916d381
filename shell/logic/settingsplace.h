#pragma once
// Where the settings the settings dialog owns (data directory, retention days) are kept. The
// program folder's "param.ini" when it can be written; on an installed tree whose program
// folder the user cannot write, a per-user copy of those keys in the user's configuration
// folder ($XDG_CONFIG_HOME/lumivane/param.ini), which is read first from then on.
#include "programsettings.h"

#include <QString>

class SettingsPlace
{
public:
    enum class Written { ProgramFolder, UserFolder, Nowhere };

    // The per-user folder, ending with '/'.
    static QString userFolder();
    static QString userFile() { return userFolder() + QStringLiteral("param.ini"); }

    // The program folder's settings, with the per-user copy's data directory and retention days
    // over them where it has them.
    static ProgramSettings read(const QString &programDir);
    // Writes the two settings where they are kept: into the per-user copy once there is one,
    // else into the program folder, else (that folder cannot be written) into a new per-user copy.
    static Written write(const QString &programDir, const ProgramSettings &settings);

    static QString notSavedMessage(const QString &programDir);
};
