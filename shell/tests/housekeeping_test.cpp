// Housekeeping: the retention cleanup's cutoff and folder names, what it deletes and what it
// never deletes on a real data directory, and the free-space warning with an injected figure.
#include "cmainframe.h"
#include "diskspace.h"
#include "eventwait.h"
#include "profile.h"
#include "retentioncleanup.h"
#include "scripteduser.h"
#include "tempdatadir.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using FolderDate = RetentionCleanup::FolderDate;

struct CutoffCase
{
    int days;
    QDateTime now;
    FolderDate cutoff;
};
void PrintTo(const CutoffCase &c, std::ostream *os)
{
    *os << c.days << " days before " << c.now.toString(Qt::ISODate).toStdString();
}

class Cutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P(Cutoff, IsTheLocalDateOfNowMinusTheDaysInSeconds)
{
    const CutoffCase c = GetParam();
    EXPECT_EQ(RetentionCleanup::cutoff(c.days, c.now), c.cutoff);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cutoff,
    ::testing::Values(CutoffCase{60, QDateTime(QDate(2019, 3, 1), QTime(12, 0)), {2018, 12, 31}},
                      CutoffCase{30, QDateTime(QDate(2019, 3, 1), QTime(12, 0)), {2019, 1, 30}},
                      CutoffCase{60, QDateTime(QDate(2020, 3, 1), QTime(12, 0)), {2020, 1, 1}}, // leap year
                      CutoffCase{1, QDateTime(QDate(2019, 1, 1), QTime(0, 30)), {2018, 12, 31}},
                      CutoffCase{1000, QDateTime(QDate(2019, 3, 1), QTime(12, 0)), {2016, 6, 4}}));

struct NameCase
{
    const char *name;
    std::optional<FolderDate> date;
};
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class FolderName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(FolderName, OnlyADateInDigitsWithAPlausibleMonthAndDay)
{
    const NameCase c = GetParam();
    EXPECT_EQ(RetentionCleanup::folderDate(QString::fromUtf8(c.name)), c.date);
}

INSTANTIATE_TEST_SUITE_P(Table, FolderName,
                         ::testing::Values(NameCase{"2018-12-30", FolderDate{2018, 12, 30}},
                                           NameCase{"2019-1-1", FolderDate{2019, 1, 1}},
                                           NameCase{"2019-01-05", FolderDate{2019, 1, 5}},
                                           NameCase{"2019-13-1", std::nullopt}, NameCase{"2019-1-32", std::nullopt},
                                           NameCase{"2019-0-1", std::nullopt}, NameCase{"abc", std::nullopt},
                                           NameCase{"2019-1", std::nullopt}, NameCase{"abcd-1-1", std::nullopt},
                                           NameCase{"2019-1-1 copy", std::nullopt}, NameCase{"2019-1-1x", std::nullopt},
                                           NameCase{"照片-1-1", std::nullopt}));

class Cleanup : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(data.isValid()); }
    QString day(const QString &name) const { return data.path("orderpath/" + name + "/"); }
    bool makeDay(const QString &name) const { return writeFile(day(name) + "R1/photo/1.jpg", "photo"); }
    void writeIndex(const QString &name, const QByteArray &entry) const
    {
        ASSERT_TRUE(writeFile(day(name) + "order.ini", "[idcount]\r\nidmax=2\r\n[1]\r\nrunnumber=R1\r\n" + entry));
    }
    RetentionCleanup::Report run(int days = 60) const
    {
        return RetentionCleanup(data.data()).run(days, QDateTime(QDate(2019, 3, 1), QTime(12, 0)));
    }
    TempDataDir data;
};

TEST_F(Cleanup, DeletesDayFoldersBeforeTheCutoffOnly)
{
    for (const char *d : {"2018-12-30", "2018-12-31", "2019-1-1", "2017-5-20"})
        ASSERT_TRUE(makeDay(d));
    const RetentionCleanup::Report r = run();
    EXPECT_EQ(r.deleted, (QStringList{"2017-5-20", "2018-12-30"}));
    EXPECT_FALSE(QFileInfo::exists(day("2018-12-30")));
    EXPECT_FALSE(QFileInfo::exists(day("2017-5-20")));
    EXPECT_TRUE(QFileInfo::exists(day("2018-12-31") + "R1/photo/1.jpg"));
    EXPECT_TRUE(QFileInfo::exists(day("2019-1-1") + "R1/photo/1.jpg"));
}

TEST_F(Cleanup, FoldersThatAreNoDatesAreNeverDeleted)
{
    const QStringList names{"2019-13-1", "2019-1-32", "abc", "2019-1", "abcd-1-1", "2000-1-1 copy"};
    for (const QString &n : names)
        ASSERT_TRUE(makeDay(n));
    ASSERT_TRUE(writeFile(data.path("orderpath/2000-1-2"), "a file named like a day"));
    const RetentionCleanup::Report r = run();
    EXPECT_TRUE(r.deleted.isEmpty());
    for (const QString &n : names)
        EXPECT_TRUE(QFileInfo::exists(day(n) + "R1/photo/1.jpg")) << n.toStdString();
    EXPECT_TRUE(QFileInfo::exists(data.path("orderpath/2000-1-2")));
}

TEST_F(Cleanup, ReadOnlyFilesAndFoldersGoWithTheirFolder)
{
    ASSERT_TRUE(makeDay("2018-1-1"));
    const QString photo = day("2018-1-1") + "R1/photo/1.jpg";
    ASSERT_TRUE(QFile::setPermissions(photo, QFile::ReadOwner));
    ASSERT_TRUE(QFile::setPermissions(day("2018-1-1") + "R1/photo", QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(run().deleted, QStringList{"2018-1-1"});
    EXPECT_FALSE(QFileInfo::exists(day("2018-1-1")));
}

TEST_F(Cleanup, ADayWithAnOrderInDesignOrAPackageToUploadIsKept)
{
    struct Case
    {
        const char *day;
        QByteArray entry;
        bool kept;
    };
    const QList<Case> cases{{"2018-1-1", "status=1\r\n", true},                              // in design
                            {"2018-1-2", "status=1\r\nbvalue=1\r\norderclass=1\r\n", true},  // waiting/uploading
                            {"2018-1-3", "status=2\r\n", false},                             // sent
                            {"2018-1-4", "status=0\r\n", false},                             // abandoned
                            {"2018-1-5", "status=2\r\nbvalue=1\r\norderclass=1\r\n", false}, // uploaded
                            {"2018-1-6", "status=0\r\nbvalue=0\r\norderclass=1\r\n", false}};
    for (const Case &c : cases) {
        ASSERT_TRUE(makeDay(c.day));
        writeIndex(c.day, c.entry);
    }
    run();
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(day(c.day) + "R1/photo/1.jpg"), c.kept) << c.day;
}

TEST_F(Cleanup, ALinkInsideAnOrderFolderIsRemovedAsALinkNeverFollowed)
{
    QTemporaryDir outside;
    ASSERT_TRUE(writeFile(outside.path() + "/keep/precious.jpg", "mine"));
    ASSERT_TRUE(writeFile(outside.path() + "/file.jpg", "mine too"));
    ASSERT_TRUE(makeDay("2018-1-1"));
    ASSERT_TRUE(QFile::link(outside.path() + "/keep", day("2018-1-1") + "R1/linked-folder"));
    ASSERT_TRUE(QFile::link(outside.path() + "/file.jpg", day("2018-1-1") + "R1/photo/linked.jpg"));
    QFile::setPermissions(outside.path() + "/file.jpg", QFile::ReadOwner);
    EXPECT_EQ(run().deleted, QStringList{"2018-1-1"});
    EXPECT_FALSE(QFileInfo::exists(day("2018-1-1")));
    EXPECT_EQ(readFile(outside.path() + "/keep/precious.jpg"), "mine");
    EXPECT_EQ(readFile(outside.path() + "/file.jpg"), "mine too");
    EXPECT_EQ(QFileInfo(outside.path() + "/file.jpg").permissions() & QFile::WriteOwner, 0) << "not touched";
    QFile::setPermissions(outside.path() + "/file.jpg", QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(Cleanup, NothingOutsideTheDataDirectoryIsDeleted)
{
    QTemporaryDir outside;
    ASSERT_TRUE(writeFile(outside.path() + "/2001-1-1/R1/a.jpg", "elsewhere"));
    // A day folder that is a link to elsewhere is left alone.
    ASSERT_TRUE(QFile::link(outside.path() + "/2001-1-1", data.path("orderpath/2001-1-1")));
    run();
    EXPECT_TRUE(QFileInfo(data.path("orderpath/2001-1-1")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/2001-1-1/R1/a.jpg"));

    // An order store that leads elsewhere is not cleaned at all.
    ASSERT_TRUE(QDir(data.path("orderpath")).removeRecursively() || QFile::remove(data.path("orderpath")));
    QFile::remove(data.path("orderpath"));
    ASSERT_TRUE(QFile::link(outside.path(), data.path("orderpath")));
    EXPECT_TRUE(run().deleted.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/2001-1-1/R1/a.jpg"));
}

TEST_F(Cleanup, ZeroOrNegativeDaysDeleteNothing)
{
    ASSERT_TRUE(makeDay("2001-1-1"));
    for (const int days : {0, -1, -60}) {
        EXPECT_TRUE(run(days).deleted.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(day("2001-1-1") + "R1/photo/1.jpg"));
    }
    EXPECT_TRUE(RetentionCleanup(QString()).run(60).deleted.isEmpty());
}

TEST_F(Cleanup, ADamagedIndexStillKeepsItsOpenOrdersAndEndsAtOnce)
{
    ASSERT_TRUE(makeDay("2018-1-1"));
    ASSERT_TRUE(writeFile(day("2018-1-1") + "order.ini", "[idcount]\r\nidmax=2147483647\r\n[7]\r\nstatus=1\r\n"));
    run();
    EXPECT_TRUE(QFileInfo::exists(day("2018-1-1")));
}

TEST(FreeSpace, WarnsBelowTenThousandMegabytes)
{
    const QString text = DiskSpace::message(QStringLiteral("d"), 9999);
    EXPECT_EQ(text, QStringLiteral("d盘空间剩下9999兆=9.76个G，\r\n请释放该磁盘空间，删除不用的文件\r\n"
                                   "确保本软件安装目录盘有10G以上空间!\r\n或者卸载本软件，再安装到其他有足够空间的盘"));
    EXPECT_EQ(DiskSpace::message(QStringLiteral("d"), 10000), QString());
    EXPECT_TRUE(DiskSpace::message(QStringLiteral("d"), 0).startsWith(QStringLiteral("d盘空间剩下0兆=0.00个G，")));
}

TEST(FreeSpace, TheDriveIsItsLetterOrTheMountPointHoldingTheDataDirectory)
{
    EXPECT_EQ(DiskSpace::driveName(QStringLiteral("d:/lumivane/")), QStringLiteral("d"));
    QTemporaryDir tmp;
    // The data directory need not exist yet: the folder above it is asked.
    EXPECT_EQ(DiskSpace::driveName(tmp.path() + "/lumivane/"), QStorageInfo(tmp.path()).rootPath());
}

TEST(FreeSpace, TheFileSystemsFigureIsItsFreeBytesInWholeMegabytes)
{
    QTemporaryDir tmp;
    const std::optional<qint64> mb = DiskSpace::fileSystemFreeMegabytes(tmp.path() + "/lumivane/");
    ASSERT_TRUE(mb.has_value());
    const qint64 bytes = QStorageInfo(tmp.path()).bytesAvailable();
    EXPECT_NEAR(double(*mb), double(bytes >> 20), 64.0); // others write to the disk meanwhile
}

TEST(FreeSpace, AnInjectedFigureDecidesTheWarning)
{
    {
        ScopedFreeSpace figure(9999);
        EXPECT_TRUE(
            DiskSpace::warning(QStringLiteral("d:/lumivane/")).startsWith(QStringLiteral("d盘空间剩下9999兆=9.76个G")));
    }
    {
        ScopedFreeSpace figure(10000);
        EXPECT_EQ(DiskSpace::warning(QStringLiteral("d:/lumivane/")), QString());
    }
    {
        ScopedFreeSpace figure(std::nullopt); // not a fixed disk
        EXPECT_TRUE(DiskSpace::warning(QStringLiteral("d:/lumivane/")).startsWith(QStringLiteral("d盘空间剩下0兆")));
    }
    // No data directory, no drive to warn about.
    ScopedFreeSpace figure(1);
    EXPECT_EQ(DiskSpace::warning(QString()), QString());
}

TEST(FreeSpace, TheMainWindowWarnsWhileItIsCreated)
{
    QTemporaryDir tmp;
    const QString programDir = tmp.path() + "/";
    const QString dataDir = tmp.path() + "/lumivane/";
    ASSERT_TRUE(QDir().mkpath(dataDir));
    ASSERT_TRUE(writeFile(programDir + "param.ini", "[main]\r\nworkpath=" + dataDir.toUtf8() + "\r\n"));
    Profile::forgetAll();
    ScopedUser user;
    ScopedFreeSpace figure(9999);
    CMainFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    ASSERT_TRUE(uiwait::waitFor([&] { return main.startupFinished(); }, 20000));
    ASSERT_EQ(user.prompter.asked.size(), 1) << user.prompter.texts().join("|").toStdString();
    EXPECT_EQ(user.prompter.asked[0].caption, QStringLiteral("特别提示!"));
    EXPECT_EQ(user.prompter.asked[0].buttons, Prompter::OkOnly);
    EXPECT_EQ(user.prompter.asked[0].text, DiskSpace::message(QStorageInfo(dataDir).rootPath(), 9999));
    Profile::forgetAll();
}

} // namespace
