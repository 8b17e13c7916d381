// The editor's photo re-encoding for upload: a 24-megapixel camera-like JPEG (6000 x 4000, 2 to 4
// bits per pixel) re-encoded for a 6 x 4 inch print (1800 x 1200) by PhotoReencode, against
// libjpeg-turbo's own tools doing the same job the fastest way they can, `djpeg -scale 3/8 |
// cjpeg` (scaled decode to 2250 x 1500, default quality 75), in the same run, rounds alternating.
//
//  - BM_ReencodeOneCore: one photo at a time, this thread and the tools' pipe pinned to the same
//    core; also the peak memory of one re-encode, taken in a fresh child run of this program.
//  - BM_Reencode64: 64 photos on 2, 4, 8 and all threads (the process, and the tools' pipes, kept
//    on as many cores); the tools run as many pipes at once as there are threads.
//
// The eight source photos are made once and kept in the system's temporary folder.
#include "benchfiles.h"
#include "photoreencode.h"

#include "testphotos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kSources = 8;
constexpr int kBatch = 64;
const QSize kPhoto(6000, 4000);
// The machine's cores, taken before any thread is pinned (pinning narrows what Qt counts).
int g_cores = 1;

QString cacheDir()
{
    static const QString dir = benchfiles::cacheDir(QStringLiteral("reencode-v1"));
    return dir;
}

QString source(int i)
{
    return cacheDir() + QStringLiteral("s%1.jpg").arg(i % kSources);
}

// Camera-like photos of 6000 x 4000; the grain and detail vary, so the set spans 2 to 4 bits per
// pixel as camera JPEGs do.
bool makeSources()
{
    std::vector<std::thread> makers;
    std::atomic_bool ok{true};
    for (int i = 0; i < kSources; ++i) {
        if (QFileInfo::exists(source(i)))
            continue;
        makers.emplace_back([i, &ok] {
            const QImage img = photoLike(kPhoto, 500 + i, 10 + (i * 3) % 12, 0.9 + (i % 4) * 0.15);
            const QString tmp = source(i) + ".part";
            QImageWriter w(tmp, "jpeg");
            w.setQuality(92);
            if (!w.write(img) || !QFile::rename(tmp, source(i)))
                ok = false;
        });
    }
    for (auto &t : makers)
        t.join();
    return ok;
}

double bitsPerPixel(int i)
{
    return QFileInfo(source(i)).size() * 8.0 / (double(kPhoto.width()) * kPhoto.height());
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

// This thread on the first `cores` cores of the machine.
void pinThread(int cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores; ++c)
        CPU_SET(c, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

std::string cpuList(int cores)
{
    return cores == 1 ? std::string("0") : "0-" + std::to_string(cores - 1);
}

// djpeg -scale 3/8 source | cjpeg > out, the pipe kept on the first `cores` cores.
bool toolsReencode(const QString &src, const QString &out, int cores)
{
    const std::string cmd = "djpeg -scale 3/8 '" + QFile::encodeName(src).toStdString() + "' | cjpeg > '" +
                            QFile::encodeName(out).toStdString() + "'";
    const std::string cpus = cpuList(cores);
    std::vector<char *> argv{const_cast<char *>("taskset"),
                             const_cast<char *>("-c"),
                             const_cast<char *>(cpus.c_str()),
                             const_cast<char *>("sh"),
                             const_cast<char *>("-c"),
                             const_cast<char *>(cmd.c_str()),
                             nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "taskset", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool toolsPresent()
{
    return !QStandardPaths::findExecutable("djpeg").isEmpty() && !QStandardPaths::findExecutable("cjpeg").isEmpty() &&
           !QStandardPaths::findExecutable("taskset").isEmpty();
}

bool ourReencode(const QString &src, const QString &out)
{
    return PhotoReencode::reencode(src, out, 6, 4, 0) == PhotoReencode::Result::Reencoded;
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

// The peak memory one re-encode adds, in a fresh run of this program (kB), or -1.
long peakInChild()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak")});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLong();
}

QTemporaryDir &outDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString outPath(const char *who, int i)
{
    return outDir().path() + QStringLiteral("/%1-%2.jpg").arg(QLatin1String(who)).arg(i);
}

std::vector<double> g_ours1, g_tools1;

void BM_ReencodeOneCore(benchmark::State &state)
{
    pinThread(1);
    int i = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!ourReencode(source(i), outPath("ours", 0))) {
            state.SkipWithError("re-encode failed");
            return;
        }
        g_ours1.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        if (!toolsReencode(source(i), outPath("tools", 0), 1)) {
            state.SkipWithError("djpeg | cjpeg failed");
            return;
        }
        g_tools1.push_back(seconds(t0));
        ++i;
    }
    pinThread(g_cores);
    const QSize ours = QImageReader(outPath("ours", 0)).size();
    const QSize tools = QImageReader(outPath("tools", 0)).size();
    state.counters["ours_ms"] = median(g_ours1) * 1000;
    state.counters["tools_ms"] = median(g_tools1) * 1000;
    state.counters["ratio"] = median(g_ours1) / median(g_tools1);
    state.counters["ours_w"] = ours.width();
    state.counters["ours_h"] = ours.height();
    state.counters["tools_w"] = tools.width();
    state.counters["ours_kB"] = QFileInfo(outPath("ours", 0)).size() / 1000.0;
    state.counters["tools_kB"] = QFileInfo(outPath("tools", 0)).size() / 1000.0;
    double low = 99, high = 0;
    for (int s = 0; s < kSources; ++s) {
        low = std::min(low, bitsPerPixel(s));
        high = std::max(high, bitsPerPixel(s));
    }
    state.counters["source_bpp_min"] = low;
    state.counters["source_bpp_max"] = high;
    state.counters["peak_MB"] = peakInChild() / 1024.0;
}

int threadsOf(const benchmark::State &state)
{
    return state.range(0) > 0 ? int(state.range(0)) : g_cores;
}

// 64 jobs taken from one counter by `threads` workers, each kept on the first `threads` cores.
double batch(int threads, bool ours)
{
    std::atomic_int next{0};
    std::atomic_bool ok{true};
    std::vector<std::thread> workers;
    const auto t0 = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            pinThread(threads);
            for (int i = next++; i < kBatch; i = next++) {
                const bool done = ours ? ourReencode(source(i), outPath("ours", i))
                                       : toolsReencode(source(i), outPath("tools", i), threads);
                if (!done)
                    ok = false;
            }
        });
    for (auto &w : workers)
        w.join();
    return ok ? seconds(t0) : -1;
}

std::map<int, std::vector<double>> g_ours64, g_tools64;

void BM_Reencode64(benchmark::State &state)
{
    const int n = std::min(threadsOf(state), g_cores);
    for (auto _ : state) {
        const double ours = batch(n, true);
        const double tools = batch(n, false);
        if (ours < 0 || tools < 0) {
            state.SkipWithError("a re-encode failed");
            return;
        }
        g_ours64[n].push_back(ours);
        g_tools64[n].push_back(tools);
    }
    state.counters["threads"] = n;
    state.counters["ours_ms"] = median(g_ours64[n]) * 1000;
    state.counters["tools_ms"] = median(g_tools64[n]) * 1000;
    state.counters["ratio"] = median(g_ours64[n]) / median(g_tools64[n]);
    state.counters["photos_per_s"] = kBatch / median(g_ours64[n]);
}

} // namespace

BENCHMARK(BM_ReencodeOneCore)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();
BENCHMARK(BM_Reencode64)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0) // all threads
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_cores = std::max(1, QThread::idealThreadCount());
    if (argc > 1 && std::string(argv[1]) == "--peak") {
        // One re-encode in a fresh process: the memory it adds at its peak.
        const long before = statusKb("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5";
        if (!ourReencode(source(0), outPath("peak", 0)))
            return 1;
        std::printf("%ld\n", statusKb("VmHWM") - before);
        return 0;
    }
    if (!makeSources()) {
        std::fprintf(stderr, "bench_reencode: the source photos could not be written\n");
        return 1;
    }
    if (!toolsPresent()) {
        std::fprintf(stderr, "bench_reencode: djpeg, cjpeg (libjpeg-turbo-progs) and taskset are needed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
