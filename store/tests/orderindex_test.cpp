// The order index of a day and how orders get into it.
#include "datadir.h"
#include "gbk.h"
#include "orderindex.h"
#include "orderregistration.h"
#include "profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test a data folder of its own with the layout already made. Profile is used through
// static calls, so what it remembers could reach from one test into the next. SetUp therefore
// clears it before the new folder is made.
class OrderIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        Profile::forgetAll();
        m_dir = DataDir(m_tmp.filePath("lumivane"));
        ASSERT_TRUE(m_dir.createLayout());
    }

    // A file that cannot be opened gives an empty string, just as an empty file does. A test that
    // must tell the two apart asks QFile::exists as well.
    QString indexText(const QString &dateFolder) const
    {
        QFile f(m_dir.orderIndexPath(dateFolder));
        return f.open(QIODevice::ReadOnly) ? gbk::decode(f.readAll()) : QString();
    }
    // The key names of one entry in the order they stand in the file.
    QStringList keysInFile(const QString &dateFolder, int entry) const
    {
        return Profile::keyNames(m_dir.orderIndexPath(dateFolder), QString::number(entry));
    }

    QTemporaryDir m_tmp;
    DataDir m_dir;
};

TEST_F(OrderIndexTest, FirstOrderOfADayStartsTheFile)
{
    const OrderIndex index(m_dir, "2019-1-7");
    ASSERT_TRUE(m_dir.createDatePath("2019-1-7"));
    // These reads come before any allocation: neither the constructor nor the date folder may
    // bring the file into being.
    EXPECT_FALSE(QFile::exists(index.path()));
    EXPECT_EQ(index.idMax(), 0);
    EXPECT_TRUE(index.entries().isEmpty());
    EXPECT_EQ(index.allocateEntry(), 1);
    EXPECT_EQ(index.allocateMakeNumber(), 1);
    // Both counters hold the next number to hand out: 1 was returned, so 2 is stored. The whole
    // text is compared, which also fixes the CRLF line ends and the order of the keys.
    EXPECT_EQ(indexText("2019-1-7"), "[idcount]\r\nidmax=2\r\nmakecount=2\r\n");
    EXPECT_EQ(index.allocateEntry(), 2);
}

TEST_F(OrderIndexTest, AllocationFailsWhenTheIndexCannotBeWritten)
{
    const OrderIndex index(m_dir, "2019-1-8"); // date folder never created
    // 0 means failure, which is why valid entry numbers start at 1.
    EXPECT_EQ(index.allocateEntry(), 0);
    EXPECT_EQ(index.allocateMakeNumber(), 0);
    EXPECT_FALSE(QDir(m_dir.datePath("2019-1-8")).exists());
}

TEST_F(OrderIndexTest, ReadersVisitGapsButSelectNothingThere)
{
    ASSERT_TRUE(m_dir.createDatePath("2019-1-7"));
    QFile f(m_dir.orderIndexPath("2019-1-7"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // idmax=5 makes 4 the last entry to visit. Section 3 is left out as the gap.
    f.write("[idcount]\r\nidmax=5\r\nmakecount=9\r\n"
            "[1]\r\nrunnumber=2019010701\r\nstatus=1\r\n"
            "[2]\r\nrunnumber=2019010702\r\nstatus=1\r\nbvalue=1\r\norderclass=1\r\n"
            "[4]\r\nrunnumber=2019010704\r\nstatus=2\r\nbvalue=1\r\norderclass=1\r\n"
            "[5]\r\nrunnumber=2019010705\r\nstatus=1\r\n");
    f.close();

    const OrderIndex index(m_dir, "2019-1-7");
    QList<int> visited;
    for (const auto &e : index.entries())
        visited.append(e.id);
    EXPECT_EQ(visited, QList<int>({1, 2, 3, 4})); // entry 5 lies beyond idmax
    // The gap keeps its place in the list, so position 2 holds entry 3, with zeros for its state.
    EXPECT_EQ(index.entries().at(2), (OrderIndex::EntryState{3, 0, 0, 0}));
    // Entry 1 has status 1 but no bvalue or orderclass, so it counts as designing. Entry 2 adds
    // both and waits as a package, and entry 4 differs from it by status 2.
    EXPECT_EQ(index.select(OrderIndex::isDesigning), QList<int>({1}));
    EXPECT_EQ(index.select(OrderIndex::isPackageWaiting), QList<int>({2}));
    EXPECT_EQ(index.select(OrderIndex::isPackageUploaded), QList<int>({4}));
    EXPECT_EQ(index.text(3, "runnumber"), "");
    // A limit of 5 yields four characters, "2019" out of "2019010704".
    EXPECT_EQ(index.text(4, "runnumber", 5), "2019");
}

TEST_F(OrderIndexTest, AHugeIdMaxIsWalkedByTheEntriesTheFileHolds)
{
    ASSERT_TRUE(m_dir.createDatePath("2019-1-7"));
    QFile f(m_dir.orderIndexPath("2019-1-7"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[idcount]\r\nidmax=2147483647\r\n"
            "[1]\r\nstatus=1\r\n[3]\r\nstatus=1\r\n[2000000000]\r\nstatus=1\r\nbvalue=1\r\norderclass=1\r\n"
            "[x]\r\nstatus=1\r\n[-4]\r\nstatus=1\r\n");
    f.close();
    const OrderIndex index(m_dir, "2019-1-7");
    QList<int> visited;
    for (const auto &e : index.entries())
        visited.append(e.id);
    EXPECT_EQ(visited, QList<int>({1, 2, 3, 2000000000}));
    EXPECT_EQ(index.select(OrderIndex::isPackageWaiting), QList<int>({2000000000}));
}

TEST_F(OrderIndexTest, SetKeyWritesOneKeyOfOneEntry)
{
    ASSERT_TRUE(m_dir.createDatePath("2019-1-7"));
    const OrderIndex index(m_dir, "2019-1-7");
    EXPECT_TRUE(index.setKey(2, "status", 0));
    EXPECT_TRUE(index.setKey(2, "memo", QStringLiteral("相册:1;")));
    // The fallback 7 differs from the stored 0, so a key that was not found would show.
    EXPECT_EQ(index.number(2, "status", 7), 0);
    EXPECT_EQ(index.text(2, "memo"), QStringLiteral("相册:1;"));
    // Entry 0 is what a failed allocation returns, and setKey turns it down.
    EXPECT_FALSE(index.setKey(0, "status", 1));
}

TEST_F(OrderIndexTest, PackageOrderWritesItsKeysInOrder)
{
    const OrderRegistration reg(m_dir);
    // The counter is shared by the whole process, so the test compares the difference and not the
    // value itself.
    const quint64 before = Profile::persistCount();
    const auto r = reg.registerPackageOrder({"2019010700077", QStringLiteral("相册:2;台历:1;"), "128.50",
                                             "2019-01-07%2010:22:33", "u42", "D:\\pkgs\\my album.zip"});
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(Profile::persistCount(), before + 1); // the entry appears whole
    // The folder name carries no leading zeros: 2019-01-07 becomes "2019-1-7".
    EXPECT_EQ(r.dateFolder, "2019-1-7");
    EXPECT_EQ(r.entry, 1);
    EXPECT_TRUE(QDir(m_dir.orderFolder("2019-1-7", "2019010700077")).exists());
    EXPECT_EQ(keysInFile("2019-1-7", 1), QStringList({"runnumber", "status", "bvalue", "orderclass", "memo", "plist",
                                                      "ordercount", "orderTime", "usercode", "srcfile", "filename"}));
    const OrderIndex index(m_dir, "2019-1-7");
    EXPECT_EQ(index.text(1, "memo"), QStringLiteral("相册:2;台历:1;"));
    EXPECT_EQ(index.text(1, "plist"), QStringLiteral("相册:2;台历:1;"));
    // The time arrives percent-encoded, and "%20" is stored as a space.
    EXPECT_EQ(index.text(1, "orderTime"), "2019-01-07 10:22:33");
    // The name is what follows the last backslash, also on platforms where a backslash is no path
    // separator.
    EXPECT_EQ(index.text(1, "filename"), "my album.zip");
    EXPECT_EQ(index.select(OrderIndex::isPackageWaiting), QList<int>({1}));
    EXPECT_TRUE(index.select(OrderIndex::isDesigning).isEmpty());
}

TEST_F(OrderIndexTest, RunNumbersThatAreNoFolderNameRegisterNothing)
{
    const OrderRegistration reg(m_dir);
    // The slash would turn one run number into two folder levels.
    EXPECT_FALSE(reg.registerPackageOrder({"2019/0107", "x", "1", "t", "u", "/p.zip"}).isValid());
    // An empty order root shows that the refusal comes before a date folder or an index file is
    // made.
    EXPECT_TRUE(QDir(m_dir.orderRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"lumivane"}));
}

} // namespace
