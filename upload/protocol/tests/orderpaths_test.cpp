// The names of an order on the server, built from its run number and file name.
#include "orderpaths.h"
#include "testfiles.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderPaths, DateFolderOfTheRunNumber)
{
    const struct
    {
        const char *run, *folder;
    } cases[] = {
        {"20061231000001", "2006-12-31"},
        {"20060105000002", "2006-1-5"},
        {"20060509123456", "2006-5-9"},
        {"20061001", "2006-10-1"},
        {"2006123", ""},        // too short for a date
        {"2006x231000001", ""}, // not digits
        {"20061301000001", ""}, // no month 13
        {"20060230000001", ""}, // no February 30th
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrderPaths::dateFolderOf(QString::fromLatin1(c.run)), QLatin1String(c.folder)) << c.run;
}

TEST(OrderPaths, RemotePathDirectoryListAndOrderDirectory)
{
    const OrderPaths p = OrderPaths::ofRunNumber(QStringLiteral("20061231000001"), QStringLiteral("相册.zip"));
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(p.remotePath(), QStringLiteral("2006-12-31\\20061231000001\\相册.zip"));
    EXPECT_EQ(p.directoryList(), QStringLiteral("2006-12-31;2006-12-31\\20061231000001\\"));
    EXPECT_EQ(p.orderDirectory(), QStringLiteral("2006-12-31\\20061231000001\\"));
}

TEST(OrderPaths, PartsThatWouldLeaveTheOrderFolderAreRefused)
{
    const struct
    {
        const char *what;
        OrderPaths paths;
    } cases[] = {
        {"file name climbing out", {"2006-1-5", "20060105000002", ".."}},
        {"file name with a backslash", {"2006-1-5", "20060105000002", "..\\..\\x.zip"}},
        {"file name with a slash", {"2006-1-5", "20060105000002", "a/b.zip"}},
        {"empty file name", {"2006-1-5", "20060105000002", ""}},
        {"run number with a separator", {"2006-1-5", "2006\\0105", "a.zip"}},
        {"run number of no date", OrderPaths::ofRunNumber("2006x105", "a.zip")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(c.paths.isValid()) << c.what;
}

} // namespace
