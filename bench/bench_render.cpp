// Page composition (CPageComposer::composePage: the whole page into one image, as previews, the
// proof and the page editor's whole page make it) with 8 photo layers from camera-like JPEGs of mixed sizes (8 to 24
// megapixels, 2 to 4 bits per pixel) on a 1000 x 800 and a 3000 x 2000 canvas, each figure with its cache state:
//
//  - cold: every photo file gets a new modification time before the round, so no decoded photo
//    of the process-wide photo cache (keyed on path, size and modification time) serves it; the
//    files themselves are in the operating system's page cache, as for the baseline;
//  - warm (photo cache): the page composed again (CPageComposer::composePage), its photos in the
//    process-wide cache (a page shown again);
//  - warm (views kept): the same composer composes again; one layer moved.
//
// Cold and warm-cache composition are measured on 2, 4, 8 and all threads against decoding only
// what the composition decodes, with QImageReader in parallel on the same thread count: the same
// photos at the same scaled size and the page picture at the canvas size (cold too: the same files,
// also freshly touched), in the same run, rounds alternating. The peak
// memory of a cold composition and of the decoding alone is each taken in a fresh run of this
// program that does only that (--pass=compose|decode --canvas=W --threads=N): VmHWM of that one
// process, reset just before.
#include "benchfiles.h"
#include "pagecomposer.h"
#include "photocache.h"

#include "testphotos.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct PhotoSpec
{
    int w, h;
    int grain; // noise amplitude: more grain, more bits per pixel
};
// phone and camera sizes, landscape and portrait
const PhotoSpec kPhotos[] = {{6000, 4000, 12}, {4000, 6000, 14}, {5472, 3648, 16}, {4608, 3456, 12},
                             {4032, 3024, 18}, {3024, 4032, 14}, {3264, 2448, 16}, {6000, 4000, 18}};
constexpr int kPhotoCount = int(std::size(kPhotos));
const QSize kCanvases[] = {{1000, 800}, {3000, 2000}};
QSize canvasOf(int width)
{
    return width >= 3000 ? kCanvases[1] : kCanvases[0];
}

// Generated photos are kept between runs: encoding them takes a few seconds.
QString cacheDir()
{
    static const QString dir = benchfiles::cacheDir(QStringLiteral("render-v3"));
    return dir;
}

QString ensurePhoto(const QString &name, const QSize &size, int seed, int grain)
{
    return benchfiles::ensurePhoto(cacheDir(), name, size, seed, grain);
}

// Draws a white shape on black, either an ellipse or a rectangle with corner radii of an eighth of
// each side: 62 and 50 for 500 x 400. The file type follows from the suffix of the name.
QString ensureMask(const QString &name, const QSize &size, bool round)
{
    const QString path = cacheDir() + name;
    if (QFileInfo::exists(path))
        return path;
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    if (round)
        p.drawEllipse(QRect(QPoint(), size));
    else
        p.drawRoundedRect(QRect(QPoint(), size), size.width() / 8, size.height() / 8);
    // The painter has to finish with the image before it is saved.
    p.end();
    img.save(path);
    return path;
}

// The page that all benchmarks compose, along with the paths of its photos. The constructor
// creates whatever files are not in the cache folder yet and then fills the record with layers and
// one text.
struct Page
{
    CPageRecord page;
    QStringList photos;

    Page()
    {
        page.tpfile = ensurePhoto("01.jpg", {2000, 1600}, 99, 10);
        for (int i = 0; i < kPhotoCount; ++i)
            photos << ensurePhoto(QString("photo%1.jpg").arg(i), {kPhotos[i].w, kPhotos[i].h}, i, kPhotos[i].grain);
        const QString round = ensureMask("round.bmp", {400, 400}, true);
        const QString rect = ensureMask("roundrect.bmp", {500, 400}, false);
        const QString frames = cacheDir() + "frames/";
        QDir().mkpath(frames + "f1");
        if (!QFileInfo::exists(frames + "f1/f1_2.jpg")) {
            QImage edge(24, 60, QImage::Format_RGB32);
            edge.fill(QColor(120, 80, 40));
            edge.save(frames + "f1/f1_2.jpg");
            QImage corner(30, 30, QImage::Format_RGB32);
            corner.fill(QColor(90, 60, 30));
            corner.save(frames + "f1/f1_1.jpg");
            QImage white(24, 60, QImage::Format_RGB32);
            white.fill(Qt::white);
            white.save(frames + "f1/f1_2.bmp");
        }
        // 8 photo layers in a 4 x 2 grid (template pixels: twice the screen), some turned
        for (int i = 0; i < kPhotoCount; ++i) {
            auto l = std::make_unique<CLayerRecord>();
            const int col = i % 4, row = i / 4;
            // Boxes 440 wide and 640 high, 40 apart across and 120 down. Layer 5 is in column 1 of
            // row 1 and runs from (540, 840) to (980, 1480); the whole grid stays inside 2000 x
            // 1600.
            l->oposrect = l->posrect = {60 + col * 480, 80 + row * 760, 60 + col * 480 + 440, 80 + row * 760 + 640};
            // Layers 2 and 5 are plain photos and the other six are masked. Even layers name the
            // rounded rectangle as their mask, odd ones the ellipse.
            l->layerclass = i % 3 == 2 ? LAYER_PHOTO : LAYER_MASKPHOTO;
            l->maskfile = i % 2 ? round : rect;
            l->purlid = "f1";
            l->purlpathname = frames;
            // Layers 1 and 5 are turned by 12, so the page mixes straight and rotated drawing.
            l->anglenum = i % 4 == 1 ? 12 : 0;
            l->bkfile = l->photofile = photos[i];
            // The page takes over the layer, and l is empty after this.
            page.appendLayer(std::move(l));
        }
        auto t = std::make_unique<CTextRecord>();
        t->textstr = QStringLiteral("Summer 2019\r\n夏天");
        t->fontsize = 60;
        t->textcolor = 255;
        t->specific = 1;
        t->linewidth = 3;
        t->offsetpt = QPoint(800, 700);
        page.appendText(std::move(t));
    }
};

Page &page()
{
    // Built on the first call and kept until exit, so the address given to each composer's load
    // stays valid. Callers fetch it before timing because the first call may have to encode
    // photos.
    static Page p;
    return p;
}

// The photo decodes a loaded page makes: path and decoded size of each layer's photo.
QList<QPair<QString, QSize>> photoRequests(const QSize &canvas)
{
    static std::map<int, QList<QPair<QString, QSize>>> all;
    QList<QPair<QString, QSize>> &requests = all[canvas.width()];
    if (requests.isEmpty()) {
        CPageComposer c;
        c.load(&page().page, canvas, 1);
        for (int i = 0; i < c.layerViewCount(); ++i) {
            const CLayerView *v = c.layerView(i);
            requests.append(
                {v->photoPath(), PhotoCache::decodeSize(PhotoCache::imageSize(v->photoPath()), v->drawnSize())});
        }
    }
    return requests;
}

// What a composition decodes: the photos, and the page picture stretched over the canvas.
QList<QPair<QString, QSize>> pageRequests(const QSize &canvas)
{
    return photoRequests(canvas) + QList<QPair<QString, QSize>>{{page().page.tpfile, canvas}};
}

// A new modification time on every photo: what the process-wide photo cache holds of them no
// longer matches, so the next composition decodes them all (the bytes stay in the page cache).
void freshenPhotos()
{
    // later than any time the files have: a run started right after another one (the fresh
    // processes of the peak memory passes) must not give them a time they had already
    static qint64 stamp = 0;
    stamp = std::max(stamp, QDateTime::currentSecsSinceEpoch());
    for (const QString &path : page().photos)
        stamp = std::max(stamp, QFileInfo(path).lastModified().toSecsSinceEpoch());
    ++stamp;
    for (const QString &path : page().photos) {
        const timespec times[2] = {{stamp, 0}, {stamp, 0}};
        utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
}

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

QImage readScaled(const QPair<QString, QSize> &r)
{
    // The scaled size must be set before read. For JPEG, Qt can then shrink during decoding, which
    // is much cheaper than decoding in full and scaling later. Each call has its own reader, so
    // the calls can run in parallel.
    QImageReader reader(r.first);
    reader.setScaledSize(r.second);
    return reader.read();
}

// Seconds by benchmark name: medians for the cold comparison and means for the rest.
std::map<std::string, double> g_seconds;

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <typename F> void timed(benchmark::State &state, const std::string &name, F body)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        total += seconds(t0);
    }
    g_seconds[name] = total / double(state.iterations());
}

// Built from the real thread count and not from the argument, so the run for 0 on a 16-thread
// machine is stored as cold/16, where main looks for it.
std::string key(const char *what, int threads)
{
    return std::string(what) + "/" + std::to_string(threads);
}

// Takes a copy because it sorts. An even number of values gives the mean of the middle two, and an
// empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The photos of the page, the largest files first, as the composer orders its work: the
// reference schedules as well.
QList<QPair<QString, QSize>> orderedRequests(const QSize &canvas)
{
    auto requests = pageRequests(canvas);
    std::stable_sort(requests.begin(), requests.end(), [](const auto &a, const auto &b) {
        return QFileInfo(a.first).size() > QFileInfo(b.first).size();
    });
    return requests;
}

double decodeOnly(const QList<QPair<QString, QSize>> &requests)
{
    const auto t0 = std::chrono::steady_clock::now();
    const QList<QImage> images =
        QtConcurrent::blockingMapped<QList<QImage>>(QThreadPool::globalInstance(), requests, readScaled);
    benchmark::DoNotOptimize(images.size());
    return seconds(t0);
}

double composeOnce(const QSize &canvas)
{
    const auto t0 = std::chrono::steady_clock::now();
    const QImage composed = CPageComposer::composePage(page().page, canvas, 1);
    benchmark::DoNotOptimize(composed.constBits());
    return seconds(t0);
}

// Cold composition and, right before it in every round, the decoding of only the same photos at
// the same scaled size with QImageReader, both in parallel on the same pool and both after the
// photos got a new modification time: rounds that alternate see the same load of the machine.
// Then the same page composed again by a new composer, its photos in the process-wide cache.
void BM_Compose(benchmark::State &state)
{
    page();
    const QSize canvas = canvasOf(int(state.range(0)));
    const auto requests = orderedRequests(canvas);
    const int threads = state.range(1) > 0 ? int(state.range(1)) : QThread::idealThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    std::vector<double> cold, decode, warmCache;
    for (auto _ : state) {
        freshenPhotos();
        decode.push_back(decodeOnly(requests));
        freshenPhotos();
        cold.push_back(composeOnce(canvas));
        warmCache.push_back(composeOnce(canvas));
    }
    const std::string at = std::to_string(canvas.width()) + "x" + std::to_string(canvas.height());
    g_seconds[key(("cold " + at).c_str(), threads)] = median(cold);
    g_seconds[key(("decode " + at).c_str(), threads)] = median(decode);
    g_seconds[key(("warm cache " + at).c_str(), threads)] = median(warmCache);
    state.counters["threads"] = threads;
    state.counters["cold_ms"] = median(cold) * 1000;
    state.counters["decode_ms"] = median(decode) * 1000;
    state.counters["cold_ratio"] = median(decode) > 0 ? median(cold) / median(decode) : 0;
    state.counters["warm_cache_ms"] = median(warmCache) * 1000;
}

void BM_DecodeOnlySequential(benchmark::State &state)
{
    const auto requests = photoRequests(kCanvases[0]);
    timed(state, "decode_sequential", [&] {
        for (const auto &r : requests)
            benchmark::DoNotOptimize(readScaled(r).constBits());
    });
}

void BM_DecodeOnePhotoScaled(benchmark::State &state)
{
    const auto r = photoRequests(kCanvases[0]).first();
    timed(state, "one_scaled", [&] { benchmark::DoNotOptimize(readScaled(r).constBits()); });
}

void BM_DecodeOnePhotoFull(benchmark::State &state)
{
    const auto r = photoRequests(kCanvases[0]).first();
    timed(state, "one_full", [&] {
        QImageReader reader(r.first);
        benchmark::DoNotOptimize(reader.read().constBits());
    });
}

void BM_ComposeWarm(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    CPageComposer c;
    c.load(&page().page, kCanvases[0], 1);
    c.compose();
    timed(state, "warm", [&] {
        c.compose();
        benchmark::DoNotOptimize(c.canvas().constBits());
    });
}

void BM_MoveOneLayer(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    CPageComposer c;
    c.load(&page().page, kCanvases[0], 1);
    c.compose();
    CLayerView *v = c.layerView(0); // front of the list, as a pressed layer is
    const QRect home = v->box();
    int step = 0;
    timed(state, "move", [&] {
        v->setBox(home.translated((step % 20) - 10, (step % 14) - 7)); // a drag step
        ++step;
        c.redrawLayer(0);
        benchmark::DoNotOptimize(c.canvas().constBits());
    });
}

} // namespace

BENCHMARK(BM_Compose)
    ->ArgsProduct({{1000, 3000}, {2, 4, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(9);
BENCHMARK(BM_DecodeOnlySequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DecodeOnePhotoScaled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOnePhotoFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MoveOneLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// One cold pass in a fresh run: "seconds peak-kB before-kB".
int childPass(const std::string &kind, int width, int threads)
{
    const QSize canvas = canvasOf(width);
    const auto requests = orderedRequests(canvas);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    freshenPhotos();
    const long before = statusKb("VmRSS");
    resetPeak();
    const double s = kind == "decode" ? decodeOnly(requests) : composeOnce(canvas);
    std::printf("%.6f %ld %ld\n", s, statusKb("VmHWM"), before);
    return 0;
}

bool peakInChild(const char *kind, int width, int threads, double *mb)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--pass=%1").arg(QLatin1String(kind)), QStringLiteral("--canvas=%1").arg(width),
                 QStringLiteral("--threads=%1").arg(threads)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    double s = 0;
    long peak = 0, before = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %ld %ld", &s, &peak, &before) != 3)
        return false;
    *mb = peak / 1024.0;
    return true;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string passKind;
    int passCanvas = 1000, passThreads = 0;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--pass=", 0) == 0)
            passKind = a.substr(7);
        else if (a.rfind("--canvas=", 0) == 0)
            passCanvas = std::atoi(a.c_str() + 9);
        else if (a.rfind("--threads=", 0) == 0)
            passThreads = std::atoi(a.c_str() + 10);
        else
            rest.push_back(argv[i]);
    }
    argc = int(rest.size());
    rest.push_back(nullptr);
    argv = rest.data();
    QGuiApplication app(argc, argv); // fonts for the text item
    if (!passKind.empty())
        return childPass(passKind, passCanvas, std::max(1, passThreads));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    page();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto ms = [](const std::string &k) { return g_seconds.count(k) ? g_seconds[k] * 1000.0 : 0.0; };
    std::printf("\n%d photo layers; the photos:\n", kPhotoCount);
    const auto requests = photoRequests(kCanvases[0]), large = photoRequests(kCanvases[1]);
    for (int i = 0; i < kPhotoCount; ++i) {
        const QString &path = page().photos[i];
        const double bpp = QFileInfo(path).size() * 8.0 / (double(kPhotos[i].w) * kPhotos[i].h);
        std::printf("  %5d x %-5d %6.1f MB %.2f bits per pixel, decoded at %d x %d (1000x800), %d x %d (3000x2000)\n",
                    kPhotos[i].w, kPhotos[i].h, QFileInfo(path).size() / 1e6, bpp, requests[i].second.width(),
                    requests[i].second.height(), large[i].second.width(), large[i].second.height());
    }
    std::printf("\n  medians of alternating rounds; baseline: decoding only the page's photos and its page picture "
                "(QImageReader "
                "scaled, parallel, same threads)\n"
                "  canvas    | threads | cold composition ms (not in the photo cache) | baseline ms (cold too) | "
                "ratio | warm (photo cache) composition ms\n");
    for (const QSize &canvas : kCanvases) {
        const std::string at = std::to_string(canvas.width()) + "x" + std::to_string(canvas.height());
        for (const int n : {2, 4, 8, QThread::idealThreadCount()}) {
            const double cold = ms(key(("cold " + at).c_str(), n)), decode = ms(key(("decode " + at).c_str(), n)),
                         warm = ms(key(("warm cache " + at).c_str(), n));
            if (cold > 0 && decode > 0)
                std::printf("  %-9s | %7d | %44.1f | %22.1f | %5.2f | %.1f\n", at.c_str(), n, cold, decode,
                            cold / decode, warm);
        }
    }
    std::printf("\n  peak memory, MB, of one fresh process doing one cold pass only (VmHWM reset before it)\n"
                "  canvas    | threads | cold composition | baseline: decoding only | ratio\n");
    for (const QSize &canvas : kCanvases)
        for (const int n : {2, 4, 8, QThread::idealThreadCount()}) {
            double c = 0, d = 0;
            if (peakInChild("compose", canvas.width(), n, &c) && peakInChild("decode", canvas.width(), n, &d))
                std::printf("  %4dx%-4d | %7d | %16.0f | %23.0f | %5.2f\n", canvas.width(), canvas.height(), n, c, d,
                            d > 0 ? c / d : 0);
        }
    if (ms("decode_sequential") > 0)
        std::printf(
            "  1000x800: decoding the photos one after another (1 thread, cold in the page cache only): %.1f ms\n",
            ms("decode_sequential"));
    if (ms("one_full") > 0 && ms("one_scaled") > 0)
        std::printf("  one photo: scaled decode %.1f ms, full-size decode %.1f ms; full / scaled %.1f\n",
                    ms("one_scaled"), ms("one_full"), ms("one_full") / ms("one_scaled"));
    if (ms("warm") > 0)
        std::printf(
            "  1000x800, all threads, warm (views kept): compose again %.2f ms (aim < 50); one layer moved %.2f "
            "ms (aim < 16)\n",
            ms("warm"), ms("move"));
    return 0;
}
