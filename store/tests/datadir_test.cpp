// The data directory tree: folder names, date folders and the paths of one order.
#include "datadir.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The first eight digits are read as year, month and day, and the folder name drops leading zeros:
// "2019010700012" gives "2019-1-7". What follows them does not matter, so "20181203" alone is
// enough. The date must exist in the calendar: "20190230" (30 February) and "20190007" (month 0)
// give an empty name, which registerPackageOrder() takes as a refusal.
TEST(DataDir, DateFolderOfARunNumber)
{
    struct Case
    {
        const char *run;
        const char *folder;
    };
    const Case cases[] = {
        {"2019010700012", "2019-1-7"},
        {"20181203", "2018-12-3"},
        {"20061231999", "2006-12-31"},
        {"20060105", "2006-1-5"},
        // The first eight characters must be a date.
        {"R1", ""},
        {"2019", ""},
        {"2019a107", ""},
        {"20199999000123", ""},
        {"20190230000123", ""},
        {"20190007000123", ""},
        {"../20190107", ""}, // never a path: run numbers come from outside
        {"2019\\0107", ""},
        {"2019/0107", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DataDir::dateFolderFromRunNumber(c.run), c.folder) << c.run;
}

TEST(DataDir, DateFolderOfADate)
{
    EXPECT_EQ(DataDir::dateFolderFromDate(QDate(2019, 1, 7)), "2019-1-7");
    EXPECT_EQ(DataDir::dateFolderFromDate(QDate(2018, 12, 31)), "2018-12-31");
    EXPECT_EQ(DataDir::todayFolder(), DataDir::dateFolderFromDate(QDate::currentDate()));
}

// Folder paths end with exactly one slash, whether or not the root was given with one, so callers
// can append a name directly.
TEST(DataDir, PathsOfAnOrder)
{
    const DataDir dir("/data/lumivane");
    EXPECT_EQ(dir.root(), "/data/lumivane/");
    EXPECT_EQ(DataDir("/data/lumivane/").root(), "/data/lumivane/");
    EXPECT_EQ(dir.orderRoot(), "/data/lumivane/orderpath/");
    EXPECT_EQ(dir.templetRoot(), "/data/lumivane/templet/");
    EXPECT_EQ(dir.libraryRoot("sigil"), "/data/lumivane/sigil/");
    EXPECT_EQ(dir.datePath("2019-1-7"), "/data/lumivane/orderpath/2019-1-7/");
    EXPECT_EQ(dir.orderIndexPath("2019-1-7"), "/data/lumivane/orderpath/2019-1-7/order.ini");
    EXPECT_EQ(dir.orderFolder("2019-1-7", "2019010700012"), "/data/lumivane/orderpath/2019-1-7/2019010700012/");
    // As an order name ".." would lead back to "orderpath/", and as a date folder it would lead
    // out of it. Both give an empty path.
    EXPECT_EQ(dir.orderFolder("2019-1-7", ".."), "");
    EXPECT_EQ(dir.orderFolder("..", "2019010700012"), "");
    EXPECT_EQ(dir.libraryRoot("../x"), "");
    // Without a root the result is empty, not a relative "orderpath/" that would depend on the
    // working directory.
    EXPECT_EQ(DataDir().orderRoot(), "");
}

// An order's folders are made with every missing level, the data directory's own included: on
// an install nothing else may have made them.
TEST(DataDir, OrderFoldersAreMadeWithEveryMissingLevel)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const DataDir dir(tmp.filePath("lumivane"));
    EXPECT_TRUE(dir.createDatePath("2019-1-7"));
    EXPECT_TRUE(QDir(dir.datePath("2019-1-7")).exists());
    const DataDir other(tmp.filePath("other/lumivane"));
    EXPECT_TRUE(other.createOrderFolder("2019-1-8", "2019010800001"));
    EXPECT_TRUE(QDir(other.orderFolder("2019-1-8", "2019010800001")).exists());
}

TEST(DataDir, CreatesTheLayoutOneLevelAtATime)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The parent "missing" does not exist, so the call fails, and the next check shows that the
    // parent was not created on the way.
    EXPECT_FALSE(DataDir(tmp.filePath("missing/lumivane")).createLayout());
    EXPECT_FALSE(QDir(tmp.filePath("missing")).exists());

    const DataDir dir(tmp.filePath("lumivane"));
    EXPECT_TRUE(dir.createLayout());
    EXPECT_TRUE(dir.createLayout()); // again: existing folders are fine
    QStringList expected = DataDir::libraryFolders() + QStringList{"orderpath", "templet"};
    // entryList() returns names sorted, so the expected list has to be sorted as well before the
    // two are compared.
    expected.sort();
    EXPECT_EQ(QDir(dir.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), expected);
    // The list above takes its names from libraryFolders() itself, so the literal names are
    // checked here too; a renamed folder would otherwise go unnoticed.
    EXPECT_EQ(DataDir::libraryFolders(),
              QStringList({"artframe", "backcolor", "backphoto", "frame", "maskframe", "sigil"}));
    // This folder lies one level deeper, where the listing of the root does not show it.
    EXPECT_TRUE(QDir(dir.libraryRoot("backcolor") + "solidcolor").exists());

    EXPECT_TRUE(dir.createOrderFolder("2019-1-7", "2019010700012"));
    EXPECT_TRUE(QDir(dir.orderFolder("2019-1-7", "2019010700012")).exists());
    EXPECT_FALSE(dir.createOrderFolder("2019-1-7", "../escape"));
    // The path resolves to "orderpath/escape", beside the date folder, and must not have appeared
    // there.
    EXPECT_FALSE(QDir(dir.datePath("2019-1-7") + "../escape").exists());
}

} // namespace
