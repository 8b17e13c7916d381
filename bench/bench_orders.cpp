// The search for unfinished orders over 90 days of order indexes, as at the editor's start: 90 date
// folders of 5, 10, 20 and 40 orders each (editor orders being designed, sent and abandoned ones,
// package orders), with their order folders beside the indexes, which the search never touches.
// Warm (the index files read before, the disk cache hot) and cold (the profile cache emptied),
// against one plain read of the same index files; time per index entry shows how the search
// grows with the entries. Warm and cold come out alike: the profile cache keeps at most 64 parsed
// files and a search reads 91, so each search parses every index again.
#include "unfinishedorders.h"

#include "datadir.h"
#include "gbk.h"
#include "orderindex.h"
#include "orderregistration.h"
#include "profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kDays = 90;
constexpr int kSizes[] = {5, 10, 20, 40};
constexpr int kReference = 20; // the orders a day the ratios are taken against
const QDateTime kNow(QDate(2024, 6, 15), QTime(10, 0));

struct Store
{
    std::unique_ptr<QTemporaryDir> tmp;
    DataDir dir;
    int entries = 0;   // index entries visited by a search
    int designing = 0; // of them found
    qint64 indexBytes = 0;
    QStringList indexFiles;
};

QString dateFolder(int k)
{
    return DataDir::dateFolderFromDate(kNow.addSecs(-qint64(k) * 86400).date());
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// A few files in each order folder, as an order in design has them.
void fillOrderFolder(const QString &folder, int i)
{
    QDir().mkpath(folder + QStringLiteral("photobk"));
    put(folder + QStringLiteral("orderinfo.spf"),
        gbk::encode(QStringLiteral("[product1]\r\ntpid=T%1\r\nbvalue=1\r\npagenum=20\r\npname=对裱相册\r\n").arg(i)));
    put(folder + QStringLiteral("P01_1.spf"), QByteArray(4096, 'x'));
    put(folder + QStringLiteral("photobk/1.jpg"), QByteArray(16384, '\xff'));
}

// One day as the editor and the package login leave it: most orders in design, some sent or
// abandoned, every tenth one a package waiting for upload.
void writeDay(Store &s, int k, int orders)
{
    const QString day = dateFolder(k);
    const QString ymd = kNow.addSecs(-qint64(k) * 86400).date().toString(QStringLiteral("yyyyMMdd"));
    s.dir.createDatePath(day);
    const OrderIndex index(s.dir, day);
    for (int i = 0; i < orders; ++i) {
        const QString run = ymd + QStringLiteral("%1").arg(k * 100 + i, 6, 10, QChar(u'0'));
        const QString plist = QStringLiteral("对裱相册A4:%1;台历:1;摆台6寸:%2;").arg(i % 3 + 1).arg(i % 4);
        if (i % 10 == 3) {
            OrderRegistration(s.dir).registerPackageOrder(
                {run, plist, QStringLiteral("128.00"), QStringLiteral("2024-06-01%2010:00"), QStringLiteral("u1001"),
                 QStringLiteral("D:/套餐/%1.zip").arg(run)});
        } else {
            const int status = i % 10 == 7 ? 2 : i % 10 == 9 ? 0 : 1;
            s.dir.createOrderFolder(day, run);
            ProfileBatch batch;
            const int entry = index.allocateEntry();
            index.allocateMakeNumber();
            index.setKey(entry, QLatin1String(OrderIndex::kRunNumber), run);
            index.setKey(entry, QLatin1String(OrderIndex::kStatus), status);
            index.setKey(entry, QLatin1String(OrderIndex::kPList), plist);
            index.setKey(entry, QLatin1String(OrderIndex::kMemo),
                         QStringLiteral("客户要求：封面用第%1张照片，内页按拍摄顺序排版，加急").arg(i + 1));
            if (status == 1)
                ++s.designing;
        }
        fillOrderFolder(s.dir.orderFolder(day, run), i);
        ++s.entries;
    }
    s.indexFiles.append(index.path());
    s.indexBytes += QFile(index.path()).size();
}

Store &store(int orders)
{
    static std::map<int, Store> stores;
    Store &s = stores[orders];
    if (s.tmp)
        return s;
    s.tmp = std::make_unique<QTemporaryDir>();
    s.dir = DataDir(s.tmp->filePath(QStringLiteral("lumivane")));
    s.dir.createLayout();
    for (int k = 1; k <= kDays; ++k)
        writeDay(s, k, orders);
    Profile::forgetAll();
    return s;
}

std::map<std::string, double> g_seconds;

std::string key(const char *name, int orders)
{
    return std::string(name) + '/' + std::to_string(orders);
}

template <typename F> void timed(benchmark::State &state, const std::string &name, int entries, F body)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double seconds = total / double(state.iterations());
    g_seconds[name] = seconds;
    state.counters["entries"] = entries;
    state.counters["ns_per_entry"] = seconds * 1e9 / entries;
}

void check(const Store &s, const QList<FoundOrder> &found)
{
    if (found.size() != s.designing) {
        std::fprintf(stderr, "search found %lld orders, %d expected\n", (long long)found.size(), s.designing);
        std::exit(1);
    }
}

void BM_SearchWarm(benchmark::State &state)
{
    const int orders = int(state.range(0));
    Store &s = store(orders);
    check(s, UnfinishedOrders::search(s.dir, kNow)); // the indexes were read before
    timed(state, key("warm", orders), s.entries,
          [&] { benchmark::DoNotOptimize(UnfinishedOrders::search(s.dir, kNow)); });
    state.counters["index_bytes"] = double(s.indexBytes);
}

void BM_SearchCold(benchmark::State &state)
{
    const int orders = int(state.range(0));
    Store &s = store(orders);
    timed(state, key("cold", orders), s.entries, [&] {
        Profile::forgetAll();
        benchmark::DoNotOptimize(UnfinishedOrders::search(s.dir, kNow));
    });
}

// The least any search can do: read the bytes of the 90 index files once.
void BM_PlainRead(benchmark::State &state)
{
    const int orders = int(state.range(0));
    Store &s = store(orders);
    timed(state, key("read", orders), s.entries, [&] {
        for (const QString &path : s.indexFiles) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(f.readAll());
        }
    });
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : kSizes)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SearchWarm)->Apply(sizes);
BENCHMARK(BM_SearchCold)->Apply(sizes);
BENCHMARK(BM_PlainRead)->Apply(sizes);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto ms = [](const std::string &k) { return g_seconds.count(k) ? g_seconds[k] * 1e3 : 0.0; };
    auto perEntry = [&](const char *name, int orders) { return ms(key(name, orders)) * 1e6 / (kDays * orders); };
    std::printf("\nUnfinished-order search over %d days (ns per index entry; ratio against %d orders a day)\n", kDays,
                kReference);
    std::printf(
        "  orders/day  warm ms  ns/entry  ratio  marginal   cold ms  ns/entry  ratio   plain read ms  warm/read\n");
    for (int n : kSizes) {
        const double warmRef = perEntry("warm", kReference);
        const double coldRef = perEntry("cold", kReference);
        const double read = ms(key("read", n));
        // What each entry more or less than in the reference run costs: flat when the search is
        // linear in the entries, the rest being the cost of the 91 files themselves.
        const double marginal =
            n == kReference ? 0.0
                            : (ms(key("warm", n)) - ms(key("warm", kReference))) * 1e6 / (kDays * (n - kReference));
        std::printf("  %10d  %7.2f  %8.0f  %5.2f  %8.0f   %7.2f  %8.0f  %5.2f   %13.3f  %9.1f\n", n, ms(key("warm", n)),
                    perEntry("warm", n), warmRef > 0 ? perEntry("warm", n) / warmRef : 0.0, marginal,
                    ms(key("cold", n)), perEntry("cold", n), coldRef > 0 ? perEntry("cold", n) / coldRef : 0.0, read,
                    read > 0 ? ms(key("warm", n)) / read : 0.0);
    }
    return 0;
}
