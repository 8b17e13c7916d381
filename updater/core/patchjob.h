#pragma once
// What the update installer does while its window is shown: wait until the main program has
// ended, unpack the update package into "updata/" of the program directory, read the copy list,
// copy what it names over the installation and start the main program again. It runs on the
// installer's worker thread; the messages go to `show`, which the window runs on its own thread.
#include <QString>
#include <functional>

class PatchJob
{
public:
    // programDir ends with '/'; makerWeb is the address named in the failure messages.
    PatchJob(const QString &programDir, const QString &makerWeb);

    QString programDir() const { return m_programDir; }
    QString packagePath() const;  // programDir + "updata/updata.patchkit"
    QString unpackFolder() const; // programDir + "updata/"
    QString copyListPath() const; // programDir + "updata/updata.ini"
    QString mainProgram() const;  // programDir + "Atrium" (".exe" on Windows)

    // The main program's single-instance lock, the one it takes at start-up.
    static QString mainProgramLockPath();
    // How long the installer waits for the main program to end before it goes on anyway.
    static constexpr int kMainProgramWaitMs = 30000;

    using Show = std::function<void(const QString &caption, const QString &text)>;
    struct Outcome
    {
        bool unpacked = false;
        bool listFound = false; // the copy list had entries, all of them acceptable
        bool installed = false; // every entry was applied
        bool restored = true;   // after a failed entry: everything before it was undone
        bool started = false;   // the main program was started
    };
    // All steps; `waitMs` bounds the wait for the main program's lock.
    Outcome run(const Show &show, int waitMs = kMainProgramWaitMs) const;

    // The messages.
    QString openFailedMessage() const;
    QString noMembersMessage() const;
    QString extractFailedMessage(const QString &target) const;
    static QString unpackCaption() { return QStringLiteral("数据解包失败-特别提示!"); }
    static QString noListMessage() { return QStringLiteral("没有找到更新索引信息"); }
    QString installFailedMessage(const QString &target, bool restored) const;

    // True once nobody holds the lock at `lockPath` (or after `waitMs`, false then).
    static bool waitForLock(const QString &lockPath, int waitMs);

private:
    QString m_programDir;
    QString m_makerWeb;
};
