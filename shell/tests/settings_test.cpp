// The settings dialog and what accepting it writes; the main window's start without a data
// directory; messages that reach the main window from a worker.
#include "cmainframe.h"
#include "csetupdlg.h"
#include "gbk.h"
#include "messagesink.h"
#include "pickers.h"
#include "profile.h"
#include "programsettings.h"
#include "prompter.h"
#include "scripteduser.h"
#include "settingsplace.h"
#include "setupsettings.h"
#include "uiwait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Installs the scripted user for one test.
class ScriptedUser : public ::testing::Test
{
protected:
    // The profile cache outlives a test, so it is emptied along with installing the scripted
    // answers.
    void SetUp() override
    {
        setPrompter(&prompts);
        setPickers(&picks);
        Profile::forgetAll();
    }
    // The installed pointers lead to members of this fixture and must not outlast it.
    void TearDown() override
    {
        setPrompter(nullptr);
        setPickers(nullptr);
    }
    // Runs `body` on the modal dialog that opens next (polling, so it also works when the
    // dialog opens later than the next event).
    template <typename Dialog> static void onNextModal(std::function<void(Dialog *)> body)
    {
        auto *timer = new QTimer;
        // Timer and body are captured by value because onNextModal() has returned by the time the
        // first tick comes. `body` itself may hold references to the test's variables, which is
        // fine while the test is still running.
        QObject::connect(timer, &QTimer::timeout, [timer, body] {
            // The cast gives null for no dialog as well as for one of another type, and polling
            // then continues.
            if (auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
                // Stopped before `body` runs: if `body` runs an event loop itself, a further tick
                // would call it a second time.
                timer->stop();
                // The timer is inside its own signal at this point, so it is deleted later, from
                // the event loop.
                timer->deleteLater();
                body(d);
            }
        });
        timer->start(10);
    }

    ScriptedPrompter prompts;
    ScriptedPickers picks;
    QTemporaryDir tmp;
};

// An empty `candidate` means that the chosen folder is refused.
struct FolderCase
{
    // Becomes part of the test's name, for which gtest allows letters, digits and underscores.
    const char *name;
    QString chosen, candidate;
};
// gtest finds this overload through the namespace of its argument, so it has to stay beside the
// struct. Without it, a failure would print the raw bytes of the case.
void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.name;
}

// Needs no scripted user: the function under test takes a path and returns one, with nobody asked.
class CandidateFolder : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(CandidateFolder, AddsLumivaneBelowAnAbsoluteLocalFolder)
{
    EXPECT_EQ(SetupSettings::candidateFolder(GetParam().chosen), GetParam().candidate);
}

// Backslashes become slashes and repeated slashes shrink to one, so "/data//x//" gives
// "/data/x/lumivane/". At the very start, however, a double slash marks a network share and is
// refused.
INSTANTIATE_TEST_SUITE_P(Table, CandidateFolder,
                         ::testing::Values(FolderCase{"root", "/", "/lumivane/"},
                                           FolderCase{"folder", "/data", "/data/lumivane/"},
                                           FolderCase{"trailing_slash", "/data/", "/data/lumivane/"},
                                           FolderCase{"doubled", "/data//x//", "/data/x/lumivane/"},
                                           FolderCase{"backslashes", "/data\\x", "/data/x/lumivane/"},
                                           FolderCase{"cancelled", "", ""}, FolderCase{"relative", "data/x", ""},
                                           FolderCase{"network_share", "//server/share", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptedUser, ApplyWritesDaysThenFolderAndCreatesTheDataFolders)
{
    const QString programDir = tmp.path() + "/prog/";
    const QString dataDir = tmp.path() + "/data/lumivane/";
    ASSERT_TRUE(QDir().mkpath(programDir));
    ASSERT_TRUE(QDir().mkpath(dataDir));
    // 45 differs from the 60 days used as the default elsewhere, so a default written by mistake
    // would be noticed.
    ASSERT_TRUE(SetupSettings::apply(programDir, dataDir, 45));

    QFile f(programDir + "param.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Decoded as GBK, the encoding in which the program writes this file.
    const QString text = gbk::decode(f.readAll());
    const qsizetype days = text.indexOf(QStringLiteral("reservedday=45"));
    const qsizetype work = text.indexOf(QStringLiteral("workpath=") + dataDir);
    // indexOf() gives -1 for a missing entry, and -1 would pass the order check below. Both
    // positions are therefore asserted first, and a failure prints the whole file.
    ASSERT_GE(days, 0) << text.toStdString();
    ASSERT_GE(work, 0) << text.toStdString();
    EXPECT_LT(days, work);
    // The names are written out instead of taken from SetupSettings::dataFolders(), so a folder
    // that has dropped out of that list is still missed here.
    for (const char *sub :
         {"orderpath", "templet", "artframe", "backcolor", "backphoto", "frame", "maskframe", "sigil"})
        EXPECT_TRUE(QFileInfo(dataDir + sub).isDir()) << sub;
}

TEST_F(ScriptedUser, EmptyDirectoryDisablesCancelAndOkAsksForOne)
{
    // The dialog is never shown or executed; clicking its buttons from code runs their handlers
    // directly, and result() tells how it ended.
    CSetupDlg dlg(QString(), 60);
    EXPECT_FALSE(dlg.cancelButton()->isEnabled());
    EXPECT_EQ(dlg.daysEdit()->text(), QStringLiteral("60"));
    dlg.okButton()->click();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("提示!"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("软件编辑数据存放目录不能为空,必须是有效的目录"));
    // Rejected is also the result of a dialog that has not finished, so this shows that OK did not
    // accept, not that the dialog was closed.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.dataDir().isEmpty());
}

TEST_F(ScriptedUser, FolderButtonShowsTheLumivaneFolderOrRefusesWithTheMessage)
{
    CSetupDlg dlg(QString(), 60);
    // A relative path has no candidate folder, which leads to the message and leaves the field
    // empty.
    picks.queueFolder(QStringLiteral("relative/folder"));
    dlg.folderButton()->click();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("提示!"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("选择的目录必须是正常带盘符的本地硬盘路劲,比如d:\\等"));
    EXPECT_TRUE(dlg.dataDirEdit()->text().isEmpty());

    picks.queueFolder(tmp.path());
    dlg.folderButton()->click();
    EXPECT_EQ(dlg.dataDirEdit()->text(), tmp.path() + "/lumivane/");
    // Cancel was disabled while there was no directory; a valid folder makes it available.
    EXPECT_TRUE(dlg.cancelButton()->isEnabled());
    // last() must not be called on an empty list, hence the ASSERT.
    ASSERT_FALSE(picks.asked.isEmpty());
    EXPECT_EQ(picks.asked.last().kind, QStringLiteral("folder"));
    EXPECT_EQ(picks.asked.last().caption, QStringLiteral("选择编辑数据存放路径"));

    // A cancelled chooser gives no folder: message, the shown folder stays.
    dlg.folderButton()->click();
    // No folder is queued for this third click. The count is the message for the relative folder
    // plus this one.
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(dlg.dataDirEdit()->text(), tmp.path() + "/lumivane/");
}

// The days are kept as typed text, so that an empty field can be a case as well.
struct DaysCase
{
    QString days;
    bool accepted;
};
void PrintTo(const DaysCase &c, std::ostream *os)
{
    *os << '"' << c.days.toStdString() << '"';
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test next to the one from ScriptedUser.
class RetentionDays : public ScriptedUser, public ::testing::WithParamInterface<DaysCase>
{
};

TEST_P(RetentionDays, AcceptsThirtyToAThousand)
{
    // A valid directory is given from the start, so the outcome depends on the days alone.
    CSetupDlg dlg(tmp.path() + "/lumivane/", 60);
    dlg.daysEdit()->setText(GetParam().days);
    dlg.okButton()->click();
    EXPECT_TRUE(QFileInfo(tmp.path() + "/lumivane").isDir()); // created before the days are checked
    if (GetParam().accepted) {
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.days(), GetParam().days.toInt());
        EXPECT_EQ(dlg.dataDir(), tmp.path() + "/lumivane/");
        EXPECT_TRUE(prompts.asked.isEmpty());
    } else {
        // A refused number leaves the dialog unaccepted and gives a single message, the one that
        // names the range.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].text, SetupSettings::rangeMessage());
    }
}

// Both ends of the range are accepted, 30 and 1000, and their neighbours 29 and 1001 are not. An
// empty field gets the same message as a number outside the range.
INSTANTIATE_TEST_SUITE_P(Table, RetentionDays,
                         ::testing::Values(DaysCase{"29", false}, DaysCase{"30", true}, DaysCase{"1000", true},
                                           DaysCase{"1001", false}, DaysCase{"", false}));

// The data directory is written into "param.ini" in GBK and read back through a buffer of 260
// bytes: the dialog takes only what comes back whole, and counts its limit in GBK bytes.
enum class Outcome { RefusedByFolderButton, RefusedByOk, Accepted };
// A case gives either a byte count, for which a folder is built, or a special name; `bytes` is
// then 0 and is not looked at.
struct DataDirCase
{
    const char *name;
    int bytes;       // GBK bytes of the data directory (the chosen folder + "/lumivane/")
    QString special; // a folder name to use instead of Chinese filler
    Outcome outcome;
};
void PrintTo(const DataDirCase &c, std::ostream *os)
{
    *os << c.name;
}

class DataDirLimits : public ScriptedUser, public ::testing::WithParamInterface<DataDirCase>
{
protected:
    // A folder below the temporary one, of Chinese names of at most 40 characters, such that the
    // folder + "/lumivane/" has `bytes` GBK bytes.
    QString chosenFolder(int bytes) const
    {
        // The folder is divided into short names because one long name could not be created: 100
        // of these characters take 300 bytes in UTF-8, and common file systems allow 255 per name.
        QString folder = tmp.path() + u'/';
        // What remains for the filler once the temporary path and the fixed ending are counted. If
        // the temporary path is already too long, the loop does not run and the length check in
        // the test fails.
        int left = bytes - gbk::byteLength(folder) - gbk::byteLength(QStringLiteral("/lumivane/"));
        int run = 0;
        while (left > 0) {
            // A slash is added only while a byte is left for the name after it, so the folder
            // cannot end in one. With 82 bytes to fill, 40 characters take 80, the slash takes 1
            // and an "a" the last; with 83, a two-byte character follows the slash.
            if (run == 40 && left >= 2) {
                folder += u'/';
                --left;
                run = 0;
            } else if (left >= 2) {
                // Two bytes in GBK but one character in a QString, which is what sets the byte
                // limit apart from a character limit.
                folder += u'图';
                left -= 2;
                ++run;
            } else {
                // A single byte left over can only be filled by an ASCII letter.
                folder += u'a';
                --left;
            }
        }
        return folder;
    }
};

// Follows each case as far as its outcome: refusal at the folder button, refusal at OK, or
// acceptance with the directory written and read back.
TEST_P(DataDirLimits, OnlyWhatReadsBackWholeIsTaken)
{
    const DataDirCase &c = GetParam();
    const QString chosen = c.special.isEmpty() ? chosenFolder(c.bytes) : tmp.path() + u'/' + c.special;
    const QString dataDir = chosen + QStringLiteral("/lumivane/");
    if (c.special.isEmpty()) {
        // Guards the folder builder: a path one byte off would test the wrong side of a limit.
        ASSERT_EQ(gbk::byteLength(dataDir), c.bytes);
    }
    ASSERT_LE(dataDir.size(), 255); // within the limit when it is counted in characters
    // The chosen folder must exist as if picked by a user; the "lumivane" folder below it is not
    // created here.
    ASSERT_TRUE(QDir().mkpath(chosen));

    CSetupDlg dlg(QString(), 60);
    picks.queueFolder(chosen);
    dlg.folderButton()->click();
    if (c.outcome == Outcome::RefusedByFolderButton) {
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("提示!"));
        EXPECT_EQ(prompts.asked[0].text, SetupSettings::unreadableFolderMessage());
        // A refused folder is not shown in the field, so there is nothing for OK to take.
        EXPECT_TRUE(dlg.dataDirEdit()->text().isEmpty());
        return;
    }
    // Showing the directory is not yet accepting it: lengths from 256 to 259 bytes get this far
    // and are stopped by OK.
    EXPECT_EQ(dlg.dataDirEdit()->text(), dataDir);
    dlg.okButton()->click();
    if (c.outcome == Outcome::RefusedByOk) {
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].text, SetupSettings::lengthMessage());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        return;
    }
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << prompts.texts().join(u' ').toStdString();
    ASSERT_EQ(dlg.dataDir(), dataDir);

    // After a restart the program reads the same data directory.
    const QString programDir = tmp.path() + QStringLiteral("/prog/");
    ASSERT_TRUE(QDir().mkpath(programDir));
    ASSERT_TRUE(SetupSettings::apply(programDir, dlg.dataDir(), dlg.days()));
    // Stands for the restart: with the cache emptied, the directory has to come from the file,
    // through the GBK encoding and the buffer.
    Profile::forgetAll();
    EXPECT_EQ(ProgramSettings::read(programDir).workpath, dataDir);
    EXPECT_TRUE(QFileInfo(dataDir + QStringLiteral("orderpath")).isDir());
}

// 259 bytes still come back whole through the 260-byte buffer and 260 do not, so the folder button
// refuses from 260 on. OK has the lower limit of 255 and refuses 256 to 259 with its own message.
// The name with an emoji is short but has no GBK form.
INSTANTIATE_TEST_SUITE_P(Table, DataDirLimits,
                         ::testing::Values(DataDirCase{"chinese_271_bytes", 271, {}, Outcome::RefusedByFolderButton},
                                           DataDirCase{"bytes_260", 260, {}, Outcome::RefusedByFolderButton},
                                           DataDirCase{"bytes_259", 259, {}, Outcome::RefusedByOk},
                                           DataDirCase{"bytes_256", 256, {}, Outcome::RefusedByOk},
                                           DataDirCase{"bytes_255", 255, {}, Outcome::Accepted},
                                           DataDirCase{"no_gbk_form", 0, QStringLiteral("照片😀"),
                                                       Outcome::RefusedByFolderButton},
                                           DataDirCase{"short_chinese", 0, QStringLiteral("照片"), Outcome::Accepted}),
                         [](const auto &info) { return std::string(info.param.name); });

bool settingsAnswered(const CMainFrame &main)
{
    return main.startup()->answered().contains(StartupSequence::Step::Settings);
}

TEST_F(ScriptedUser, WithoutParamIniTheSettingsDialogOpensFirstAndDefaultsApply)
{
    const QString programDir = tmp.path() + "/prog/";
    ASSERT_TRUE(QDir().mkpath(programDir));
    bool opened = false;
    QString shownDir;
    onNextModal<CSetupDlg>([&](CSetupDlg *dlg) {
        opened = true;
        shownDir = dlg->dataDirEdit()->text();
        EXPECT_FALSE(dlg->cancelButton()->isEnabled());
        EXPECT_EQ(dlg->parentWidget(), nullptr);
        dlg->reject(); // closed without OK (Escape): the program goes on without a data directory
    });
    CMainFrame main(programDir, QSize(1920, 1080));
    EXPECT_FALSE(opened); // the window asks nothing while it is made: its start-up does
    main.startUp();
    ASSERT_TRUE(uiwait::waitFor([&] { return settingsAnswered(main); }, 20000));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(shownDir.isEmpty());
    EXPECT_EQ(main.dataDir(), QString());
    EXPECT_EQ(main.serverHost(), QString());
    EXPECT_EQ(main.titleStrip().title(), QStringLiteral("精彩生活--尽在KovelLumivane!"));
    EXPECT_EQ(main.titleStrip().vertitle(), QStringLiteral("Kovel--Lumivane数码影印系统5.5.5.15"));
    EXPECT_EQ(main.reservedDays(), 60);
    EXPECT_FALSE(QFile::exists(programDir + "param.ini")); // nothing written without OK
}

TEST_F(ScriptedUser, SettingsAcceptedAtStartUpAreSavedAndUsed)
{
    const QString programDir = tmp.path() + "/prog/";
    ASSERT_TRUE(QDir().mkpath(programDir));
    picks.queueFolder(tmp.path());
    onNextModal<CSetupDlg>([&](CSetupDlg *dlg) {
        dlg->folderButton()->click();
        dlg->daysEdit()->setText(QStringLiteral("90"));
        dlg->okButton()->click();
    });
    CMainFrame main(programDir, QSize(1920, 1080));
    main.startUp();
    ASSERT_TRUE(uiwait::waitFor([&] { return settingsAnswered(main); }, 20000));
    const QString dataDir = tmp.path() + "/lumivane/";
    EXPECT_EQ(main.dataDir(), dataDir);
    EXPECT_EQ(main.reservedDays(), 90);
    Profile::forgetAll();
    EXPECT_EQ(Profile::readString(programDir + "param.ini", "main", "workpath"), dataDir);
    EXPECT_EQ(Profile::readInt(programDir + "param.ini", "main", "reservedday"), 90);
    EXPECT_TRUE(QFileInfo(dataDir + "templet").isDir());
}

// An installed tree whose program folder the user cannot write ("/proc/" here: not even root
// may): OK keeps the settings in the user's configuration folder, and the next start reads them
// from there; when that cannot be written either, the customer is told.
TEST_F(ScriptedUser, SettingsOfAProgramFolderNobodyMayWriteGoToTheUsersFolderOrAreSaidNotSaved)
{
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", config); });
    for (const bool userFolderWritable : {true, false}) {
        qputenv("XDG_CONFIG_HOME", userFolderWritable ? QFile::encodeName(tmp.path() + "/config") : "/proc/none");
        Profile::forgetAll();
        prompts.asked.clear();
        picks.queueFolder(tmp.path());
        onNextModal<CSetupDlg>([&](CSetupDlg *dlg) {
            dlg->folderButton()->click();
            dlg->daysEdit()->setText(QStringLiteral("90"));
            dlg->okButton()->click();
        });
        {
            CMainFrame main(QStringLiteral("/proc/"), QSize(1920, 1080));
            EXPECT_TRUE(main.runSettings(nullptr));
        }
        Profile::forgetAll();
        CMainFrame next(QStringLiteral("/proc/"), QSize(1920, 1080));
        if (userFolderWritable) {
            EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('|').toStdString();
            EXPECT_EQ(next.dataDir(), tmp.path() + "/lumivane/");
            EXPECT_EQ(next.reservedDays(), 90);
        } else {
            ASSERT_EQ(prompts.asked.size(), 1);
            EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("提示!"));
            EXPECT_EQ(prompts.asked[0].text, SettingsPlace::notSavedMessage("/proc/"));
            EXPECT_EQ(next.dataDir(), QString());
        }
    }
}

TEST_F(ScriptedUser, WithADataDirectoryNoDialogOpens)
{
    const QString programDir = tmp.path() + "/";
    QFile f(programDir + "param.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[main]\r\nworkpath=" + tmp.path().toUtf8() + "/data/\r\nweb=shop\r\n");
    // Written out before the constructor reads it.
    f.close();
    // No onNextModal() is waiting here, so a dialog opened by mistake would hold the constructor
    // up instead of passing unnoticed.
    CMainFrame main(programDir, QSize(1920, 1080));
    EXPECT_EQ(main.dataDir(), tmp.path() + "/data/");
    EXPECT_EQ(main.serverHost(), QStringLiteral("shop"));
    EXPECT_TRUE(picks.asked.isEmpty());
}

// The update check's worker reaches the window only through its message sink.
class UpdateProbeFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    // Atomic because the worker reads the count while the window's thread changes it.
    std::atomic<int> handled{0};
    std::atomic<QThread *> handledOn{nullptr};

protected:
    // Replaces the window's own reaction to a found update, so the test records the call and
    // nothing else happens.
    void onUpdateFound() override
    {
        // The thread is stored before the count goes up, so whoever sees the new count also sees
        // the thread that belongs to it.
        handledOn = QThread::currentThread();
        ++handled;
    }
};

TEST_F(ScriptedUser, MessageFromAWorkerIsHandledOnTheWindowsThreadBeforeTheSendReturns)
{
    const QString programDir = tmp.path() + "/";
    QFile f(programDir + "param.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[main]\r\nworkpath=" + tmp.path().toUtf8() + "/data/\r\n");
    f.close();
    UpdateProbeFrame main(programDir, QSize(1920, 1080));
    const MessageSink sink = main.messageSink();

    // -1 means that the worker has not got past its send; 0 would mean that the send returned
    // before the handler had run.
    std::atomic<int> seenByWorker{-1};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        sink(UM_UPDATE_FOUND, 0, 0);
        // Read directly after the send, with no waiting: it can be 1 only if the handler finished
        // before the sink returned.
        seenByWorker = main.handled.load();
        returned = true;
    });
    // The handler needs this thread's event loop. Joining first would lock both up, the worker
    // waiting for the handler and this thread for the worker.
    const bool done = uiwait::waitFor([&] { return returned.load(); }, 10000);
    // Joined before the ASSERT, because leaving the test with an unjoined std::thread would end
    // the whole program.
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(seenByWorker.load(), 1); // the send waited for the handler
    EXPECT_EQ(main.handledOn.load(), QThread::currentThread());

    // From the window's own thread the message is handled at once.
    sink(UM_UPDATE_FOUND, 0, 0);
    // One call from the worker and one from here. No events are processed in between, so the
    // second was a direct call and not a queued one.
    EXPECT_EQ(main.handled.load(), 2);
}

} // namespace
