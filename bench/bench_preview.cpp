// Page previews: the 300-dpi JPEG of quality 100 of a composed page (photo-like content, 1000 x 800
// and 1600 x 1200) through PreviewWriter::writeNow against QImageWriter writing the same image to
// a file alone, in alternating rounds of the same run; and a 20-page set queued with write() and
// waited for against 20 writeNow() calls one after another.
#include "previewwriter.h"

#include "testphotos.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kGrain = 1; // the grain that gives 2 to 4 bits per pixel at quality 100
const QSize kSizes[] = {{1000, 800}, {1600, 1200}};
constexpr int kPages = 20;

const QImage &pageImage(int sizeIndex, int seed)
{
    static std::map<std::pair<int, int>, QImage> images;
    auto &img = images[{sizeIndex, seed}];
    if (img.isNull())
        img = photoLike(kSizes[sizeIndex], seed, kGrain, 2.0);
    return img;
}

// The 20-page set: the two sizes alternating, each page its own content.
const std::vector<QImage> &pageSet()
{
    static const std::vector<QImage> pages = [] {
        std::vector<QImage> v;
        for (int i = 0; i < kPages; ++i)
            v.push_back(photoLike(kSizes[i % 2], 100 + i, kGrain, 2.0));
        return v;
    }();
    return pages;
}

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString orderFolder()
{
    return tempDir().path() + "/order/";
}

bool plainWrite(const QString &path, const QImage &image)
{
    QImageWriter writer(path, "jpg");
    writer.setQuality(100);
    return writer.write(image);
}

// The same through QSaveFile, which syncs the file to disk before renaming it over the old one.
bool saveFileWrite(const QString &path, const QImage &image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpg");
    writer.setQuality(100);
    return writer.write(image) && file.commit();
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

struct Result
{
    double a = 0, b = 0, c = 0;
};
std::map<std::string, Result> g_results;

// One preview through writeNow, then the same image through QImageWriter alone, in every round;
// and, to show where the difference goes, QImageWriter through QSaveFile.
void BM_PreviewAgainstImageWriter(benchmark::State &state)
{
    const int sizeIndex = int(state.range(0));
    const QImage &img = pageImage(sizeIndex, 1);
    const QString preview = PreviewWriter::path(orderFolder(), 1, 1);
    const QString plain = tempDir().path() + "/plain.jpg";
    const QString saved = tempDir().path() + "/saved.jpg";
    std::vector<double> ours, theirs, synced;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!PreviewWriter::writeNow(preview, img))
            state.SkipWithError("preview not written");
        ours.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        if (!plainWrite(plain, img))
            state.SkipWithError("plain JPEG not written");
        theirs.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        if (!saveFileWrite(saved, img))
            state.SkipWithError("JPEG not written through QSaveFile");
        synced.push_back(seconds(t0));
    }
    const double bpp = QFileInfo(preview).size() * 8.0 / (double(img.width()) * img.height());
    state.counters["preview_ms"] = median(ours) * 1000;
    state.counters["imagewriter_ms"] = median(theirs) * 1000;
    state.counters["ratio"] = median(theirs) > 0 ? median(ours) / median(theirs) : 0;
    state.counters["savefile_ms"] = median(synced) * 1000;
    state.counters["bits_per_pixel"] = bpp;
    g_results["single/" + std::to_string(sizeIndex)] = {median(ours), median(theirs), median(synced)};
}

// 20 pages queued and waited for, then the same 20 written one after another on this thread.
void BM_QueuedSetAgainstSequential(benchmark::State &state)
{
    const auto &pages = pageSet();
    PreviewWriter writer;
    std::vector<double> queued, sequential, enqueue;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPages; ++i)
            writer.write(PreviewWriter::path(orderFolder(), 2, i + 1), pages[i]);
        enqueue.push_back(seconds(t0));
        if (!writer.waitForAll())
            state.SkipWithError("queued previews not written");
        queued.push_back(seconds(t0));
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPages; ++i)
            if (!PreviewWriter::writeNow(PreviewWriter::path(orderFolder(), 3, i + 1), pages[i]))
                state.SkipWithError("preview not written");
        sequential.push_back(seconds(t0));
    }
    state.counters["queued_ms"] = median(queued) * 1000;
    state.counters["sequential_ms"] = median(sequential) * 1000;
    state.counters["ratio"] = median(sequential) > 0 ? median(queued) / median(sequential) : 0;
    state.counters["caller_us"] = median(enqueue) * 1e6; // what the 20 write() calls cost the caller
    g_results["set"] = {median(queued), median(sequential)};
    g_results["enqueue"] = {median(enqueue), 0};
}

} // namespace

BENCHMARK(BM_PreviewAgainstImageWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_QueuedSetAgainstSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!tempDir().isValid() || !QDir().mkpath(orderFolder()))
        return 1;
    for (int i = 0; i < 2; ++i)
        pageImage(i, 1);
    pageSet();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n  medians of rounds that alternate the two\n");
    for (int i = 0; i < 2; ++i) {
        const auto it = g_results.find("single/" + std::to_string(i));
        if (it == g_results.end())
            continue;
        const Result &r = it->second;
        std::printf("  %4d x %-4d preview %6.1f ms | QImageWriter alone %6.1f ms | ratio %.2f | QImageWriter through "
                    "QSaveFile %6.1f ms (the sync to disk), ratio to it %.2f (the 300-dpi copy)\n",
                    kSizes[i].width(), kSizes[i].height(), r.a * 1000, r.b * 1000, r.b > 0 ? r.a / r.b : 0, r.c * 1000,
                    r.c > 0 ? r.a / r.c : 0);
    }
    if (g_results.count("set")) {
        const Result r = g_results["set"];
        std::printf("  %d pages: write() + waitForAll %6.1f ms | %d writeNow in a row %6.1f ms | ratio %.2f (2 encoder "
                    "threads)\n",
                    kPages, r.a * 1000, kPages, r.b * 1000, r.b > 0 ? r.a / r.b : 0);
        std::printf("  the %d write() calls take %.0f us of the caller's time\n", kPages, g_results["enqueue"].a * 1e6);
    }
    return 0;
}
