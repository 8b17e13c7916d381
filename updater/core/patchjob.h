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
    // How often the installer looks again whether the main program has ended. It waits for as
    // long as the main program runs: nothing is replaced under a running program.
    static constexpr int kLockPollMs = 500;

    using Show = std::function<void(const QString &caption, const QString &text)>;
    struct Outcome
    {
        bool unpacked = false;
        bool listFound = false; // the copy list had entries, all of them acceptable
        bool installed = false; // every entry was applied
        bool restored = true;   // after a failed entry: everything before it was undone
        bool started = false;   // the main program was started
    };
    // Called on the worker each time the installer finds the main program still running (1, 2,
    // ...), and with 0 once it has ended, when it had to wait.
    using Waiting = std::function<void(int looks)>;
    // All steps, the first being the wait for the main program's lock.
    Outcome run(const Show &show, const Waiting &waiting = {}, int pollMs = kLockPollMs) const;
    static QString waitingText() { return QStringLiteral("主程序还在运行,等待它退出后开始更新......"); }

    // The messages.
    QString openFailedMessage() const;
    QString noMembersMessage() const;
    QString extractFailedMessage(const QString &target) const;
    static QString unpackCaption() { return QStringLiteral("数据解包失败-特别提示!"); }
    static QString noListMessage() { return QStringLiteral("没有找到更新索引信息"); }
    QString installFailedMessage(const QString &target, bool restored) const;

    // True once nobody holds the lock at `lockPath` (or after `waitMs`, false then).
    static bool waitForLock(const QString &lockPath, int waitMs);
    // Returns once nobody holds the lock at `lockPath`, however long that takes; `waiting` as in
    // run().
    static void waitUntilFree(const QString &lockPath, const Waiting &waiting, int pollMs = kLockPollMs);

private:
    QString m_programDir;
    QString m_makerWeb;
};
