// The editor's page turn and drag on a 20-page album whose every frame holds its own 24-megapixel
// camera-like photo file (80 files, hard links to 4 pictures), at a 1000 x 800 page:
//  - a page turn (save the shown page with its edit file and preview, load the next page: views,
//    photo decodes at the shown size, composition), against composing that page alone from its
//    records (CPageComposer::composePage: the same decodes and drawing, nothing saved) in the same
//    cache state, on 2, 4, 8 and all threads:
//      first visit (cold): before the turn and again before the composition alone, every photo
//      and page picture gets a new modification time (nothing of them in the process-wide photo
//      cache) and no page keeps its background;
//      revisit (warm): every page was shown before; its photos are in the photo cache for both,
//      the turn takes the background its page keeps, the composition alone decodes it again;
//  - one pointer-move step of a dragged photo layer with the repaint of the area it changed,
//    against a full composition of the page (warm).
// The album is generated once into a temporary folder (encoding the photos takes a while).
#include "benchfiles.h"
#include "editsession.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "templatesource.h"
#include "testphotos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPages = 20;
constexpr int kFramesPerPage = 4;
const QSize kPage(1000, 800);
const QSize kTemplatePage(3000, 2400);
// 24 megapixels, landscape and portrait
const QSize kPhotos[] = {{6000, 4000}, {4000, 6000}, {6000, 4000}, {4000, 6000}};

QString cacheDir()
{
    static const QString dir = benchfiles::cacheDir(QStringLiteral("editor-v2"));
    return dir;
}

QString photo(int i)
{
    const QString path = cacheDir() + QStringLiteral("photo%1.jpg").arg(i);
    if (!QFileInfo::exists(path))
        writePhoto(path, kPhotos[i].width(), kPhotos[i].height(), quint32(i + 11), 90);
    return path;
}

// Writes the template's folder as an unpacked package would leave it.
class AlbumTemplate : public benchfiles::FolderTemplate
{
protected:
    bool writeFolder(const QString &folder) override
    {
        QByteArray ini = "[main]\r\npagecount=" + QByteArray::number(kPages) + "\r\npagestyle=1\r\nptstyle=0\r\n";
        QImage mask(600, 600, QImage::Format_RGB32);
        mask.fill(Qt::white);
        {
            QPainter p(&mask);
            p.setBrush(Qt::black);
            p.drawEllipse(0, 0, 600, 600);
        }
        mask.save(folder + "round.bmp");
        const QString background = cacheDir() + QStringLiteral("page.jpg");
        if (!QFileInfo::exists(background))
            writePhoto(background, kTemplatePage.width(), kTemplatePage.height(), 5, 85);
        for (int n = 1; n <= kPages; ++n) {
            const QByteArray sec = (n < 10 ? "0" : "") + QByteArray::number(n) + "f";
            ini += "[" + sec + "]\r\nframecount=" + QByteArray::number(kFramesPerPage) + "\r\ntextcount=0\r\n";
            for (int k = 0; k < kFramesPerPage; ++k) {
                const int x = 150 + (k % 2) * 1400, y = 150 + (k / 2) * 1100;
                ini += "[" + sec + "_" + QByteArray::number(k + 1) + "]\r\nx=" + QByteArray::number(x) +
                       "\r\ny=" + QByteArray::number(y) + "\r\nwidth=1300\r\nheight=1000\r\nlayclass=" +
                       (k % 2 ? "0\r\nmaskfile=round.bmp\r\n" : "1\r\n") + "resmodif=1\r\n";
            }
            QFile::copy(background, folder + (n < 10 ? QStringLiteral("0%1.jpg") : QStringLiteral("%1.jpg")).arg(n));
        }
        QFile f(folder + "frameini.ini");
        return f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size();
    }
};

struct Album
{
    Album()
    {
        data = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(data + QStringLiteral("templet"));
        session.setDataPath(data);
        session.setTemplateSource(&source);
        const EditSession::OpenResult r =
            session.openProduct({QStringLiteral("P01"), QStringLiteral("20190107000123"), 10, 8, QStringLiteral("T9"),
                                 QStringLiteral("相册"), QStringLiteral("1000"), QStringLiteral("album"), QString()});
        ok = r == EditSession::OpenResult::Opened && session.pageCount() == kPages;
        // every frame holds a photo of its own, as a continued order's pages do
        int i = 0;
        QDir().mkpath(data + QStringLiteral("photos"));
        for (const auto &page : session.pages())
            for (const auto &l : page->layers) {
                const QString own = data + QStringLiteral("photos/p%1.jpg").arg(i);
                ok = ok && ::link(QFile::encodeName(photo(i % int(std::size(kPhotos)))).constData(),
                                  QFile::encodeName(own).constData()) == 0;
                l->photofile = l->bkfile = own;
                ++i;
            }
        editor.setPageSize(kPage);
    }

    QTemporaryDir dir;
    QString data;
    AlbumTemplate source;
    EditSession session;
    PageEditor editor{&session, 2001};
    bool ok = false;
};

Album &album()
{
    static Album a;
    return a;
}

void setThreads(benchmark::State &state)
{
    const int n = int(state.range(0)) > 0 ? int(state.range(0)) : QThread::idealThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(n);
    state.counters["threads"] = n;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// A new modification time on every photo and page picture (no decoded copy of them in the process
// matches any more), and no page keeping its background: every page is as on its first visit.
void makeCold(Album &a)
{
    static qint64 stamp = QDateTime::currentSecsSinceEpoch();
    ++stamp;
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    for (int i = 0; i < int(std::size(kPhotos)); ++i)
        utimensat(AT_FDCWD, QFile::encodeName(photo(i)).constData(), times, 0);
    for (const auto &page : a.session.pages()) {
        utimensat(AT_FDCWD, QFile::encodeName(page->tpfile).constData(), times, 0);
        page->cacheImage[0] = QImage();
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A page turn, first visit (range 1 = 0) or revisit (1), against composing the page alone in the
// same cache state; medians of the turns.
void BM_PageTurn(benchmark::State &state)
{
    Album &a = album();
    if (!a.ok) {
        state.SkipWithError("album not built");
        return;
    }
    setThreads(state);
    const bool revisit = state.range(1) == 1;
    for (int n = 1; n <= kPages; ++n) { // every page shown once
        a.editor.loadPage(n);
        a.editor.savePage();
    }
    a.session.waitForPreviews();
    int page = 1;
    std::vector<double> turns, alone;
    a.editor.loadPage(page);
    for (auto _ : state) {
        const int next = page % kPages + 1;
        if (!revisit)
            makeCold(a);
        const auto t0 = std::chrono::steady_clock::now();
        a.editor.savePage();
        a.editor.loadPage(next);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(a.editor.image().constBits());
        state.PauseTiming();
        a.session.waitForPreviews();
        if (!revisit)
            makeCold(a);
        CPageRecord *rec = a.session.pages().page(next);
        const auto c0 = std::chrono::steady_clock::now();
        QImage composed = CPageComposer::composePage(*rec, kPage, next);
        const auto c1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(composed.constBits());
        turns.push_back(seconds(t0, t1));
        alone.push_back(seconds(c0, c1));
        page = next;
        state.ResumeTiming();
    }
    a.session.waitForPreviews();
    state.SetLabel(revisit ? "revisit (warm: photos in the photo cache; the turn keeps the page picture, the "
                             "composition alone decodes it)"
                           : "first visit (cold: nothing cached)");
    state.counters["turn_ms"] = 1000 * median(turns);
    state.counters["baseline_compose_alone_ms"] = 1000 * median(alone);
    state.counters["ratio"] = median(turns) / median(alone);
}
BENCHMARK(BM_PageTurn)
    ->ArgsProduct({{2, 4, 8, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

// One drag step of a photo layer with the repaint of the changed area into a window-sized image,
// against a full composition of the same page.
void BM_DragStep(benchmark::State &state)
{
    Album &a = album();
    if (!a.ok) {
        state.SkipWithError("album not built");
        return;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    a.editor.loadPage(1);
    QImage window(kPage, QImage::Format_RGB32);
    QRect dirty;
    QObject::connect(&a.editor, &PageEditor::changed, [&](const QRect &r) { dirty |= r.isNull() ? window.rect() : r; });
    const QPoint start = a.editor.layerView(0)->box().center();
    a.editor.leftPress(start);
    int step = 0;
    double drag = 0;
    for (auto _ : state) {
        const QPoint q = start + QPoint((step % 40) - 20, (step % 30) - 15);
        ++step;
        dirty = QRect();
        const auto t0 = std::chrono::steady_clock::now();
        a.editor.pointerMove(q);
        {
            QPainter p(&window);
            p.setClipRect(dirty);
            p.drawImage(0, 0, a.editor.image());
        }
        drag += seconds(t0, std::chrono::steady_clock::now());
    }
    a.editor.leftRelease(start);
    const auto c0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        QImage canvas;
        CPageComposer c;
        c.load(a.session.pages().page(1), kPage, 1);
        c.compose();
    }
    const double full = seconds(c0, std::chrono::steady_clock::now()) / 5;
    state.SetLabel("warm: views kept, photos in the photo cache");
    state.counters["threads"] = QThread::idealThreadCount();
    state.counters["step_ms"] = 1000 * drag / double(step);
    state.counters["baseline_full_compose_ms"] = 1000 * full;
    state.counters["ratio"] = drag / double(step) / full;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
