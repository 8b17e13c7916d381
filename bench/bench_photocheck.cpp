// The import check of a photo (the header and its first rows decoded) on 12-megapixel camera JPEGs,
// against reading the header alone and against the photo panel's 60 x 60 thumbnail decode of the
// same file: what opening 500 photos at once adds before they are listed.
#include "photofilecheck.h"

#include "testphotos.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 8;

const QStringList &photos()
{
    static QTemporaryDir dir;
    static QStringList list = [] {
        QStringList l;
        for (int i = 0; i < kFiles; ++i)
            l << writePhoto(dir.filePath(QStringLiteral("p%1.jpg").arg(i)), 4000, 3000, quint32(i + 1), 92, 12);
        return l;
    }();
    return list;
}

void BM_ImportCheck(benchmark::State &state)
{
    const QStringList &files = photos();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(photofilecheck::isPhoto(files[i++ % kFiles]));
}
BENCHMARK(BM_ImportCheck)->Unit(benchmark::kMillisecond);

void BM_HeaderOnly(benchmark::State &state)
{
    const QStringList &files = photos();
    int i = 0;
    for (auto _ : state) {
        QImageReader r(files[i++ % kFiles]);
        benchmark::DoNotOptimize(r.size());
    }
}
BENCHMARK(BM_HeaderOnly)->Unit(benchmark::kMillisecond);

void BM_ThumbnailDecode(benchmark::State &state)
{
    const QStringList &files = photos();
    int i = 0;
    for (auto _ : state) {
        QImageReader r(files[i++ % kFiles]);
        r.setScaledSize(r.size().scaled(60, 60, Qt::KeepAspectRatio));
        benchmark::DoNotOptimize(r.read());
    }
}
BENCHMARK(BM_ThumbnailDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
