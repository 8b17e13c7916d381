// Importing photos into the photo-print window: 300 camera-size JPEGs (6 to 12 megapixels, 2 to
// 4 bits per pixel, landscape and portrait, the 4:3 ones with an embedded 160 x 120 Exif
// thumbnail as a camera writes it) are listed in the window (print photos, their upload records,
// the first one shown in the view) and the strip makes their 120 x 100 thumbnails, until the last
// one shows. Measured against the photo panel's thumbnail pass of the same files (CThumbList,
// 60 x 60) on the same number of threads, rounds alternating, on 2, 4, 8 and all threads.
//
// The photos are made once and kept in the system's temporary folder between runs.
#include "benchfiles.h"
#include "cprintdeskmain.h"
#include "photorecord.h"
#include "printphotodesk.h"
#include "printthumbstrip.h"
#include "processinfo.h"
#include "testphotos.h"
#include "thumblist.h"
#include "thumbnailer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kFiles = 300;

struct Shape
{
    int w, h;
    bool exifThumb;
};
const Shape kShapes[] = {{2816, 2112, true}, {3000, 2000, false}, {3264, 2448, true}, {3456, 2304, false},
                         {2736, 3648, true}, {2592, 3888, false}, {4000, 3000, true}, {4272, 2848, false}};

QString cacheDir()
{
    static const QString dir = benchfiles::cacheDir(QStringLiteral("prints-v1"));
    return dir;
}

QString photoPath(int i)
{
    return cacheDir() + QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
}

bool makePhoto(int i)
{
    const QString path = photoPath(i);
    if (QFileInfo::exists(path))
        return true;
    const Shape &s = kShapes[i % std::size(kShapes)];
    const QImage img = photoLike({s.w, s.h}, 2000 + i, 10 + (i * 7) % 10, 0.8 + (i % 5) * 0.1);
    QByteArray jpeg = encodeJpeg(img, 90);
    if (s.exifThumb) {
        const QSize t = s.w > s.h ? QSize(160, 120) : QSize(120, 160);
        jpeg = withExifThumbnail(jpeg, encodeJpeg(img.scaled(t, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80));
    }
    QFile f(path + ".part");
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
        return false;
    f.close();
    return QFile::rename(path + ".part", path);
}

const QStringList &photos()
{
    static const QStringList list = [] {
        QList<int> todo;
        for (int i = 0; i < kFiles; ++i)
            todo << i;
        QtConcurrent::blockingMap(todo, [](int i) { makePhoto(i); });
        QStringList l;
        for (int i = 0; i < kFiles; ++i)
            l << photoPath(i);
        return l;
    }();
    return list;
}

// The editor's upload dialog as far as PrintDesk sees it.
class UploadDialog : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE bool handleMessage(uint, qintptr, qintptr) { return true; }
};

// Runs the event loop until `done`.
template <class F> void spin(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

struct PrintWindow
{
    PrintWindow()
    {
        host.resize(1280, 688);
        window.init(&host, QRect(0, 0, 1280, 688));
        window.SetUpLoadDlgWnd([this](unsigned m, std::intptr_t w, std::intptr_t l) { upload.handleMessage(m, w, l); },
                               &records);
        window.StartInitParam(QStringLiteral("2019-1-7"), QStringLiteral("20190107000123"), QStringLiteral("PR01"), 1);
        desk = window.findChild<PrintPhotoDesk *>();
        strip = window.findChild<CPrintThumbStrip *>();
        desk->setCatalogue({{QStringLiteral("A6"), QStringLiteral("6寸"), 6, 4}});
    }
    // What an import does once the customer has answered its dialogs, then the wait for the
    // last thumbnail.
    double importAll()
    {
        window.ReleaseData();
        records.clear();
        QElapsedTimer t;
        t.start();
        desk->import(photos(), PrintSize::ofEntry(desk->catalogue(), 0), 1);
        strip->refresh();
        window.LoadPhoto();
        spin([&] { return !strip->isLoading() && strip->allLoaded(); });
        return t.nsecsElapsed() / 1e9;
    }
    QWidget host;
    CPrintDeskMain window;
    UploadDialog upload;
    PhotoList records;
    PrintPhotoDesk *desk = nullptr;
    CPrintThumbStrip *strip = nullptr;
};

double panelPass(CThumbList &list)
{
    list.clear();
    QElapsedTimer t;
    t.start();
    list.beginAdding();
    for (const QString &p : photos())
        list.addPath(p);
    list.startLoading();
    spin([&] { return !list.isLoading(); });
    return t.nsecsElapsed() / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

PrintWindow *g_window = nullptr;
CThumbList *g_panel = nullptr;

void BM_PrintImport(benchmark::State &state)
{
    const int threads = state.range(0) > 0 ? int(state.range(0)) : QThread::idealThreadCount();
    ThumbLoader::pool()->setMaxThreadCount(threads);
    std::vector<double> print, panel;
    for (auto _ : state) {
        panel.push_back(panelPass(*g_panel));
        print.push_back(g_window->importAll());
    }
    state.counters["threads"] = threads;
    state.counters["print_ms"] = median(print) * 1000;
    state.counters["panel_ms"] = median(panel) * 1000;
    state.counters["ratio"] = median(print) / median(panel);
    state.counters["records"] = double(g_window->records.size());
}
BENCHMARK(BM_PrintImport)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (processinfo::runsAsAdministrator())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    photos();
    PrintWindow window;
    CThumbList panel;
    panel.resize(300, 140);
    g_window = &window;
    g_panel = &panel;
    // One pass of each first, so both find the files in the system's cache.
    const double panelFirst = panelPass(panel);
    const double printFirst = window.importAll();
    std::fprintf(stderr, "first passes: panel %.0f ms, print %.0f ms\n", panelFirst * 1000, printFirst * 1000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_prints.moc"
