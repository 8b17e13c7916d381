// Thumbnails for the photo panel: 500 camera-like JPEGs of 6 to 12 megapixels (2 to 4 bits per
// pixel, landscape and portrait, half of them 4:3 with an embedded 160 x 120 Exif thumbnail as a
// camera writes it) turned into 60 x 60 thumbnails through ThumbLoader until the last one has
// arrived, on 2, 4, 8 and all threads. Measured against a bare QImageReader scaled decode of the
// same files to the same sizes on the same number of threads, and against the same on all cores,
// in the same run, rounds alternating; and against vipsthumbnail when it is installed. The peak
// memory of a pass is the process's VmHWM, reset before the pass.
#include "thumbnailer.h"

#include "testphotos.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void entry(QByteArray &b, quint16 tag, quint16 type, quint32 value)
{
    put16(b, tag);
    put16(b, type);
    put32(b, 1);
    put32(b, value);
}

// An Exif APP1 segment with orientation 1 and the JPEG `thumb` in IFD1, as a camera writes it.
QByteArray exifSegment(const QByteArray &thumb)
{
    QByteArray tiff("II", 2);
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 1);
    entry(tiff, 0x0112, 3, 1);
    const quint32 ifd1 = 8 + 2 + 12 + 4;
    put32(tiff, ifd1);
    put16(tiff, 3);
    entry(tiff, 0x0103, 3, 6);
    entry(tiff, 0x0201, 4, ifd1 + 2 + 3 * 12 + 4);
    entry(tiff, 0x0202, 4, quint32(thumb.size()));
    put32(tiff, 0);
    tiff.append(thumb);
    QByteArray seg("\xFF\xE1", 2);
    char len[2];
    qToBigEndian<quint16>(quint16(2 + 6 + tiff.size()), len);
    seg.append(len, 2);
    seg.append("Exif\0\0", 6);
    return seg + tiff;
}

QByteArray encode(const QImage &img, int quality)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", quality);
    return out;
}

// File i of the set, made once and kept between runs (the whole set takes a minute or two).
QString ensurePhoto(int i)
{
    const QString path = cacheDir() + QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    if (QFileInfo::exists(path))
        return path;
    const Shape &s = kShapes[i % std::size(kShapes)];
    const QImage img = photoLike({s.w, s.h}, 1000 + i, 10 + (i * 7) % 10, 0.8 + (i % 5) * 0.1);
    QByteArray jpeg = encode(img, 90);
    if (s.exifThumb) {
        const QSize t = s.w > s.h ? QSize(160, 120) : QSize(120, 160);
        jpeg = jpeg.left(2) + exifSegment(encode(img.scaled(t, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80)) +
               jpeg.mid(2);
    }
    const QString tmp = path + ".part";
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
        return QString();
    f.close();
    QFile::rename(tmp, path);
    return path;
}

const QStringList &photos()
{
    static const QStringList list = [] {
        QList<int> idx;
        for (int i = 0; i < kFiles; ++i)
            idx << i;
        QThreadPool pool;
        pool.setMaxThreadCount(QThread::idealThreadCount());
        return QtConcurrent::blockingMapped<QStringList>(&pool, idx, ensurePhoto);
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

double bareDecode(int threads)
{
    QList<int> idx;
    for (int i = 0; i < kFiles; ++i)
        idx << i;
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    const auto t0 = std::chrono::steady_clock::now();
    QtConcurrent::blockingMap(&pool, idx, [](int i) {
        QImageReader reader(photos()[i]);
        reader.setScaledSize(targets()[i]);
        benchmark::DoNotOptimize(reader.read().constBits());
    });
    return seconds(t0);
}

struct LoaderPass
{
    double seconds = 0;
    long peakKb = 0, beforeKb = 0;
    int arrived = 0, withPicture = 0;
};

LoaderPass loaderPass(int threads)
{
    ThumbLoader::pool()->setMaxThreadCount(threads);
    ThumbLoader loader;
    LoaderPass pass;
    QList<QImage> kept(kFiles); // the list keeps every thumbnail, so does the pass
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

// vipsthumbnail on the same files, one process per thread over its share of them.
double vipsPass(const QString &vips, int threads)
{
    const QString out = cacheDir() + "vips-out/";
    QDir().mkpath(out);
    std::vector<std::unique_ptr<QProcess>> procs;
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < threads; ++k) {
        QStringList args{"--size", "60x60", "-o", out + "%s.jpg"};
        for (int i = k; i < kFiles; i += threads)
            args << photos()[i];
        auto p = std::make_unique<QProcess>();
        p->start(vips, args);
        procs.push_back(std::move(p));
    }
    for (auto &p : procs)
        p->waitForFinished(-1);
    return seconds(t0);
}

std::map<int, std::vector<double>> g_loader, g_bare, g_bareAll;
std::map<int, LoaderPass> g_lastPass;
std::map<int, long> g_peak;

int threadsOf(const benchmark::State &state)
{
    return state.range(0) > 0 ? int(state.range(0)) : QThread::idealThreadCount();
}

// Rounds alternate the bare decode on the same threads, the bare decode on all cores and the
// loader, so all three see the same load of the machine; the medians leave out rounds that did
// not.
void BM_ThumbLoader(benchmark::State &state)
{
    photos();
    targets();
    const int n = threadsOf(state);
    for (auto _ : state) {
        g_bare[n].push_back(bareDecode(n));
        g_bareAll[n].push_back(bareDecode(QThread::idealThreadCount()));
        const LoaderPass pass = loaderPass(n);
        g_loader[n].push_back(pass.seconds);
        g_peak[n] = std::max(g_peak[n], pass.peakKb);
        g_lastPass[n] = pass;
    }
    state.counters["loader_ms"] = median(g_loader[n]) * 1000;
    state.counters["bare_ms"] = median(g_bare[n]) * 1000;
    state.counters["ratio"] = median(g_loader[n]) / median(g_bare[n]);
}
BENCHMARK(BM_ThumbLoader)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const auto t0 = std::chrono::steady_clock::now();
    const QStringList &files = photos();
    if (files.contains(QString())) {
        std::fprintf(stderr, "could not write the photos into %s\n", qPrintable(cacheDir()));
        return 1;
    }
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
                "160x120 Exif thumbnail; ready in %.1f s\n",
                kFiles, pixels / kFiles / 1e6, bytes * 8.0 / pixels, bytes / 1e6, withThumb, seconds(t0));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int all = QThread::idealThreadCount();
    std::printf("\n  medians of alternating rounds; thumbnails of %dx%d cells, all %d files until the last arrived\n"
                "  threads | ThumbLoader ms | bare QImageReader ms (same threads) | ratio | bare on all %d cores ms "
                "| ratio | peak VmHWM MB (RSS before)\n",
                kCell.width(), kCell.height(), kFiles, all);
    for (const int n : {2, 4, 8, all}) {
        const double l = median(g_loader[n]) * 1000, b = median(g_bare[n]) * 1000, ba = median(g_bareAll[n]) * 1000;
        const LoaderPass &p = g_lastPass[n];
        std::printf("  %7d | %14.0f | %35.0f | %5.2f | %23.0f | %5.2f | %6.0f (%.0f)  [%d arrived, %d with picture]\n",
                    n, l, b, b > 0 ? l / b : 0, ba, ba > 0 ? l / ba : 0, g_peak[n] / 1024.0, p.beforeKb / 1024.0,
                    p.arrived, p.withPicture);
    }
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");
    if (vips.isEmpty()) {
        std::printf("\n  vipsthumbnail is not installed: no comparison with it in this run\n");
    } else {
        std::vector<double> v;
        for (int r = 0; r < 3; ++r)
            v.push_back(vipsPass(vips, all));
        const double l = median(g_loader[all]) * 1000;
        std::printf("\n  vipsthumbnail, %d processes: %.0f ms; ThumbLoader on all cores / vipsthumbnail = %.2f\n", all,
                    median(v) * 1000, l / (median(v) * 1000));
    }
    return 0;
}
