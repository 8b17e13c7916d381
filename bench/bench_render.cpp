// Page composition with 8 photo layers from 24-megapixel JPEGs on a 1000 x 800 canvas: cold (every
// picture and photo decoded), warm (views kept), one layer moved; against only decoding the same
// photos at the same scaled size with QImageReader, and against full-size decoding.
#include "pagecomposer.h"
#include "photocache.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kPhotos = 8;
constexpr int kPhotoW = 6000, kPhotoH = 4000; // 24 megapixels
const QSize kCanvas(1000, 800);

// Generated photos are kept between runs: encoding 8 large JPEGs takes a few seconds.
QString cacheDir()
{
    static const QString dir = [] {
        const QString d = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/lv-bench-render-v2/";
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QString ensureImage(const QString &name, const QSize &size, int seed, const char *format = "JPG")
{
    const QString path = cacheDir() + name;
    if (QFileInfo::exists(path))
        return path;
    QImage img(size, QImage::Format_RGB32);
    quint32 noise = 2166136261u ^ quint32(seed);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u; // photo-like detail so the decoder has real work
            const int n = int(noise >> 29);         // grain of a few levels, as in a camera photo
            line[x] = qRgb((x * 255 / size.width() + seed * 40 + n) & 0xff, (y * 255 / size.height() + n) & 0xff,
                           ((x + y) / 16 + seed * 70 + n) & 0xff);
        }
    }
    const QString tmp = path + ".part";
    img.save(tmp, format, 90);
    QFile::rename(tmp, path);
    return path;
}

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
    p.end();
    img.save(path);
    return path;
}

struct Page
{
    CPageRecord page;
    QStringList photos;

    Page()
    {
        page.tpfile = ensureImage("01.jpg", {2000, 1600}, 99);
        for (int i = 0; i < kPhotos; ++i)
            photos << ensureImage(QString("photo%1.jpg").arg(i), {kPhotoW, kPhotoH}, i);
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
        for (int i = 0; i < kPhotos; ++i) {
            auto l = std::make_unique<CLayerRecord>();
            const int col = i % 4, row = i / 4;
            l->oposrect = l->posrect = {60 + col * 480, 80 + row * 760, 60 + col * 480 + 440, 80 + row * 760 + 640};
            l->layerclass = i % 3 == 2 ? LAYER_PHOTO : LAYER_MASKPHOTO;
            l->maskfile = i % 2 ? round : rect;
            l->purlid = "f1";
            l->purlpathname = frames;
            l->anglenum = i % 4 == 1 ? 12 : 0;
            l->bkfile = l->photofile = photos[i];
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
    static Page p;
    return p;
}

// The photo decodes a loaded page needs: path and drawn size of each layer.
QList<QPair<QString, QSize>> photoRequests()
{
    static const QList<QPair<QString, QSize>> requests = [] {
        CPageComposer c;
        c.load(&page().page, kCanvas, 1);
        QList<QPair<QString, QSize>> out;
        for (int i = 0; i < c.layerViewCount(); ++i)
            out.append({c.layerView(i)->photoPath(), c.layerView(i)->drawnSize()});
        return out;
    }();
    return requests;
}

QImage readScaled(const QPair<QString, QSize> &r)
{
    QImageReader reader(r.first);
    reader.setScaledSize(r.second);
    return reader.read();
}

std::map<std::string, double> g_seconds;

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <typename F> void timed(benchmark::State &state, const char *name, F body)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        total += seconds(t0);
    }
    g_seconds[name] = total / double(state.iterations());
}

void BM_ComposeCold(benchmark::State &state)
{
    page();
    timed(state, "cold", [] {
        CPageComposer c;
        c.load(&page().page, kCanvas, 1);
        c.compose();
        benchmark::DoNotOptimize(c.canvas().constBits());
    });
}

void BM_DecodeOnlyParallel(benchmark::State &state)
{
    const auto requests = photoRequests();
    timed(state, "decode_parallel", [&] {
        const QList<QImage> images = QtConcurrent::blockingMapped(requests, readScaled);
        benchmark::DoNotOptimize(images.size());
    });
}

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
    const auto r = photoRequests().first();
    timed(state, "one_full", [&] {
        QImageReader reader(r.first);
        benchmark::DoNotOptimize(reader.read().constBits());
    });
}

void BM_ComposeWarm(benchmark::State &state)
{
    CPageComposer c;
    c.load(&page().page, kCanvas, 1);
    c.compose();
    timed(state, "warm", [&] {
        c.compose();
        benchmark::DoNotOptimize(c.canvas().constBits());
    });
}

void BM_MoveOneLayer(benchmark::State &state)
{
    CPageComposer c;
    c.load(&page().page, kCanvas, 1);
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

BENCHMARK(BM_ComposeCold)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DecodeOnlyParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DecodeOnlySequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DecodeOnePhotoScaled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOnePhotoFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MoveOneLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the text item
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    page();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto ms = [](const char *k) { return g_seconds.count(k) ? g_seconds[k] * 1000.0 : 0.0; };
    std::printf("\n%d photo layers from %dx%d JPEGs on a %dx%d canvas, %d threads\n", kPhotos, kPhotoW, kPhotoH,
                kCanvas.width(), kCanvas.height(), QThreadPool::globalInstance()->maxThreadCount());
    if (ms("cold") > 0 && ms("decode_parallel") > 0)
        std::printf("  cold composition %.1f ms; only decoding the photos at the shown size: %.1f ms in parallel, "
                    "%.1f ms one after another; ratio %.2f (aim <= 1.3)\n",
                    ms("cold"), ms("decode_parallel"), ms("decode_sequential"), ms("cold") / ms("decode_parallel"));
    if (ms("one_full") > 0 && ms("one_scaled") > 0)
        std::printf("  one photo: scaled decode %.1f ms, full-size decode %.1f ms; full / scaled %.1f\n",
                    ms("one_scaled"), ms("one_full"), ms("one_full") / ms("one_scaled"));
    if (ms("warm") > 0)
        std::printf("  warm page %.2f ms (aim < 50); one layer moved %.2f ms (aim < 16)\n", ms("warm"), ms("move"));
    return 0;
}
