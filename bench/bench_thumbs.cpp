// Thumbnails for the photo panel through ThumbLoader until the last one has arrived, on 2, 4, 8
// and all threads, each set against the bare work of the path it takes, in the same run, rounds
// alternating:
//
//  - "plain": 200 camera-like JPEGs of 6 to 12 megapixels (2 to 4 bits per pixel, 4:3 and 3:2,
//    landscape and portrait) without an Exif thumbnail, against a bare QImageReader scaled decode
//    of the same files to the same sizes on the same number of threads (and on all cores);
//  - "exif 4:3": 100 4:3 photos with a 160x120 Exif thumbnail of their own proportions, and
//  - "camera 3:2": 300 24-megapixel 3:2 photos (16 distinct pictures, a quarter of them turned by
//    Exif orientation 6 or 8) whose 160x120 Exif thumbnail carries black bands above and below as
//    most cameras write it, both against extracting the Exif thumbnail alone: reading the file's
//    first 64 KiB, finding the thumbnail and decoding it at the thumbnail's size;
//  - for the two Exif sets also the work of each file alone, file after file on one thread with
//    neither loader nor pool, against the bare work the same way: the per-file share of the ratio.
//
// Cache state: every file is in the operating system's page cache (warm) for every pass alike;
// thumbnails go through no decoded-image cache.
//
// The photos are made by a child run of this program (--generate-only) and kept on disk, so the
// measuring process never holds the memory of making them. The peak memory of a pass is taken in
// a fresh child run (--pass=loader|bare --set=S --threads=N) that does nothing else: the VmHWM of
// that one process, reset just before the pass. vipsthumbnail's (plain set, when installed) is
// likewise the peak of one process: the largest ru_maxrss of its processes.
#include "benchfiles.h"
#include "thumbnailer.h"

#include "testphotos.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMutex>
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

const QSize kCell(60, 60);

enum Set { Plain, Exif43, Camera };
const char *const kSetNames[] = {"plain", "exif 4:3", "camera 3:2"};
const char *const kSetKeys[] = {"plain", "exif43", "camera"};
constexpr int kSetFiles[] = {200, 100, 300};
constexpr int kCameraDistinct = 16;

struct Shape
{
    int w, h;
};
// 6 to 12 megapixels, landscape and portrait.
const Shape kPlainShapes[] = {{2816, 2112}, {3000, 2000}, {3264, 2448}, {3456, 2304},
                              {2736, 3648}, {2592, 3888}, {4000, 3000}, {4272, 2848}};
const Shape k43Shapes[] = {{2816, 2112}, {3264, 2448}, {4000, 3000}, {3648, 2736}};

QString cacheDir()
{
    static const QString dir = benchfiles::cacheDir(QStringLiteral("thumbs-v2"));
    return dir;
}

QString photoPath(Set set, int i)
{
    return cacheDir() + QStringLiteral("%1-%2.jpg").arg(QLatin1String(kSetKeys[set])).arg(i, 3, 10, QLatin1Char('0'));
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QString tmp = path + ".part";
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return QFile::rename(tmp, path);
}

// Writes file i of a set unless it is there already (the sets take a minute or two, so they are
// kept between runs). The camera set is 16 distinct pictures, the rest of its files hard links
// to them (the thumbnails read only their first bytes).
bool makePhoto(Set set, int i)
{
    const QString path = photoPath(set, i);
    if (QFileInfo::exists(path))
        return true;
    if (set == Camera && i >= kCameraDistinct)
        return QFile::exists(photoPath(Camera, i % kCameraDistinct)) &&
               ::link(QFile::encodeName(photoPath(Camera, i % kCameraDistinct)).constData(),
                      QFile::encodeName(path).constData()) == 0;
    const Shape s = set == Plain    ? kPlainShapes[i % std::size(kPlainShapes)]
                    : set == Exif43 ? k43Shapes[i % std::size(k43Shapes)]
                                    : Shape{6000, 4000};
    const QImage img = photoLike({s.w, s.h}, 1000 * (set + 1) + i, 10 + (i * 7) % 10, 0.8 + (i % 5) * 0.1);
    QByteArray jpeg = encodeJpeg(img, 90);
    if (set == Exif43)
        jpeg = withExifThumbnail(jpeg,
                                 encodeJpeg(img.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80));
    if (set == Camera) // a quarter held upright: orientation 6 or 8
        jpeg = withExifThumbnail(jpeg, encodeJpeg(cameraThumbnail(img), 80), i % 4 == 1 ? 6 : i % 4 == 3 ? 8 : 1);
    return writeAtomically(path, jpeg);
}

bool generatePhotos()
{
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    QList<std::pair<Set, int>> jobs;
    for (Set set : {Plain, Exif43, Camera})
        for (int i = 0; i < (set == Camera ? kCameraDistinct : kSetFiles[set]); ++i)
            jobs.append({set, i});
    const QList<bool> ok = QtConcurrent::blockingMapped<QList<bool>>(
        &pool, jobs, [](const std::pair<Set, int> &j) { return makePhoto(j.first, j.second); });
    if (ok.contains(false))
        return false;
    for (int i = kCameraDistinct; i < kSetFiles[Camera]; ++i)
        if (!makePhoto(Camera, i))
            return false;
    return true;
}

int missingPhotos()
{
    int n = 0;
    for (Set set : {Plain, Exif43, Camera})
        for (int i = 0; i < kSetFiles[set]; ++i)
            n += !QFileInfo::exists(photoPath(set, i));
    return n;
}

QList<int> indexes(Set set)
{
    QList<int> idx;
    for (int i = 0; i < kSetFiles[set]; ++i)
        idx << i;
    return idx;
}

const QStringList &photos(Set set)
{
    static std::map<Set, QStringList> lists;
    static QMutex lock;
    QMutexLocker guard(&lock);
    QStringList &list = lists[set];
    if (list.isEmpty())
        for (int i = 0; i < kSetFiles[set]; ++i)
            list << photoPath(set, i);
    return list;
}

// The thumbnail size of each file (as shown, Exif orientation applied), read from its header once.
const QList<QSize> &targets(Set set)
{
    static std::map<Set, QList<QSize>> sizes;
    static QMutex lock;
    QMutexLocker guard(&lock);
    QList<QSize> &out = sizes[set];
    if (out.isEmpty())
        for (const QString &p : photos(set)) {
            QImageReader r(p);
            r.setAutoTransform(true);
            const bool turned = r.transformation().testFlag(QImageIOHandler::TransformationRotate90);
            out << Thumbnailer::fitSize(turned ? r.size().transposed() : r.size(), kCell);
        }
    return out;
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

// The bare work of a file: a scaled decode (plain set), or the Exif thumbnail taken out of the
// file's first bytes and decoded at its shown size (the others; the thumbnail in its stored
// orientation, unturned and with its bands, which only makes the bare work less).
QImage bareWork(Set set, int i)
{
    const QString &path = photos(set)[i];
    const QSize target = targets(set)[i];
    if (set == Plain) {
        QImageReader reader(path);
        reader.setScaledSize(target);
        return reader.read();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray head = f.read(Thumbnailer::kExifScanBytes);
    const Thumbnailer::ExifThumb t = Thumbnailer::findExifThumbnail(head);
    if (!t.isValid())
        return QImage();
    QByteArray bytes = head.mid(t.offset, t.length);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setScaledSize(target);
    return reader.read();
}

// Both passes keep every thumbnail until the end, as the list does.
Pass barePass(Set set, int threads)
{
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    const int files = kSetFiles[set];
    std::vector<QImage> kept(files);
    Pass pass;
    pass.beforeKb = statusKb("VmRSS");
    resetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    QtConcurrent::blockingMap(&pool, indexes(set), [&kept, set](int i) { kept[i] = bareWork(set, i); });
    pass.seconds = seconds(t0);
    pass.peakKb = statusKb("VmHWM");
    pass.arrived = files;
    for (const QImage &img : kept)
        pass.withPicture += !img.isNull();
    return pass;
}

Pass loaderPass(Set set, int threads)
{
    ThumbLoader::pool()->setMaxThreadCount(threads);
    ThumbLoader loader;
    Pass pass;
    std::vector<QImage> kept(kSetFiles[set]);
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
    loader.start(photos(set), kCell);
    loop.exec();
    pass.seconds = seconds(t0);
    pass.peakKb = statusKb("VmHWM");
    return pass;
}

// One pass in a fresh run of this program, which reports its time and memory on one line.
std::optional<Pass> passInChild(const QString &kind, Set set, int threads)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--pass=") + kind, QStringLiteral("--set=") + QLatin1String(kSetKeys[set]),
                 QStringLiteral("--threads=%1").arg(threads)});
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
    long peakKb = 0; // the largest ru_maxrss of one of its processes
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
    for (int i = 0; i < kSetFiles[Plain]; ++i) {
        const int k = i % threads;
        const QByteArray f = QFile::encodeName(photos(Plain)[i]);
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
        pass.peakKb = std::max(pass.peakKb, sharePeak[k]);
        pass.invocations += int(shares[k].size());
        pass.ok = pass.ok && shareOk[k];
    }
    pass.written = int(QDir(out.path()).entryList(QDir::Files).size());
    pass.ok = pass.ok && pass.written == kSetFiles[Plain];
    return pass;
}

QByteArray g_vips; // vipsthumbnail, empty when it is not installed
struct Figures
{
    std::vector<double> loader, bare, bareAll;
    Pass last;
};
std::map<std::pair<int, int>, Figures> g_figures; // (set, threads)
std::map<int, std::vector<double>> g_vipsTimes;
std::map<int, VipsPass> g_vipsPeak;
bool g_vipsFailed = false;

int threadsOf(const benchmark::State &state)
{
    return state.range(1) > 0 ? int(state.range(1)) : QThread::idealThreadCount();
}

// Rounds alternate the bare work on the same threads, the bare work on all cores, the loader and
// (plain set) vipsthumbnail, so all of them see the same load of the machine.
void BM_ThumbLoader(benchmark::State &state)
{
    const Set set = Set(state.range(0));
    targets(set);
    const int n = threadsOf(state);
    Figures &f = g_figures[{set, n}];
    // The Exif sets take milliseconds a pass: more rounds, for medians that a busy machine moves less.
    const int rounds = set == Plain ? 1 : 5;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            f.bare.push_back(barePass(set, n).seconds);
            f.bareAll.push_back(barePass(set, QThread::idealThreadCount()).seconds);
            f.last = loaderPass(set, n);
            f.loader.push_back(f.last.seconds);
        }
        if (set == Plain && !g_vips.isEmpty()) {
            const VipsPass v = vipsPass(g_vips, n);
            g_vipsFailed = g_vipsFailed || !v.ok;
            g_vipsTimes[n].push_back(v.seconds);
            if (v.peakKb > g_vipsPeak[n].peakKb)
                g_vipsPeak[n] = v;
        }
    }
    state.SetLabel(kSetNames[set]);
    state.counters["threads"] = n;
    state.counters["loader_ms"] = median(f.loader) * 1000;
    state.counters["bare_ms"] = median(f.bare) * 1000;
    state.counters["ratio"] = median(f.loader) / median(f.bare);
}
// The work of one file alone, every file of the set one after another on this thread, no loader
// and no pool: Thumbnailer::thumbnail against the bare work, rounds alternating. What the loader
// pass costs beyond this ratio is the loader's own (scheduling, hand-over to this thread).
std::map<int, std::pair<std::vector<double>, std::vector<double>>> g_perFile; // set: (thumbnail, bare)

void BM_OneThreadNoLoader(benchmark::State &state)
{
    const Set set = Set(state.range(0));
    targets(set);
    auto &[ours, bare] = g_perFile[set];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSetFiles[set]; ++i)
            benchmark::DoNotOptimize(Thumbnailer::thumbnail(photos(set)[i], kCell).constBits());
        ours.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSetFiles[set]; ++i)
            benchmark::DoNotOptimize(bareWork(set, i).constBits());
        bare.push_back(seconds(t0));
    }
    state.SetLabel(kSetNames[set]);
    state.counters["thumbnail_ms"] = median(ours) * 1000;
    state.counters["bare_ms"] = median(bare) * 1000;
    state.counters["ratio"] = median(ours) / median(bare);
}
BENCHMARK(BM_OneThreadNoLoader)->Arg(Exif43)->Arg(Camera)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ThumbLoader)
    ->ArgsProduct({{Plain, Exif43, Camera}, {2, 4, 8, 0}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // This program's own switches, taken out before Google Benchmark reads the rest.
    bool generateOnly = false;
    std::string passKind;
    int passThreads = 0;
    std::string passSet;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--generate-only")
            generateOnly = true;
        else if (a.rfind("--pass=", 0) == 0)
            passKind = a.substr(7);
        else if (a.rfind("--set=", 0) == 0)
            passSet = a.substr(6);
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
        const auto key = std::find(std::begin(kSetKeys), std::end(kSetKeys), passSet);
        if (passThreads < 1 || (passKind != "loader" && passKind != "bare") || key == std::end(kSetKeys) ||
            missingPhotos() > 0)
            return 2;
        const Set set = Set(key - std::begin(kSetKeys));
        if (passKind == "bare")
            targets(set); // headers read before the pass, as the timed rounds do
        const Pass p = passKind == "bare" ? barePass(set, passThreads) : loaderPass(set, passThreads);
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
    for (Set set : {Plain, Exif43, Camera}) {
        qint64 bytes = 0;
        double pixels = 0;
        for (const QString &p : photos(set)) {
            bytes += QFileInfo(p).size();
            const QSize sz = QImageReader(p).size();
            pixels += double(sz.width()) * sz.height();
        }
        std::printf("set %s: %d photos, %.1f MP on average, %.2f bits per pixel\n", kSetNames[set], kSetFiles[set],
                    pixels / kSetFiles[set] / 1e6, bytes * 8.0 / pixels);
    }
    std::printf("%d files made by a child run in %.1f s, the rest already on disk\n", missing, seconds(t0));
    g_vips = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail")));
    if (g_vips.isEmpty())
        std::printf("vipsthumbnail is not installed (scripts/deps --bench installs it): no comparison with it\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int all = QThread::idealThreadCount();
    std::printf("\n  medians of alternating rounds; thumbnails of %dx%d cells, every file of the set until the last "
                "arrived; cache state: files in the page cache (warm), no decoded-image cache\n"
                "  set        | baseline                      | threads | ThumbLoader ms | baseline ms | ratio | "
                "baseline on all %d cores ms | ratio\n",
                kCell.width(), kCell.height(), all);
    for (const auto &[key, f] : g_figures) {
        const Set set = Set(key.first);
        const double l = median(f.loader) * 1000, b = median(f.bare) * 1000, ba = median(f.bareAll) * 1000;
        std::printf("  %-10s | %-29s | %7d | %14.1f | %11.1f | %5.2f | %26.1f | %5.2f  [%d arrived, %d with picture]\n",
                    kSetNames[set], set == Plain ? "bare scaled decode" : "Exif thumbnail extracted alone", key.second,
                    l, b, b > 0 ? l / b : 0, ba, ba > 0 ? l / ba : 0, f.last.arrived, f.last.withPicture);
    }
    for (const auto &[set, times] : g_perFile) {
        const double o = median(times.first) * 1000, b = median(times.second) * 1000;
        std::printf("  %-10s | %-29s | %7s | %14.1f | %11.1f | %5.2f  (Thumbnailer::thumbnail file after file, no "
                    "loader)\n",
                    kSetNames[set], "Exif thumbnail extracted alone", "1", o, b, b > 0 ? o / b : 0);
    }
    for (const auto &[n, times] : g_vipsTimes) {
        const double l = median(g_figures[{Plain, n}].loader) * 1000, v = median(times) * 1000;
        std::printf("  plain      | vipsthumbnail (%2d processes)  | %7d | %14.0f | %11.1f | %5.2f\n", n, n, l, v,
                    v > 0 ? l / v : 0);
    }
    if (g_vipsFailed)
        std::printf(
            "  vipsthumbnail failed on some files or did not write all of them: its times are not comparable\n");

    std::printf("\n  peak memory of one process doing only the pass, MB: VmHWM of a fresh run, reset just before the "
                "pass (in brackets: RSS at that point, Qt and the file list); warm page cache\n"
                "  set        | threads | ThumbLoader peak | baseline peak | ratio\n");
    std::vector<std::pair<int, int>> keys;
    for (const auto &entry : g_figures)
        keys.push_back(entry.first);
    for (const auto &[setIndex, n] : keys) {
        const Set set = Set(setIndex);
        const std::optional<Pass> l = passInChild(QStringLiteral("loader"), set, n);
        const std::optional<Pass> b = passInChild(QStringLiteral("bare"), set, n);
        const auto cell = [](const std::optional<Pass> &p) {
            char s[64];
            if (p)
                std::snprintf(s, sizeof s, "%.0f (%.0f)", p->peakKb / 1024.0, p->beforeKb / 1024.0);
            else
                std::snprintf(s, sizeof s, "failed");
            return std::string(s);
        };
        std::printf("  %-10s | %7d | %16s | %13s | %5.2f\n", kSetNames[set], n, cell(l).c_str(), cell(b).c_str(),
                    l && b && b->peakKb > 0 ? double(l->peakKb) / b->peakKb : 0.0);
    }
    for (const auto &[n, v] : g_vipsPeak)
        std::printf("  plain      | %7d | vipsthumbnail, largest of its %d processes: %.0f MB (%d invocations)\n", n, n,
                    v.peakKb / 1024.0, v.invocations);
    return 0;
}
