#pragma once
// The update check: the shop's date of its newest program data against the installed one
// ("ver_ctrl.ini"), and the start of the outside updater when the customer wants the update.
#include <QString>
#include <optional>

class FormPost;

class UpdateCheck
{
public:
    static constexpr const char *kPath = "/zadadirud/updata/updata.asp";
    static constexpr const char *kBody = "dir=1";

    // year-month-day as the program reads it: the year from the first four characters, the day
    // after the last "-", the month between them; each as leading decimal digits (none: 0).
    struct DataDate
    {
        int year = 0;
        int month = 0;
        int day = 0;
        auto operator<=>(const DataDate &) const = default;
    };
    static DataDate parseDate(const QString &date);
    // Digits and "-" only (at most 20 characters, not beginning with "-"): a server date the
    // updater may be given.
    static bool isPlainDate(const QString &date);
    // True when `server` is later than `installed` (year, then month, then day).
    static bool isNewer(const QString &installed, const QString &server);

    // The server's date in a reply: the reply without its first seven characters ("update=")
    // and its last one (the terminator), white space trimmed. Nothing when the reply is empty or
    // holds no "update=".
    static std::optional<QString> serverDate(const QString &reply);

    struct Result
    {
        bool replied = false; // the reply carried a date
        QString serverDate;
        bool newer = false;
    };
    // Posts the request and compares; blocking, for the worker thread.
    static Result check(const FormPost &post, const QString &installedDate);

    static QString question() { return QStringLiteral("发现有更新数据,要更新吗?"); }
    // An install the package manager owns (the package marks its program folder, and a folder the
    // customer cannot write cannot take an update either) is updated by the package manager,
    // never by copying into it: the customer is told so instead of being asked.
    static bool isPackageInstall(const QString &programDir);
    static QString packageNotice()
    {
        return QStringLiteral("发现有更新数据。本程序是用系统的软件包安装的,请用软件包管理器(例如 apt)更新它。");
    }
    // The question, or the notice for a package install: true when the updater is to start.
    static bool askToUpdate(const QString &programDir);
    // The outside updater in the program directory: "updata.exe", on every system (beside it
    // lies the update folder "updata/", so it cannot be called "updata").
    static QString updaterPath(const QString &programDir);
    // Starts the updater with the server's date as its only argument. False when it could not be
    // started (nobody is told: the main program has closed by then).
    static bool startUpdater(const QString &programDir, const QString &serverDate);
};
