// The search for orders still being designed, and abandoning one.
#include "unfinishedorders.h"

#include "datadir.h"
#include "gbk.h"
#include "orderindex.h"
#include "orderregistration.h"
#include "profile.h"
#include "tempdatadir.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

// Readable rows in failure messages.
static void PrintTo(const FoundOrder &f, std::ostream *os)
{
    *os << '{' << f.runNumber.toStdString() << ", " << f.dateFolder.toStdString() << ", " << f.plist.toStdString()
        << ", " << f.entry << ", " << f.memo.toStdString() << '}';
}

namespace {

// Noon, so that no change of summer time moves a day over midnight.
const QDateTime kNow(QDate(2024, 3, 15), QTime(12, 0));

class UnfinishedOrdersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_dir = DataDir(m_tmp.data());
    }

    // An editor order as the edit session records it: a new entry with run number and status 1,
    // then the product list and the memo from the basket.
    int addOrder(const QString &dateFolder, const QString &run, int status = 1, const QString &plist = QString(),
                 const QString &memo = QString())
    {
        EXPECT_TRUE(m_dir.createOrderFolder(dateFolder, run));
        const OrderIndex index(m_dir, dateFolder);
        const int id = index.allocateEntry();
        EXPECT_GT(id, 0);
        index.setKey(id, QLatin1String(OrderIndex::kRunNumber), run);
        index.setKey(id, QLatin1String(OrderIndex::kStatus), status);
        if (!plist.isEmpty())
            index.setKey(id, QLatin1String(OrderIndex::kPList), plist);
        if (!memo.isEmpty())
            index.setKey(id, QLatin1String(OrderIndex::kMemo), memo);
        return id;
    }

    // An index or order file written behind the profile cache's back.
    static void put(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(writeFile(path, bytes));
        Profile::forget(path);
    }

    static QStringList runNumbers(const QList<FoundOrder> &found)
    {
        QStringList runs;
        for (const FoundOrder &f : found)
            runs.append(f.runNumber);
        return runs;
    }

    TempDataDir m_tmp;
    DataDir m_dir;
};

TEST_F(UnfinishedOrdersTest, OlderDaysComeFirstAndTodayLast)
{
    addOrder("2024-3-15", "20240315001", 1, "P01:2;", "今天的");
    addOrder("2024-3-12", "20240312001", 1, "P07:1;P08:3;", "三天前");
    addOrder("2024-3-12", "20240312002");
    addOrder("2024-3-14", "20240314001");

    const QList<FoundOrder> found = UnfinishedOrders::search(m_dir, kNow);
    ASSERT_EQ(found.size(), 4);
    EXPECT_EQ(runNumbers(found), QStringList({"20240314001", "20240312001", "20240312002", "20240315001"}));
    EXPECT_EQ(found[1], (FoundOrder{"20240312001", "2024-3-12", "P07:1;P08:3;", 1, "三天前"}));
    EXPECT_EQ(found[2], (FoundOrder{"20240312002", "2024-3-12", "", 2, ""}));
    EXPECT_EQ(found[3], (FoundOrder{"20240315001", "2024-3-15", "P01:2;", 1, "今天的"}));
}

TEST_F(UnfinishedOrdersTest, TheWindowIsNinetyDaysBack)
{
    // 2024 is a leap year: 90 days before 15 March is 16 December.
    struct Case
    {
        const char *folder;
        bool listed;
    };
    const Case cases[] = {
        {"2023-12-16", true},  // 90 days ago
        {"2023-12-15", false}, // 91 days ago
        {"2024-3-16", false},  // tomorrow
        {"2024-03-12", false}, // not how a date folder is named
    };
    for (const Case &c : cases)
        addOrder(c.folder, QStringLiteral("R-%1").arg(QLatin1String(c.folder)));
    const QStringList runs = runNumbers(UnfinishedOrders::search(m_dir, kNow));
    for (const Case &c : cases)
        EXPECT_EQ(runs.contains(QStringLiteral("R-%1").arg(QLatin1String(c.folder))), c.listed) << c.folder;

    // A shorter window stops earlier, today still last.
    addOrder("2024-3-15", "today");
    addOrder("2024-3-13", "two-days");
    EXPECT_EQ(runNumbers(UnfinishedOrders::search(m_dir, kNow, 1)), QStringList({"today"}));
    EXPECT_EQ(runNumbers(UnfinishedOrders::search(m_dir, kNow, 2)), QStringList({"two-days", "today"}));
}

TEST_F(UnfinishedOrdersTest, TheDayIsTheLocalDateOfNow)
{
    addOrder("2024-3-15", "today");
    addOrder("2024-3-14", "yesterday");
    // The same moment given in UTC is still the local 15 March at noon.
    EXPECT_EQ(runNumbers(UnfinishedOrders::search(m_dir, kNow.toUTC())), QStringList({"yesterday", "today"}));
}

TEST_F(UnfinishedOrdersTest, OnlyEditorOrdersStillBeingDesignedAreFound)
{
    const QString day = "2024-3-13";
    addOrder(day, "designing");    // 1
    addOrder(day, "abandoned", 0); // 2
    addOrder(day, "sent", 2);      // 3
    // 4: a self-designed package waiting for upload (status 1, orderclass 1).
    const OrderRegistration::Registered package = OrderRegistration(m_dir).registerPackageOrder(
        {"20240313777", "相册:1;", "35.00", "2024-03-13%2010:00", "u1", "/pkg/a.zip"});
    ASSERT_EQ(package.dateFolder, day);
    ASSERT_EQ(package.entry, 4);
    // 5: a registration that failed half-way left the entry number unused.
    OrderIndex(m_dir, day).allocateEntry();
    addOrder(day, "after-gap");      // 6
    addOrder(day, "status-text", 1); // 7, status read as a number: "1 (wip)" is 1
    OrderIndex(m_dir, day).setKey(7, QLatin1String(OrderIndex::kStatus), QStringLiteral("1 (wip)"));
    // 8 is written, but idmax was rolled back below it: readers stop at idmax - 1.
    addOrder(day, "past-idmax");
    Profile::writeInt(m_dir.orderIndexPath(day), "idcount", "idmax", 8);

    // Another day whose index lost its idcount section: idmax reads 0, nothing is visited.
    addOrder("2024-3-12", "no-idcount");
    Profile::removeSection(m_dir.orderIndexPath("2024-3-12"), "idcount");

    const QList<FoundOrder> found = UnfinishedOrders::search(m_dir, kNow);
    EXPECT_EQ(runNumbers(found), QStringList({"designing", "after-gap", "status-text"}));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[1].entry, 6);
    EXPECT_EQ(found[2].entry, 7);
}

TEST_F(UnfinishedOrdersTest, TextsAreCutInGbkBytes)
{
    struct Case
    {
        QString plist, memo, run;
        QString wantPlist, wantMemo, wantRun;
    };
    const QString hanzi101 = QString(101, QChar(u'字'));
    const QString a250 = QString(250, u'a');
    const Case cases[] = {
        // 202 bytes of two-byte characters: 100 of them fit.
        {hanzi101, hanzi101, "20240314000100020003", hanzi101.left(100), hanzi101.left(100), "20240314000100020003"},
        // One ASCII byte first: the 100th character would end at byte 201 and is dropped whole;
        // a memo of exactly 200 bytes is kept whole.
        {u'a' + hanzi101, u'a' + hanzi101.left(99) + u'b', "2024031400010002000345678", u'a' + hanzi101.left(99),
         u'a' + hanzi101.left(99) + u'b', "20240314000100020003"},
        {a250, a250.left(200), "20240314", a250.left(200), a250.left(200), "20240314"},
    };
    int n = 0;
    for (const Case &c : cases)
        addOrder(QStringLiteral("2024-3-%1").arg(14 - n++), c.run, 1, c.plist, c.memo);

    const QList<FoundOrder> found = UnfinishedOrders::search(m_dir, kNow);
    ASSERT_EQ(found.size(), int(std::size(cases)));
    for (int i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].plist, cases[i].wantPlist) << i;
        EXPECT_EQ(found[i].memo, cases[i].wantMemo) << i;
        EXPECT_EQ(found[i].runNumber, cases[i].wantRun) << i;
        EXPECT_LE(gbk::byteLength(found[i].plist), 200);
    }
}

TEST_F(UnfinishedOrdersTest, MissingAndDamagedIndexesAreSkipped)
{
    // Nothing at all under the data directory.
    {
        TempDataDir bare;
        QDir(bare.path("orderpath")).removeRecursively();
        EXPECT_TRUE(UnfinishedOrders::search(DataDir(bare.data()), kNow).isEmpty());
    }
    EXPECT_TRUE(UnfinishedOrders::search(DataDir(), kNow).isEmpty());

    // A date folder without its index, an index that is a folder.
    ASSERT_TRUE(m_dir.createOrderFolder("2024-3-14", "20240314001"));
    ASSERT_TRUE(QDir().mkpath(m_dir.orderIndexPath("2024-3-13")));
    // An index that is a pipe (where the system has them): opening it would wait for a writer.
    ASSERT_TRUE(m_dir.createDatePath("2024-3-11"));
    makeFifo(m_dir.orderIndexPath("2024-3-11"));
    // An idmax far beyond the entries present: the work stays that of the entries in the file.
    put(m_dir.orderIndexPath("2024-3-12"), "[idcount]\r\nidmax=2000000000\r\n"
                                           "[1]\r\nrunnumber=first\r\nstatus=1\r\n"
                                           "[01]\r\nrunnumber=not-entry-1\r\nstatus=1\r\n"
                                           "[1999999999]\r\nrunnumber=last\r\nstatus=1\r\n"
                                           "[2000000000]\r\nrunnumber=at-idmax\r\nstatus=1\r\n"
                                           "[1]\r\nrunnumber=second-section-1\r\nstatus=1\r\n");
    // A negative idmax visits nothing.
    put(m_dir.orderIndexPath("2024-3-10"), "[idcount]\r\nidmax=-5\r\n[1]\r\nrunnumber=x\r\nstatus=1\r\n");
    addOrder("2024-3-15", "today");

    const QList<FoundOrder> found = UnfinishedOrders::search(m_dir, kNow);
    EXPECT_EQ(runNumbers(found), QStringList({"first", "last", "today"}));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[1].entry, 1999999999);
}

TEST_F(UnfinishedOrdersTest, DiscardWritesStatusZeroIntoThatEntryOnly)
{
    const QByteArray index = "[idcount]\r\nidmax=4\r\nmakecount=6\r\n"
                             "[1]\r\nrunnumber=20240313001\r\nstatus=1\r\nplist=P01:1;\r\n"
                             "; kept as it stands\r\n"
                             "[2]\r\nrunnumber=20240313002\r\nstatus=1\r\nplist=P02:2;\r\nmemo=\xb2\xe2\xca\xd4\r\n"
                             "[3]\r\nrunnumber=20240313003\r\nstatus=1\r\n";
    const QByteArray otherDay = "[idcount]\r\nidmax=2\r\n[2]\r\nrunnumber=20240312002\r\nstatus=1\r\n";
    put(m_dir.orderIndexPath("2024-3-13"), index);
    put(m_dir.orderIndexPath("2024-3-12"), otherDay);
    const QString orderFile = m_dir.orderFolder("2024-3-13", "20240313002") + "orderinfo.spf";
    put(orderFile, "[product1]\r\nbvalue=1\r\n");

    const QList<FoundOrder> before = UnfinishedOrders::search(m_dir, kNow);
    ASSERT_EQ(runNumbers(before), QStringList({"20240313001", "20240313002", "20240313003"}));
    EXPECT_EQ(before[1].memo, QStringLiteral("测试"));

    EXPECT_TRUE(UnfinishedOrders::discard(m_dir, before[1]));
    QByteArray expected = index;
    expected.replace("20240313002\r\nstatus=1", "20240313002\r\nstatus=0");
    EXPECT_EQ(readFile(m_dir.orderIndexPath("2024-3-13")), expected);
    EXPECT_EQ(readFile(m_dir.orderIndexPath("2024-3-12")), otherDay);
    EXPECT_EQ(readFile(orderFile), QByteArray("[product1]\r\nbvalue=1\r\n"));

    EXPECT_EQ(runNumbers(UnfinishedOrders::search(m_dir, kNow)), QStringList({"20240313001", "20240313003"}));
}

TEST_F(UnfinishedOrdersTest, DiscardOfAnEntryThatIsGoneWritesNothing)
{
    addOrder("2024-3-13", "20240313001");
    const QList<FoundOrder> found = UnfinishedOrders::search(m_dir, kNow);
    ASSERT_EQ(found.size(), 1);
    const QByteArray index = readFile(m_dir.orderIndexPath("2024-3-13"));

    FoundOrder otherEntry = found[0];
    otherEntry.entry = 5;
    FoundOrder otherDay = found[0];
    otherDay.dateFolder = "2024-3-12";
    FoundOrder outside = found[0];
    outside.dateFolder = "../2024-3-13";
    FoundOrder noEntry = found[0];
    noEntry.entry = 0;
    for (const FoundOrder &f : {otherEntry, otherDay, outside, noEntry})
        EXPECT_FALSE(UnfinishedOrders::discard(m_dir, f)) << f.dateFolder.toStdString() << " " << f.entry;
    EXPECT_EQ(readFile(m_dir.orderIndexPath("2024-3-13")), index);
    EXPECT_FALSE(QFile::exists(m_dir.orderIndexPath("2024-3-12")));
    EXPECT_FALSE(QDir(m_dir.datePath("2024-3-12")).exists());
}

#ifdef Q_OS_LINUX
// What the kernel saw opened while the search ran, under watched folders: "<folder>/<name>" for
// an entry opened in a watched folder, "<folder>/" when the folder itself was opened (listed).
class OpenWatch
{
public:
    OpenWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    bool watch(QString folder)
    {
        if (folder.endsWith(u'/'))
            folder.chop(1);
        const int wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
        if (wd < 0)
            return false;
        m_folders.insert(wd, folder);
        return true;
    }
    // Sorted, for a readable failure message.
    QStringList opened()
    {
        QSet<QString> seen;
        alignas(inotify_event) char buf[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                seen.insert(m_folders.value(e->wd) + u'/' + name);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        QStringList list(seen.begin(), seen.end());
        list.sort();
        return list;
    }

private:
    int m_fd = -1;
    QHash<int, QString> m_folders;
};

TEST_F(UnfinishedOrdersTest, SearchOpensTheIndexFilesAndNothingElse)
{
    const QStringList days = {"2024-3-15", "2024-3-14", "2024-3-13"};
    QStringList orderFolders;
    for (const QString &day : days) {
        for (int i = 1; i <= 2; ++i) {
            const QString run = QStringLiteral("%1-%2").arg(day).arg(i);
            addOrder(day, run, i);
            const QString folder = m_dir.orderFolder(day, run);
            put(folder + "orderinfo.spf", "[product1]\r\nbvalue=1\r\n");
            put(folder + "photobk/1.jpg", "jpeg");
            orderFolders << folder << folder + "photobk/";
        }
    }
    Profile::forgetAll(); // every index is read from disk again

    OpenWatch watch;
    ASSERT_TRUE(watch.isValid());
    ASSERT_TRUE(watch.watch(m_dir.root()));
    ASSERT_TRUE(watch.watch(m_dir.orderRoot()));
    for (const QString &day : days)
        ASSERT_TRUE(watch.watch(m_dir.datePath(day)));
    for (const QString &folder : orderFolders)
        ASSERT_TRUE(watch.watch(folder));

    const QList<FoundOrder> found = UnfinishedOrders::search(m_dir, kNow);
    EXPECT_EQ(runNumbers(found), QStringList({"2024-3-14-1", "2024-3-13-1", "2024-3-15-1"}));

    QStringList expected;
    for (const QString &day : days)
        expected.append(m_dir.orderIndexPath(day));
    expected.sort();
    EXPECT_EQ(watch.opened(), expected);
}
#endif

} // namespace
