// Thumbnails for the photo panel: 500 camera-like JPEGs of 6 to 12 megapixels (2 to 4 bits per
// pixel, landscape and portrait, half of them 4:3 with an embedded 160 x 120 Exif thumbnail as a
// camera writes it) turned into 60 x 60 thumbnails through ThumbLoader until the last one has
// arrived, on 2, 4, 8 and all threads. Measured against a bare QImageReader scaled decode of the
// same files to the same sizes on the same number of threads, against the same on all cores, and
// against vipsthumbnail on as many processes as threads (when it is installed), in the same run,
// rounds alternating.
//
// The photos are made by a child run of this program (--generate-only) and kept on disk, so the
// measuring process never holds the memory of making them. The peak memory of a pass is taken in
// a fresh child run (--pass=loader|bare --threads=N) that does nothing else: its VmHWM, reset
// just before the pass. vipsthumbnail's is the ru_maxrss of its processes, summed over those
// running at once.
#include "thumbnailer.h"

#include "testphotos.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 500;
const QSize kCell(60, 60);

struct Shape
{
    int w, h;
    bool exifThumb; // 4:3 shapes carry one, as cameras of that aspect do
};
// 6 to 12 megapixels; 4:3 with an Exif thumbnail, 3:2 without; landscape and portrait.
const Shape kShapes[] = {{2816, 2112, true}, {3000, 2000, false}, {3264, 2448, true}, {3456, 2304, false},
                         {2736, 3648, true}, {2592, 3888, false}, {4000, 3000, true}, {4272, 2848, false}};

QString cacheDir()
{
    static const QString dir = [] {
        const QString d = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/lv-bench-thumbs-v1/";
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QString photoPath(int i)
{
    return cacheDir() + QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
}

// Writes file i of the set unless it is there already (the whole set takes a minute or two, so it
// is kept between runs).
bool makePhoto(int i)
{
    const QString path = photoPath(i);
    if (QFileInfo::exists(path))
        return true;
    const Shape &s = kShapes[i % std::size(kShapes)];
    const QImage img = photoLike({s.w, s.h}, 1000 + i, 10 + (i * 7) % 10, 0.8 + (i % 5) * 0.1);
    QByteArray jpeg = encodeJpeg(img, 90);
    if (s.exifThumb) {
        const QSize t = s.w > s.h ? QSize(160, 120) : QSize(120, 160);
        jpeg = withExifThumbnail(jpeg, encodeJpeg(img.scaled(t, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80));
    }
    const QString tmp = path + ".part";
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
        return false;
    f.close();
    return QFile::rename(tmp, path);
}

QList<int> allIndexes()
{
    QList<int> idx;
    for (int i = 0; i < kFiles; ++i)
        idx << i;
    return idx;
}

bool generatePhotos()
{
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    const QList<bool> ok = QtConcurrent::blockingMapped<QList<bool>>(&pool, allIndexes(), makePhoto);
    return !ok.contains(false);
}

int missingPhotos()
{
    int n = 0;
    for (int i = 0; i < kFiles; ++i)
        n += !QFileInfo::exists(photoPath(i));
    return n;
}

const QStringList &photos()
{
    static const QStringList list = [] {
        QStringList out;
        for (int i = 0; i < kFiles; ++i)
            out << photoPath(i);
        return out;
    }();
    return list;
}

// The thumbnail size of each file, read from its header once.
const QList<QSize> &targets()
{
    static const QList<QSize> sizes = [] {
        QList<QSize> out;
        for (const QString &p : photos())
            out << Thumbnailer::fitSize(QImageReader(p).size(), kCell);
        return out;
    }();
    return sizes;
}

// Peak resident memory: reset before a pass, read after it (kB).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
long statusKb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size()));
    return 0;
}

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Pass
{
    double seconds = 0;
    long peakKb = 0, beforeKb = 0; // VmHWM after the pass, VmRSS before it
    int arrived = 0, withPicture = 0;
};

// Both passes keep every thumbnail until the end, as the list does.
Pass bareDecode(int threads)
{
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    std::vector<QImage> kept(kFiles);
    Pass pass;
    pass.beforeKb = statusKb("VmRSS");
    resetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    QtConcurrent::blockingMap(&pool, allIndexes(), [&kept](int i) {
        QImageReader reader(photos()[i]);
        reader.setScaledSize(targets()[i]);
        kept[i] = reader.read();
    });
    pass.seconds = seconds(t0);
    pass.peakKb = statusKb("VmHWM");
    pass.arrived = kFiles;
    for (const QImage &img : kept)
        pass.withPicture += !img.isNull();
    return pass;
}

Pass loaderPass(int threads)
{
    ThumbLoader::pool()->setMaxThreadCount(threads);
    ThumbLoader loader;
    Pass pass;
    std::vector<QImage> kept(kFiles);
    QObject::connect(&loader, &ThumbLoader::thumbReady, [&](int i, const QImage &img) {
        kept[i] = img;
        ++pass.arrived;
        pass.withPicture += !img.isNull();
    });
    QEventLoop loop;
    QObject::connect(&loader, &ThumbLoader::finished, &loop, &QEventLoop::quit);
    pass.beforeKb = statusKb("VmRSS");
    resetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    loader.start(photos(), kCell);
    loop.exec();
    pass.seconds = seconds(t0);
    pass.peakKb = statusKb("VmHWM");
    return pass;
}

// One pass in a fresh run of this program, which reports its time and memory on one line.
std::optional<Pass> passInChild(const QString &kind, int threads)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--pass=") + kind, QStringLiteral("--threads=%1").arg(threads)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    Pass p;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %ld %ld %d %d", &p.seconds, &p.peakKb, &p.beforeKb,
                    &p.arrived, &p.withPicture) != 5)
        return std::nullopt;
    return p;
}

// vipsthumbnail on the same files to the same box: `threads` processes at once, each evaluating
// on one thread (--vips-concurrency=1), so that the pass uses as many threads as the loader's;
// each process is given its share of the files in as few invocations as the command line allows
// (one, for this set).
struct VipsPass
{
    double seconds = 0;
    long peakKb = 0; // per share the largest ru_maxrss of its invocations, summed over the shares
    int invocations = 0, written = 0;
    bool ok = true;
};

VipsPass vipsPass(const QByteArray &vips, int threads)
{
    VipsPass pass;
    QTemporaryDir out;
    if (!out.isValid()) {
        pass.ok = false;
        return pass;
    }
    const std::vector<QByteArray> fixed{
        vips,     "--vips-concurrency=1",
        "--size", QByteArray::number(kCell.width()) + "x" + QByteArray::number(kCell.height()),
        "-o",     QFile::encodeName(out.path()) + "/%s.jpg"};
    // What the kernel leaves for arguments: its limit less the environment, with room to spare.
    long budget = sysconf(_SC_ARG_MAX) - 16 * 1024;
    for (char **e = environ; *e; ++e)
        budget -= long(std::strlen(*e) + 1 + sizeof(char *));
    for (const QByteArray &a : fixed)
        budget -= long(a.size() + 1 + sizeof(char *));

    std::vector<std::vector<std::vector<QByteArray>>> shares(threads); // share, invocation, files
    std::vector<long> used(threads, 0);                                // of the share's last invocation
    for (int i = 0; i < kFiles; ++i) {
        const int k = i % threads;
        const QByteArray f = QFile::encodeName(photos()[i]);
        const long cost = long(f.size() + 1 + sizeof(char *));
        if (shares[k].empty() || used[k] + cost > budget) {
            shares[k].emplace_back();
            used[k] = 0;
        }
        shares[k].back().push_back(f);
        used[k] += cost;
    }

    std::vector<long> sharePeak(threads, 0);
    std::vector<int> shareOk(threads, 1);
    std::vector<std::thread> runners;
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < threads; ++k)
        runners.emplace_back([&, k] {
            for (const auto &files : shares[k]) {
                std::vector<char *> argv;
                for (const QByteArray &a : fixed)
                    argv.push_back(const_cast<char *>(a.constData()));
                for (const QByteArray &f : files)
                    argv.push_back(const_cast<char *>(f.constData()));
                argv.push_back(nullptr);
                pid_t pid = 0;
                if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
                    shareOk[k] = 0;
                    return;
                }
                int status = 0;
                rusage ru{};
                if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    shareOk[k] = 0;
                sharePeak[k] = std::max(sharePeak[k], long(ru.ru_maxrss));
            }
        });
    for (std::thread &t : runners)
        t.join();
    pass.seconds = seconds(t0);
    for (int k = 0; k < threads; ++k) {
        pass.peakKb += sharePeak[k];
        pass.invocations += int(shares[k].size());
        pass.ok = pass.ok && shareOk[k];
    }
    pass.written = int(QDir(out.path()).entryList(QDir::Files).size());
    pass.ok = pass.ok && pass.written == kFiles;
    return pass;
}

QByteArray g_vips; // vipsthumbnail, empty when it is not installed
std::map<int, std::vector<double>> g_loader, g_bare, g_bareAll, g_vipsTimes;
std::map<int, VipsPass> g_vipsPeak;
std::map<int, Pass> g_lastPass;
bool g_vipsFailed = false;

int threadsOf(const benchmark::State &state)
{
    return state.range(0) > 0 ? int(state.range(0)) : QThread::idealThreadCount();
}

// Rounds alternate the bare decode on the same threads, the bare decode on all cores, the loader
// and vipsthumbnail, so all of them see the same load of the machine; the medians leave out rounds
// that did not.
void BM_ThumbLoader(benchmark::State &state)
{
    targets();
    const int n = threadsOf(state);
    for (auto _ : state) {
        g_bare[n].push_back(bareDecode(n).seconds);
        g_bareAll[n].push_back(bareDecode(QThread::idealThreadCount()).seconds);
        const Pass pass = loaderPass(n);
        g_loader[n].push_back(pass.seconds);
        g_lastPass[n] = pass;
        if (!g_vips.isEmpty()) {
            const VipsPass v = vipsPass(g_vips, n);
            g_vipsFailed = g_vipsFailed || !v.ok;
            g_vipsTimes[n].push_back(v.seconds);
            if (v.peakKb > g_vipsPeak[n].peakKb)
                g_vipsPeak[n] = v;
        }
    }
    state.counters["loader_ms"] = median(g_loader[n]) * 1000;
    state.counters["bare_ms"] = median(g_bare[n]) * 1000;
    state.counters["ratio"] = median(g_loader[n]) / median(g_bare[n]);
    if (!g_vips.isEmpty()) {
        state.counters["vips_ms"] = median(g_vipsTimes[n]) * 1000;
        state.counters["loader_vips"] = median(g_loader[n]) / median(g_vipsTimes[n]);
    }
}
BENCHMARK(BM_ThumbLoader)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // This program's own switches, taken out before Google Benchmark reads the rest.
    bool generateOnly = false;
    std::string passKind;
    int passThreads = 0;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--generate-only")
            generateOnly = true;
        else if (a.rfind("--pass=", 0) == 0)
            passKind = a.substr(7);
        else if (a.rfind("--threads=", 0) == 0)
            passThreads = std::atoi(a.c_str() + 10);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    rest.push_back(nullptr);
    QGuiApplication app(restCount, rest.data());

    if (generateOnly)
        return generatePhotos() ? 0 : 1;
    if (!passKind.empty()) {
        if (passThreads < 1 || (passKind != "loader" && passKind != "bare") || missingPhotos() > 0)
            return 2;
        if (passKind == "bare")
            targets(); // headers read before the pass, as the timed rounds do
        const Pass p = passKind == "bare" ? bareDecode(passThreads) : loaderPass(passThreads);
        std::printf("%.6f %ld %ld %d %d\n", p.seconds, p.peakKb, p.beforeKb, p.arrived, p.withPicture);
        return 0;
    }

    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    const auto t0 = std::chrono::steady_clock::now();
    const int missing = missingPhotos();
    if (missing > 0) {
        QProcess gen;
        gen.setProcessChannelMode(QProcess::ForwardedChannels);
        gen.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--generate-only")});
        if (!gen.waitForFinished(-1) || gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0 ||
            missingPhotos() > 0) {
            std::fprintf(stderr, "could not write the photos into %s\n", qPrintable(cacheDir()));
            return 1;
        }
    }
    const QStringList &files = photos();
    qint64 bytes = 0;
    double pixels = 0;
    int withThumb = 0;
    for (int i = 0; i < kFiles; ++i) {
        bytes += QFileInfo(files[i]).size();
        const Shape &s = kShapes[i % std::size(kShapes)];
        pixels += double(s.w) * s.h;
        withThumb += s.exifThumb;
    }
    std::printf("%d photos of 6 to 12 MP (%.1f MP on average, %.2f bits per pixel, %.0f MB), %d with an embedded "
                "160x120 Exif thumbnail; %d made by a child run in %.1f s, the rest already on disk\n",
                kFiles, pixels / kFiles / 1e6, bytes * 8.0 / pixels, bytes / 1e6, withThumb, missing, seconds(t0));
    g_vips = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail")));
    if (g_vips.isEmpty())
        std::printf("vipsthumbnail is not installed (scripts/deps --bench installs it): no comparison with it\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int all = QThread::idealThreadCount();
    std::vector<int> counts;
    for (const int n : {2, 4, 8, all})
        if (g_loader.count(n) && std::find(counts.begin(), counts.end(), n) == counts.end())
            counts.push_back(n);

    std::printf("\n  medians of alternating rounds; thumbnails of %dx%d cells, all %d files until the last arrived\n"
                "  threads | ThumbLoader ms | bare QImageReader ms (same threads) | ratio | bare on all %d cores ms "
                "| ratio | vipsthumbnail ms (same processes) | ratio\n",
                kCell.width(), kCell.height(), kFiles, all);
    for (const int n : counts) {
        const double l = median(g_loader[n]) * 1000, b = median(g_bare[n]) * 1000, ba = median(g_bareAll[n]) * 1000,
                     v = median(g_vipsTimes[n]) * 1000;
        const Pass &p = g_lastPass[n];
        std::printf(
            "  %7d | %14.0f | %35.0f | %5.2f | %23.0f | %5.2f | %33.0f | %5.2f  [%d arrived, %d with picture]\n", n, l,
            b, b > 0 ? l / b : 0, ba, ba > 0 ? l / ba : 0, v, v > 0 ? l / v : 0, p.arrived, p.withPicture);
    }
    if (g_vipsFailed)
        std::printf("  vipsthumbnail failed on some files or did not write all %d thumbnails: its times are not "
                    "comparable\n",
                    kFiles);

    std::printf("\n  peak memory of the pass alone, MB: VmHWM of a fresh run doing only that pass, reset just before "
                "it (in brackets: RSS at that point, Qt and the file list)\n"
                "  threads | ThumbLoader peak | bare QImageReader peak | vipsthumbnail, sum of its processes' "
                "ru_maxrss\n");
    for (const int n : counts) {
        const std::optional<Pass> l = passInChild(QStringLiteral("loader"), n);
        const std::optional<Pass> b = passInChild(QStringLiteral("bare"), n);
        const auto cell = [](const std::optional<Pass> &p) {
            char s[64];
            if (p)
                std::snprintf(s, sizeof s, "%.0f (%.0f)", p->peakKb / 1024.0, p->beforeKb / 1024.0);
            else
                std::snprintf(s, sizeof s, "failed");
            return std::string(s);
        };
        char vips[64] = "-";
        if (g_vipsPeak.count(n))
            std::snprintf(vips, sizeof vips, "%.0f (%d processes, %d invocations)", g_vipsPeak[n].peakKb / 1024.0, n,
                          g_vipsPeak[n].invocations);
        std::printf("  %7d | %16s | %22s | %s\n", n, cell(l).c_str(), cell(b).c_str(), vips);
    }
    return 0;
}
