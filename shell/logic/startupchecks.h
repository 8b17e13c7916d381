#pragma once
// The checks the main program makes before any window exists: screen size, system date and the
// single-instance lock. They are plain decisions on their inputs so that they can be tried with
// any screen and any date.
#include <QDate>
#include <QSize>
#include <QString>
#include <memory>

class Prompter;
class QLockFile;

class StartupChecks
{
public:
    enum Result { Proceed, ScreenTooSmall, AlreadyRunning };

    struct Environment
    {
        QSize screenSize; // of the primary screen
        QDate today;      // local date
        QString lockPath; // the single-instance lock file
    };

    StartupChecks();
    ~StartupChecks();

    static bool screenLargeEnough(const QSize &screen);
    static QString screenMessage();
    // The warning for an implausible system date, or an empty text when the date looks right.
    static QString dateWarning(const QDate &today);
    // The lock file in the user's runtime folder.
    static QString defaultLockPath();

    // Screen check (message and end), date check (warning only), single instance (silent end).
    // On Proceed the lock is held until this object goes away.
    Result run(const Environment &env, Prompter &prompter);

    // Takes the single-instance lock; false only when another running program holds it.
    bool lockInstance(const QString &lockPath);

private:
    std::unique_ptr<QLockFile> m_lock;
};
