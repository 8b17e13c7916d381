// Page composition with 8 photo layers from camera-like JPEGs of mixed sizes (8 to 24 megapixels,
// 2 to 4 bits per pixel) on a 1000 x 800 canvas: cold (every picture and photo decoded), warm
// (views kept), one layer moved. Cold composition is measured on 2, 4, 8 and all threads against
// decoding only the same photos at the same scaled size with QImageReader in parallel on the same
// thread count, in the same run.
#include "pagecomposer.h"
#include "photocache.h"

#include "testphotos.h"
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The size and grain of one generated photo. The position in kPhotos also gives the file name, the
// seed and the layer that uses it.
struct PhotoSpec
{
    int w, h;
    int grain; // noise amplitude: more grain, more bits per pixel
};
// phone and camera sizes, landscape and portrait
const PhotoSpec kPhotos[] = {{6000, 4000, 12}, {4000, 6000, 14}, {5472, 3648, 16}, {4608, 3456, 12},
                             {4032, 3024, 18}, {3024, 4032, 14}, {3264, 2448, 16}, {6000, 4000, 18}};
constexpr int kPhotoCount = int(std::size(kPhotos));
// Half the 2000 x 1600 of the background picture, which is the scale the layer boxes are laid out
// in.
const QSize kCanvas(1000, 800);

// Generated photos are kept between runs: encoding them takes a few seconds.
QString cacheDir()
{
    static const QString dir = [] {
        // Files found here are used as they are, with only their existence checked. A change to
        // the sizes, the grain or the drawing therefore shows only under another folder name or
        // after the folder is emptied.
        const QString d = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/lv-bench-render-v3/";
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QString ensurePhoto(const QString &name, const QSize &size, int seed, int grain)
{
    const QString path = cacheDir() + name;
    if (QFileInfo::exists(path))
        return path;
    // Saved under a temporary name and renamed when finished, so a run stopped while encoding
    // leaves no half-written photo under the name that the check above accepts.
    const QString tmp = path + ".part";
    // The format is named because the .part suffix gives Qt nothing to choose it by.
    photoLike(size, seed, grain).save(tmp, "JPG", 92);
    QFile::rename(tmp, path);
    return path;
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
QList<QPair<QString, QSize>> photoRequests()
{
    // Worked out once from a composer loaded with the same page, canvas and last argument as in
    // the benchmarks, so the reference decodes at the sizes the layers are really drawn at.
    static const QList<QPair<QString, QSize>> requests = [] {
        CPageComposer c;
        c.load(&page().page, kCanvas, 1);
        QList<QPair<QString, QSize>> out;
        for (int i = 0; i < c.layerViewCount(); ++i) {
            const CLayerView *v = c.layerView(i);
            // The decoded size comes from the photo's stored size and the size the view draws it
            // at.
            out.append({v->photoPath(), PhotoCache::decodeSize(PhotoCache::imageSize(v->photoPath()), v->drawnSize())});
        }
        return out;
    }();
    return requests;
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

// Thread counts measured: 2, 4, 8 and all the machine has (0 stands for all).
int threadsOf(const benchmark::State &state)
{
    return state.range(0) > 0 ? int(state.range(0)) : QThread::idealThreadCount();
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

// Cold composition and, right before it in every round, the decoding of only the same photos at
// the same scaled size with QImageReader, both in parallel on the same pool: rounds that alternate
// see the same load of the machine, and the medians leave out the rounds that did not.
void BM_ColdAgainstDecoding(benchmark::State &state)
{
    page();
    // the largest files first, as the composer orders its work: the reference schedules as well
    auto requests = photoRequests();
    // Works on this function's own list, so the view order that other callers get is not touched.
    // The sort is stable, so files of equal size keep their order.
    std::stable_sort(requests.begin(), requests.end(), [](const auto &a, const auto &b) {
        return QFileInfo(a.first).size() > QFileInfo(b.first).size();
    });
    const int threads = threadsOf(state);
    // The limit stays on the global pool after this benchmark ends, which is why the warm and move
    // benchmarks set it back to all threads.
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    std::vector<double> cold, decode;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Returns only when every photo has been decoded, so the time covers the whole batch.
        const QList<QImage> images =
            QtConcurrent::blockingMapped<QList<QImage>>(QThreadPool::globalInstance(), requests, readScaled);
        benchmark::DoNotOptimize(images.size());
        decode.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        // A new composer in each round has no views from the one before, and its load is part of
        // the measured time. It is destroyed after the time is taken, so its cleanup is not.
        CPageComposer c;
        c.load(&page().page, kCanvas, 1);
        c.compose();
        benchmark::DoNotOptimize(c.canvas().constBits());
        cold.push_back(seconds(t0));
    }
    g_seconds[key("cold", threads)] = median(cold);
    g_seconds[key("decode", threads)] = median(decode);
    state.counters["cold_ms"] = median(cold) * 1000;
    state.counters["decode_ms"] = median(decode) * 1000;
    state.counters["ratio"] = median(decode) > 0 ? median(cold) / median(decode) : 0;
}

// One photo after another on the calling thread, which shows what the parallel decoding gains.
void BM_DecodeOnlySequential(benchmark::State &state)
{
    const auto requests = photoRequests();
    timed(state, "decode_sequential", [&] {
        for (const auto &r : requests)
            benchmark::DoNotOptimize(readScaled(r).constBits());
    });
}

void BM_DecodeOnePhotoScaled(benchmark::State &state)
{
    const auto r = photoRequests().first();
    timed(state, "one_scaled", [&] { benchmark::DoNotOptimize(readScaled(r).constBits()); });
}

void BM_DecodeOnePhotoFull(benchmark::State &state)
{
    // The same photo as in the scaled benchmark; with no scaled size set, the reader decodes every
    // pixel, and main prints the quotient of the two.
    const auto r = photoRequests().first();
    timed(state, "one_full", [&] {
        QImageReader reader(r.first);
        benchmark::DoNotOptimize(reader.read().constBits());
    });
}

void BM_ComposeWarm(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    CPageComposer c;
    c.load(&page().page, kCanvas, 1);
    // This first composition does the loading work, so the timed ones start with the views in
    // place.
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
    c.load(&page().page, kCanvas, 1);
    c.compose();
    CLayerView *v = c.layerView(0); // front of the list, as a pressed layer is
    // Each step is an offset from this box and not from the last position, so the layer does not
    // drift away however many iterations run. The offsets go from -10 to 9 across and from -7 to 6
    // down: step 0 gives (-10, -7) and step 25 gives (-5, 4).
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

// Real time is needed because much of the work runs on pool threads, which the CPU time of the
// main thread does not include. With 15 rounds the median is the eighth smallest value.
BENCHMARK(BM_ColdAgainstDecoding)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);
BENCHMARK(BM_DecodeOnlySequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DecodeOnePhotoScaled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOnePhotoFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MoveOneLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Has to be set before the application object is created, since that is when Qt picks its
    // platform. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the text item
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Creates photos that are not there yet, before any benchmark starts its clock.
    page();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Gives 0 for a benchmark that was not run, and the conditions below use that to leave its
    // line out. Testing with count avoids adding empty entries.
    auto ms = [](const std::string &k) { return g_seconds.count(k) ? g_seconds[k] * 1000.0 : 0.0; };
    std::printf("\n%d photo layers on a %dx%d canvas; the photos:\n", kPhotoCount, kCanvas.width(), kCanvas.height());
    const auto requests = photoRequests();
    for (int i = 0; i < kPhotoCount; ++i) {
        const QString &path = page().photos[i];
        // A 9 MB file of 6000 x 4000 pixels gives 9e6 * 8 / 24e6 = 3 bits per pixel.
        const double bpp = QFileInfo(path).size() * 8.0 / (double(kPhotos[i].w) * kPhotos[i].h);
        std::printf("  %5d x %-5d %6.1f MB %.2f bits per pixel, decoded at %d x %d\n", kPhotos[i].w, kPhotos[i].h,
                    QFileInfo(path).size() / 1e6, bpp, requests[i].second.width(), requests[i].second.height());
    }
    std::printf("\n  medians of rounds that alternate the two\n"
                "  threads | cold composition | decoding only the photos (QImageReader, parallel) | ratio (aim "
                "<= 1.3)\n");
    // The counts match the registered arguments, with the last standing for 0. A row is printed
    // only if both of its medians are there.
    for (const int n : {2, 4, 8, QThread::idealThreadCount()}) {
        const double cold = ms(key("cold", n)), decode = ms(key("decode", n));
        if (cold > 0 && decode > 0)
            std::printf("  %7d | %13.1f ms | %46.1f ms | %.2f\n", n, cold, decode, cold / decode);
    }
    if (ms("decode_sequential") > 0)
        std::printf("  decoding the photos one after another: %.1f ms\n", ms("decode_sequential"));
    if (ms("one_full") > 0 && ms("one_scaled") > 0)
        std::printf("  one photo: scaled decode %.1f ms, full-size decode %.1f ms; full / scaled %.1f\n",
                    ms("one_scaled"), ms("one_full"), ms("one_full") / ms("one_scaled"));
    if (ms("warm") > 0)
        std::printf("  warm page %.2f ms (aim < 50); one layer moved %.2f ms (aim < 16)\n", ms("warm"), ms("move"));
    return 0;
}
