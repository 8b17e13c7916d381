// The upload queue's view of the order indexes: which package orders it loads at start, from
// which days and in which order, what an order names, and what it writes back.
#include "queueindex.h"

#include "orderindex.h"
#include "profile.h"
#include "queuetest.h"
#include "tempdatadir.h"
#include "testfiles.h"

#include <gtest/gtest.h>

namespace {

using queuetest::writeEntry;

const QDate kToday(2024, 3, 15);

QStringList runNumbers(const QList<QueueItem> &items)
{
    QStringList out;
    for (const QueueItem &i : items)
        out.append(i.runNumber);
    return out;
}

// A package entry with the keys that select it.
QList<std::pair<const char *, QString>> package(const QString &run, int status, int bvalue = 1, int orderclass = 1)
{
    return {{"runnumber", run},
            {"status", QString::number(status)},
            {"bvalue", QString::number(bvalue)},
            {"orderclass", QString::number(orderclass)},
            {"usercode", "tester"},
            {"orderTime", "2024-03-15 10:11:12"},
            {"srcfile", "/pkg/" + run + ".zip"},
            {"filename", run + ".zip"},
            {"ordercount", "12.50"}};
}

void setIdMax(const DataDir &dir, const QString &folder, int idmax)
{
    Profile::writeInt(dir.orderIndexPath(folder), "idcount", "idmax", idmax);
}

class QueueIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        dir = DataDir(m_tmp.data());
    }
    TempDataDir m_tmp;
    DataDir dir;
};

TEST(QueueIndexFolders, SevenDaysBeforeTodayNewestFirstThenToday)
{
    EXPECT_EQ(QueueIndex::scanFolders(QDate(2024, 3, 2)),
              QStringList({"2024-3-1", "2024-2-29", "2024-2-28", "2024-2-27", "2024-2-26", "2024-2-25", "2024-2-24",
                           "2024-3-2"}));
    EXPECT_EQ(QueueIndex::scanFolders(QDate(2019, 1, 1)).first(), "2018-12-31");
}

// Waiting orders go to the pending list, uploaded ones to the finished list; every other entry
// stays out: another status, abandoned, an editor order, an index without entries, a gap, a day
// beyond the seven.
TEST_F(QueueIndexTest, LoadsWaitingAndUploadedPackagesOfTheScannedDaysInScanOrder)
{
    // Yesterday: one of each kind.
    writeEntry(dir, "2024-3-14", 1, package("20240314001", 1));
    writeEntry(dir, "2024-3-14", 2, package("20240314002", 2));
    writeEntry(dir, "2024-3-14", 3, package("20240314003", 3));
    writeEntry(dir, "2024-3-14", 4, package("20240314004", 1, 0));
    writeEntry(dir, "2024-3-14", 5, package("20240314005", 1, 0, 0)); // as an editor order reads
    writeEntry(dir, "2024-3-14", 6, package("20240314006", 0, 0));    // abandoned
    setIdMax(dir, "2024-3-14", 7);
    // idmax 5 with entry 3 missing: 1, 2 and 4 in that order.
    writeEntry(dir, "2024-3-10", 4, package("20240310004", 1));
    writeEntry(dir, "2024-3-10", 1, package("20240310001", 1));
    writeEntry(dir, "2024-3-10", 2, package("20240310002", 2));
    setIdMax(dir, "2024-3-10", 5);
    // idmax 1, and no idmax at all: nothing, whatever the entries say.
    writeEntry(dir, "2024-3-9", 1, package("20240309001", 1));
    setIdMax(dir, "2024-3-9", 1);
    writeEntry(dir, "2024-3-12", 1, package("20240312001", 1));
    // An entry at idmax itself is not one.
    writeEntry(dir, "2024-3-11", 2, package("20240311002", 1));
    setIdMax(dir, "2024-3-11", 2);
    // Eight days back: outside.
    writeEntry(dir, "2024-3-7", 1, package("20240307001", 1));
    setIdMax(dir, "2024-3-7", 2);
    // Today comes last.
    writeEntry(dir, "2024-3-15", 1, package("20240315001", 1));
    writeEntry(dir, "2024-3-15", 2, package("20240315002", 2));
    setIdMax(dir, "2024-3-15", 3);

    const QueueIndex::Lists lists = QueueIndex::load(dir, kToday);
    EXPECT_EQ(runNumbers(lists.pending), QStringList({"20240314001", "20240310001", "20240310004", "20240315001"}));
    EXPECT_EQ(runNumbers(lists.finished), QStringList({"20240314002", "20240310002", "20240315002"}));
}

TEST_F(QueueIndexTest, AnOrderNamesItsPackageAndWhereItGoes)
{
    const QString src = m_tmp.path("../设计 包.zip");
    const auto reg = queuetest::registerPackage(dir, "20240315123456", src, "tester", "12.50元");
    ASSERT_TRUE(reg.isValid());
    const std::optional<QueueItem> item = QueueIndex::read(dir, reg.dateFolder, reg.entry);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->section, reg.entry);
    EXPECT_EQ(item->dateFolder, "2024-3-15");
    EXPECT_EQ(item->runNumber, "20240315123456");
    EXPECT_EQ(item->userCode, "tester");
    EXPECT_EQ(item->orderTime, "2024-03-15 10:11:12");
    EXPECT_EQ(item->srcFile, src);
    EXPECT_EQ(item->fileName, QStringLiteral("设计 包.zip"));
    EXPECT_DOUBLE_EQ(item->amount, 12.5);
    EXPECT_EQ(item->remotePath(), QStringLiteral("2024-3-15\\20240315123456\\设计 包.zip"));
    EXPECT_EQ(item->directoryList(), "2024-3-15;2024-3-15\\20240315123456\\");
    EXPECT_EQ(item->orderDirectory(), "2024-3-15\\20240315123456\\");
    EXPECT_TRUE(item->localMd5.isEmpty());
}

// An entry whose names would lead elsewhere on the server, or nowhere, is no order to send.
TEST_F(QueueIndexTest, EntriesWhoseNamesAreNoPlainNamesAreNotLoaded)
{
    const struct
    {
        const char *run;
        const char *file;
    } cases[] = {
        {"..", "a.zip"}, {"20240315001", "..\\..\\a.zip"}, {"2024/0315", "a.zip"}, {"", "a.zip"}, {"20240315001", ""}};
    int id = 1;
    for (const auto &c : cases) {
        auto keys = package("x", 1);
        keys[0].second = c.run;
        keys[7].second = c.file;
        writeEntry(dir, "2024-3-15", id++, keys);
    }
    writeEntry(dir, "2024-3-15", id++, package("20240315009", 1));
    setIdMax(dir, "2024-3-15", id);
    EXPECT_EQ(runNumbers(QueueIndex::load(dir, kToday).pending), QStringList{"20240315009"});
    EXPECT_FALSE(QueueIndex::read(dir, "2024-3-15", 1));
    EXPECT_FALSE(QueueIndex::read(dir, "../x", 1));
}

// A damaged idmax costs nothing: only the sections the file holds are visited, by the names
// the entries are written under.
TEST_F(QueueIndexTest, HugeIdMaxVisitsOnlyTheEntriesThatExist)
{
    writeEntry(dir, "2024-3-15", 2, package("20240315002", 1));
    writeEntry(dir, "2024-3-15", 7, package("20240315007", 1));
    Profile::writeString(dir.orderIndexPath("2024-3-15"), "07", "runnumber", "written as 07");
    setIdMax(dir, "2024-3-15", 2147483647);
    EXPECT_EQ(QueueIndex::sections(dir, "2024-3-15"), QList<int>({2, 7}));
    EXPECT_EQ(runNumbers(QueueIndex::load(dir, kToday).pending), QStringList({"20240315002", "20240315007"}));
}

TEST_F(QueueIndexTest, AbandonedOrdersAreNeverLoadedAgainAndUploadedOnesAreFinished)
{
    for (int id = 1; id <= 3; ++id)
        writeEntry(dir, "2024-3-15", id, package(QStringLiteral("2024031500%1").arg(id), 1));
    setIdMax(dir, "2024-3-15", 4);
    QueueIndex::Lists lists = QueueIndex::load(dir, kToday);
    ASSERT_EQ(lists.pending.size(), 3);

    EXPECT_TRUE(QueueIndex::markUploaded(dir, lists.pending[1]));
    EXPECT_EQ(queuetest::entryKey(dir, "2024-3-15", 2, "status"), "2");
    EXPECT_EQ(queuetest::entryKey(dir, "2024-3-15", 2, "bvalue"), "1");

    EXPECT_TRUE(QueueIndex::abandon(dir, {lists.pending[0], lists.pending[2]}));
    for (const int id : {1, 3}) {
        EXPECT_EQ(queuetest::entryKey(dir, "2024-3-15", id, "bvalue"), "0") << id;
        EXPECT_EQ(queuetest::entryKey(dir, "2024-3-15", id, "status"), "0") << id;
    }
    lists = QueueIndex::load(dir, kToday);
    EXPECT_TRUE(lists.pending.isEmpty());
    EXPECT_EQ(runNumbers(lists.finished), QStringList{"20240315002"});
}

TEST_F(QueueIndexTest, InformationIsReadFreshFromTheIndex)
{
    writeEntry(dir, "2024-3-15", 1, package("20240315001", 1));
    setIdMax(dir, "2024-3-15", 2);
    const QueueItem item = *QueueIndex::read(dir, "2024-3-15", 1);
    writeEntry(dir, "2024-3-15", 1, {{"memo", "P01:10寸单页相册:1|"}, {"ordercount", "30.5"}});
    const QueueIndex::Info info = QueueIndex::info(dir, item);
    EXPECT_EQ(info.srcFile, "/pkg/20240315001.zip");
    EXPECT_EQ(info.runNumber, "20240315001");
    EXPECT_DOUBLE_EQ(info.amount, 30.5);
    EXPECT_EQ(info.memo, QStringLiteral("P01:10寸单页相册:1|"));
}

TEST(QueueIndexAmount, ReadAsTheLeadingDecimalNumber)
{
    const std::pair<const char *, double> cases[] = {{"12.50", 12.5},  {" 3元", 3}, {"abc", 0},   {"", 0},
                                                     {"-1.5e1x", -15}, {".5", 0.5}, {"1e999", 0}, {"+7.", 7}};
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(QueueIndex::leadingNumber(QString::fromUtf8(text)), value) << text;
}

} // namespace
