// What the journal of the live edits costs a drag step. A page of 4 framed camera photos and 6
// texts at a 1000 x 800 page; one pointer-move step of a dragged photo layer with the repaint of
// the area it changed:
//  - Arg(0): the step alone, as without a journal;
//  - Arg(1): the step with a journal write of the shown page in it, every step (the worst case:
//    the session's timer writes at most once in its interval, 2 s, and only after a change).
// Counters: step_ms (the step without the journal's part); for Arg(1) journal_ms (what the
// window thread spends on the journal: copying the shown page's records and handing them to the
// journal's worker), step_with_journal_ms, its ratio to the step alone, and disk_write_ms (the
// worker's write of the file, which waits for the disk, off the window thread).
#include "benchfiles.h"
#include "editjournal.h"
#include "editsession.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "templatesource.h"
#include "testphotos.h"
#include "textrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kPages = 4;
constexpr int kFrames = 4;
constexpr int kTexts = 6;
const QSize kPage(1000, 800);

QString cacheDir()
{
    static const QString dir = benchfiles::cacheDir(QStringLiteral("journal-v1"));
    return dir;
}

QString cached(const QString &name, int width, int height, quint32 seed)
{
    const QString path = cacheDir() + name;
    if (!QFileInfo::exists(path))
        writePhoto(path, width, height, seed, 90);
    return path;
}

// The template's folder as an unpacked package would leave it.
class PageTemplate : public benchfiles::FolderTemplate
{
protected:
    bool writeFolder(const QString &folder) override
    {
        QByteArray ini = "[main]\r\npagecount=" + QByteArray::number(kPages) + "\r\npagestyle=1\r\nptstyle=0\r\n";
        const QString background = cached(QStringLiteral("page.jpg"), 3000, 2400, 5);
        for (int n = 1; n <= kPages; ++n) {
            const QByteArray sec = "0" + QByteArray::number(n) + "f";
            ini += "[" + sec + "]\r\nframecount=" + QByteArray::number(kFrames) + "\r\ntextcount=0\r\n";
            for (int k = 0; k < kFrames; ++k) {
                const int x = 150 + (k % 2) * 1400, y = 150 + (k / 2) * 1100;
                ini += "[" + sec + "_" + QByteArray::number(k + 1) + "]\r\nx=" + QByteArray::number(x) +
                       "\r\ny=" + QByteArray::number(y) +
                       "\r\nwidth=1300\r\nheight=1000\r\nlayclass=1\r\nresmodif=1\r\n";
            }
            QFile::copy(background, folder + QStringLiteral("0%1.jpg").arg(n));
        }
        QFile f(folder + "frameini.ini");
        return f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size();
    }
};

struct Page
{
    Page()
    {
        data = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(data + QStringLiteral("templet"));
        session.setDataPath(data);
        session.setTemplateSource(&source);
        ok = session.openProduct({QStringLiteral("P01"), QStringLiteral("20190107000123"), 10, 8, QStringLiteral("T9"),
                                  QStringLiteral("相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                  QString()}) == EditSession::OpenResult::Opened &&
             session.pageCount() == kPages;
        if (!ok)
            return;
        CPageRecord &page = *session.pages().page(1);
        int i = 0;
        for (const auto &l : page.layers) {
            l->photofile = l->bkfile =
                cached(QStringLiteral("photo%1.jpg").arg(i % 2), 6000, 4000, quint32(11 + i % 2));
            ++i;
        }
        for (int t = 0; t < kTexts; ++t) {
            auto text = std::make_unique<CTextRecord>();
            text->textstr = QStringLiteral("第%1行:海边的一天").arg(t + 1);
            text->offsetpt = QPoint(200 + 300 * t, 1200);
            page.texts.push_back(std::move(text));
        }
        editor().setPageSize(kPage);
        session.setPosition({1, PageNavigation::LeftOnly});
        editor().loadPage(1);
        session.setEditing(true);
    }
    PageEditor &editor() { return *session.pageEditor(EditSession::kLeftEditor); }

    QTemporaryDir dir;
    QString data;
    PageTemplate source;
    // The timer never fires here (no event loop): the benchmark writes the journal itself.
    EditSession session{nullptr, 3600 * 1000};
    bool ok = false;
};

// Made and destroyed in main, while the application lives.
Page *g_page = nullptr;

Page &page()
{
    return *g_page;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_DragStepJournal(benchmark::State &state)
{
    Page &p = page();
    if (!p.ok) {
        state.SkipWithError("page not built");
        return;
    }
    const bool withJournal = state.range(0) != 0;
    PageEditor &editor = p.editor();
    QImage window(kPage, QImage::Format_RGB32);
    QRect dirty;
    const auto connection = QObject::connect(&editor, &PageEditor::changed,
                                             [&](const QRect &r) { dirty |= r.isNull() ? window.rect() : r; });
    const QPoint start = editor.layerView(0)->box().center();
    editor.leftPress(start);
    int step = 0;
    double total = 0, journal = 0, disk = 0;
    for (auto _ : state) {
        const QPoint q = start + QPoint((step % 40) - 20, (step % 30) - 15);
        ++step;
        dirty = QRect();
        const auto t0 = std::chrono::steady_clock::now();
        editor.pointerMove(q);
        {
            QPainter painter(&window);
            painter.setClipRect(dirty);
            painter.drawImage(0, 0, editor.image());
        }
        if (withJournal) {
            const auto j0 = std::chrono::steady_clock::now();
            p.session.journal()->markChanged();
            p.session.journal()->writeNow();
            journal += seconds(j0, std::chrono::steady_clock::now());
        }
        total += seconds(t0, std::chrono::steady_clock::now());
        if (withJournal) {
            // The worker's write, off the window thread: timed apart, outside the step.
            const auto w0 = std::chrono::steady_clock::now();
            p.session.journal()->waitForWrites();
            disk += seconds(w0, std::chrono::steady_clock::now());
        }
    }
    editor.leftRelease(start);
    QObject::disconnect(connection);
    state.counters["step_ms"] = 1000 * (total - journal) / step;
    if (withJournal) {
        state.counters["journal_ms"] = 1000 * journal / step;
        state.counters["step_with_journal_ms"] = 1000 * total / step;
        state.counters["disk_write_ms"] = 1000 * disk / step;
        state.counters["with_vs_without"] = total / (total - journal);
    }
}
BENCHMARK(BM_DragStepJournal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto p = std::make_unique<Page>();
    g_page = p.get();
    benchmark::RunSpecifiedBenchmarks();
    p.reset();
    benchmark::Shutdown();
    return 0;
}
