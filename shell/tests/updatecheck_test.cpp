// The update check: the date rule, the reply, the request against devshop, and the main window
// asking the customer and starting the updater.
#include "cmainframe.h"
#include "cproductpagedlg.h"
#include "devshoptest.h"
#include "formpost.h"
#include "profile.h"
#include "scripteduser.h"
#include "setupsettings.h"
#include "testfiles.h"
#include "uiwait.h"
#include "updatecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct DateCase
{
    const char *installed, *server;
    bool newer;
};
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.installed << " / " << c.server;
}

class DateRule : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateRule, OnlyALaterServerDateIsNewer)
{
    const DateCase c = GetParam();
    EXPECT_EQ(UpdateCheck::isNewer(QString::fromLatin1(c.installed), QString::fromLatin1(c.server)), c.newer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DateRule,
    ::testing::Values(DateCase{"2018-11-08", "2019-01-20", true},
                      DateCase{"2019-1-20", "2019-01-20", false}, // a leading zero changes nothing
                      DateCase{"2019-02-01", "2019-01-31", false}, DateCase{"2018-11-08", "", false},
                      DateCase{"2018-11-08", "2018-11-08", false}, DateCase{"2018-11-08", "2018-11-09", true},
                      DateCase{"2019-1-9", "2019-1-10", true}, // numbers, not text
                      DateCase{"2019-12-1", "2019-2-1", false}, DateCase{"2018-11-08", "2018-12-01", true},
                      DateCase{"2018-11-08", "abc", false}, DateCase{"", "2018-11-08", true}));

TEST(DateParsing, ReadsYearMonthAndDayAsLeadingDigits)
{
    using D = UpdateCheck::DataDate;
    EXPECT_EQ(UpdateCheck::parseDate("2019-01-20"), (D{2019, 1, 20}));
    EXPECT_EQ(UpdateCheck::parseDate("2019-1-2"), (D{2019, 1, 2}));
    EXPECT_EQ(UpdateCheck::parseDate("2019-12-31\r"), (D{2019, 12, 31}));
    EXPECT_EQ(UpdateCheck::parseDate(""), (D{0, 0, 0}));
    EXPECT_EQ(UpdateCheck::parseDate("2019"), (D{2019, 0, 2019})); // no "-": the day is the whole text
}

TEST(ServerReply, TheDateIsTheReplyWithoutUpdateAndItsLastCharacter)
{
    EXPECT_EQ(UpdateCheck::serverDate("update=2019-01-20\n"), QStringLiteral("2019-01-20"));
    EXPECT_EQ(UpdateCheck::serverDate("update=2019-01-20\r\n"), QStringLiteral("2019-01-20"));
    EXPECT_EQ(UpdateCheck::serverDate("update="), QString()); // an empty date, which reads as year 0
    EXPECT_EQ(UpdateCheck::serverDate(""), std::nullopt);
    EXPECT_EQ(UpdateCheck::serverDate("status=1%"), std::nullopt);
}

class UpdateRequest : public DevShopTest
{
protected:
    FormPost post() const { return FormPost::mainProgram(s_shop->host(), s_shop->httpPort()); }
};

TEST_F(UpdateRequest, PostsDirOneAndComparesTheShopsDate)
{
    ASSERT_TRUE(s_shop->setFault("update_date", "2019-01-20"));
    const UpdateCheck::Result r = UpdateCheck::check(post(), QStringLiteral("2018-11-08"));
    EXPECT_TRUE(r.replied);
    EXPECT_EQ(r.serverDate, QStringLiteral("2019-01-20"));
    EXPECT_TRUE(r.newer);
    const QJsonObject logged = s_shop->lastRequest("/zadadirud/updata/updata.asp");
    EXPECT_EQ(logged.value("method").toString(), QStringLiteral("POST"));
    EXPECT_EQ(logged.value("body").toString(), QStringLiteral("dir=1"));
    EXPECT_EQ(logged.value("user_agent").toString(), QStringLiteral("kovel-frame-mainapp"));

    ASSERT_TRUE(s_shop->setFault("update_date", ""));
    const UpdateCheck::Result same = UpdateCheck::check(post(), QStringLiteral("2018-11-08"));
    EXPECT_TRUE(same.replied);
    EXPECT_EQ(same.serverDate, QStringLiteral("2018-11-08"));
    EXPECT_FALSE(same.newer);
}

TEST_F(UpdateRequest, AFailedOrUnexpectedReplyGivesNoDate)
{
    ASSERT_TRUE(s_shop->setFault("http_status", "500", "/zadadirud/updata/"));
    EXPECT_FALSE(UpdateCheck::check(post(), "2018-11-08").replied);
    ASSERT_TRUE(s_shop->clearFaults());
    ASSERT_TRUE(s_shop->setFault("reply", "status=1%", "/zadadirud/updata/"));
    EXPECT_FALSE(UpdateCheck::check(post(), "2018-11-08").replied);
    ASSERT_TRUE(s_shop->clearFaults());
    ASSERT_TRUE(s_shop->setFault("reply", "update=", "/zadadirud/updata/"));
    const UpdateCheck::Result empty = UpdateCheck::check(post(), "2018-11-08");
    EXPECT_TRUE(empty.replied);
    EXPECT_FALSE(empty.newer);
}

// The main window against devshop, with an updater in its program directory that notes its
// arguments, one start after the other.
class UpdatePrompt : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        programDir = tmp.path() + "/prog/";
        dataDir = tmp.path() + "/data/lumivane/";
        ASSERT_TRUE(QDir().mkpath(programDir));
        for (const QString &f : SetupSettings::dataFolders())
            ASSERT_TRUE(QDir().mkpath(dataDir + f));
        ASSERT_TRUE(writeFile(programDir + "param.ini",
                              QStringLiteral("[main]\r\nweb=127.0.0.1\r\nwebport=%1\r\nhttpport=%1\r\nworkpath=%2\r\n")
                                  .arg(QString::number(s_shop->httpPort()), dataDir)
                                  .toUtf8()));
        ASSERT_TRUE(writeFile(programDir + "ver_ctrl.ini", "[version_control]\r\nupdate=2018-11-08\r\n"));
        ASSERT_TRUE(writeFile(programDir + "updata.exe",
                              "#!/bin/sh\nprintf '%s|' \"$@\" >> \"$(dirname \"$0\")/updater-args\"\n"));
        QFile::setPermissions(programDir + "updata.exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Profile::forgetAll();
    }
    void TearDown() override
    {
        Profile::forgetAll();
        DevShopTest::TearDown();
    }
    bool asked() const { return !user.prompter.asked.isEmpty(); }
    // Whether the program started no updater: the test starts one of its own now and waits for
    // its note, after the note of any the program had started before.
    bool noUpdaterStarted() const
    {
        const QString args = programDir + "updater-args";
        if (!UpdateCheck::startUpdater(programDir, QStringLiteral("2000-01-01")))
            return false;
        uiwait::waitFor([&] { return readFile(args).contains("2000-01-01|"); }, 10000);
        return readFile(args) == "2000-01-01|";
    }

    QTemporaryDir tmp;
    QString programDir, dataDir;
    ScopedUser user;
};

TEST_F(UpdatePrompt, YesClosesTheWindowAndStartsTheUpdaterWithTheServersDate)
{
    ASSERT_TRUE(s_shop->setFault("reply", "update=2019-01-20\n", "/zadadirud/updata/"));
    user.prompter.queue(Prompter::Yes);
    CMainFrame main(programDir, QSize(1920, 1080));
    bool closed = false;
    QObject::connect(&main, &CMainFrame::closed, [&] { closed = true; });
    main.create();
    main.startUp();
    main.show();
    ASSERT_TRUE(uiwait::waitFor([&] { return asked(); }, 20000));
    const ScriptedPrompter::Asked q = user.prompter.asked.first();
    EXPECT_EQ(q.caption, QStringLiteral("提示"));
    EXPECT_EQ(q.text, QStringLiteral("发现有更新数据,要更新吗?"));
    EXPECT_EQ(q.buttons, Prompter::YesNo);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.serverDataDate(), QStringLiteral("2019-01-20"));
    ASSERT_TRUE(uiwait::waitFor([&] { return !readFile(programDir + "updater-args").isEmpty(); }, 10000));
    EXPECT_EQ(readFile(programDir + "updater-args"), "2019-01-20|");
}

TEST_F(UpdatePrompt, NoKeepsTheProgramRunningAndStartsNothing)
{
    ASSERT_TRUE(s_shop->setFault("update_date", "2019-01-20"));
    user.prompter.queue(Prompter::No);
    CMainFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    main.show();
    ASSERT_TRUE(uiwait::waitFor([&] { return asked(); }, 20000));
    ASSERT_TRUE(uiwait::waitFor([&] { return main.startupFinished(); }, 20000));
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.serverDataDate(), QStringLiteral("2019-01-20"));
    EXPECT_TRUE(noUpdaterStarted());
}

// A package install (marked by the package) is updated by the package manager: the customer is
// told so, nothing is asked, the program stays and no updater starts to copy into its folder.
TEST_F(UpdatePrompt, APackageInstallSaysThePackageManagerUpdatesIt)
{
    ASSERT_TRUE(writeFile(programDir + "lumivane.package", "installed by the Debian package\n"));
    ASSERT_TRUE(s_shop->setFault("update_date", "2019-01-20"));
    user.prompter.queue(Prompter::Ok);
    CMainFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    main.show();
    ASSERT_TRUE(uiwait::waitFor([&] { return asked(); }, 20000));
    const ScriptedPrompter::Asked q = user.prompter.asked.first();
    EXPECT_EQ(q.text, UpdateCheck::packageNotice());
    EXPECT_EQ(q.buttons, Prompter::OkOnly);
    ASSERT_TRUE(uiwait::waitFor([&] { return main.startupFinished(); }, 20000));
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(noUpdaterStarted());
}

// Telling a package install apart: the package's mark, or a program folder no file can be made in.
TEST(PackageInstall, IsTheMarkedFolderOrOneThatCannotBeWritten)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    EXPECT_FALSE(UpdateCheck::isPackageInstall(folder));
    ASSERT_TRUE(writeFile(folder + "lumivane.package", ""));
    EXPECT_TRUE(UpdateCheck::isPackageInstall(folder));
    EXPECT_TRUE(UpdateCheck::isPackageInstall(QStringLiteral("/proc/")));
}

TEST_F(UpdatePrompt, TheSameDateAsInstalledAsksNothingButIsKept)
{
    ASSERT_TRUE(s_shop->setFault("update_date", "2018-11-8"));
    CMainFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    ASSERT_TRUE(uiwait::waitFor([&] { return main.startupFinished(); }, 20000));
    EXPECT_EQ(main.serverDataDate(), QStringLiteral("2018-11-8"));
    EXPECT_FALSE(asked()) << user.prompter.texts().join("|").toStdString();
}

// A server date with more than a date in it would reach the updater as its argument: no update.
TEST_F(UpdatePrompt, ADateThatIsNotPlainIsNoUpdate)
{
    ASSERT_TRUE(s_shop->setFault("reply", "update=2099-01-20 --install=/x\n", "/zadadirud/updata/"));
    CMainFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    ASSERT_TRUE(uiwait::waitFor([&] { return main.startupFinished(); }, 20000));
    EXPECT_FALSE(main.serverDataDate().isEmpty());
    EXPECT_FALSE(asked()) << user.prompter.texts().join("|").toStdString();
    EXPECT_FALSE(UpdateCheck::startUpdater(programDir, main.serverDataDate()));
    EXPECT_FALSE(UpdateCheck::startUpdater(programDir, QStringLiteral("-2019")));
    EXPECT_TRUE(noUpdaterStarted());
}

TEST_F(UpdatePrompt, DelhdataCleansUpOldOrdersThenChecksAgain)
{
    CMainFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    ASSERT_TRUE(uiwait::waitFor([&] { return !main.serverDataDate().isEmpty(); }, 20000));
    EXPECT_FALSE(asked());
    // A day far older than the 60 days kept, and today's.
    const QString old = dataDir + "orderpath/2001-1-1/";
    const QString today = dataDir + "orderpath/" + QDate::currentDate().toString("yyyy-M-d") + "/";
    ASSERT_TRUE(writeFile(old + "R1/photo/1.jpg", "x"));
    ASSERT_TRUE(writeFile(today + "R2/photo/1.jpg", "x"));
    ASSERT_TRUE(s_shop->setFault("update_date", "2030-1-1"));
    user.prompter.queue(Prompter::No);
    main.productPage()->onBeforeNavigate(s_shop->url("/zadadirud/clientproduct/mainproduct.asp#delhdata"));
    ASSERT_TRUE(uiwait::waitFor([&] { return asked(); }, 20000));
    // The cleanup ran before the check asked.
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(today + "R2/photo/1.jpg"));
    EXPECT_EQ(main.serverDataDate(), QStringLiteral("2030-1-1"));
}

} // namespace
