// The check before ordering of a 100-page album with 400 camera photos (4 frames and 2 texts a
// page, one photo in ten too small), against reading the same records from the product's edit
// file. The photo files are in the system's file cache (written by the set-up, read by the first
// run): what a customer meets when they click "下单" after designing.
//
// "自动填充" of a 20-page album with 80 empty frames from 120 six-megapixel photos in the photo
// panel (their thumbnails there already, the files in the file cache), against copying the 80
// photos that it backs up into the order, the floor of what it must do.
#include "benchfiles.h"
#include "editsession.h"
#include "pagelist.h"
#include "pagerecord.h"
#include "preflight.h"
#include "producteditfile.h"
#include "profile.h"
#include "templatesource.h"
#include "testphotos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPages = 100;
constexpr int kFramesPerPage = 4;

struct Album
{
    QTemporaryDir dir;
    PageList pages;
    QString editFile;
};

Album &album()
{
    static Album a = [] {
        Album a;
        const QString tp = a.dir.filePath(QStringLiteral("page.jpg"));
        QImage page(1000, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        page.save(tp);
        for (int n = 1; n <= kPages; ++n) {
            auto p = std::make_unique<CPageRecord>();
            p->tpfile = tp;
            for (int f = 0; f < kFramesPerPage; ++f) {
                const int i = (n - 1) * kFramesPerPage + f;
                const bool small = i % 10 == 0;
                const QString photo =
                    writePhoto(a.dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))),
                               small ? 500 : 2400, small ? 340 : 1600, quint32(i + 1), 90, 12);
                auto l = std::make_unique<CLayerRecord>();
                l->layerclass = LAYER_MASKPHOTO;
                l->reservation = 1;
                const int x = 20 + (f % 2) * 490, y = 20 + (f / 2) * 390;
                l->posrect = l->oposrect = PixRect{x, y, x + 470, y + 360};
                l->photofile = l->bkfile = photo;
                p->appendLayer(std::move(l));
            }
            for (int t = 0; t < 2; ++t) {
                auto text = std::make_unique<CTextRecord>();
                text->textstr = QStringLiteral("第%1页的文字\r\n第二行").arg(n);
                text->fontsize = 30;
                text->offsetpt = QPoint(100 + 400 * t, 690);
                p->appendText(std::move(text));
            }
            a.pages.append(std::move(p));
        }
        a.editFile = a.dir.filePath(QStringLiteral("product.ini"));
        ProductEditFile::saveAll(a.editFile, a.pages);
        return a;
    }();
    return a;
}

void BM_PreflightCheck(benchmark::State &state)
{
    Album &a = album();
    int faults = 0;
    for (auto _ : state) {
        const QList<PreflightFault> f = Preflight::checkPages(a.pages, QSizeF(10, 8));
        faults = int(f.size());
        benchmark::DoNotOptimize(faults);
    }
    state.counters["faults"] = faults;
    state.counters["photos"] = kPages * kFramesPerPage;
}
BENCHMARK(BM_PreflightCheck)->Unit(benchmark::kMillisecond);

// Reference: the same pages' records read back from their edit file (its parsed text kept by the
// profile cache after the first run, as the editor's own reads find it).
void BM_ReadRecords(benchmark::State &state)
{
    Album &a = album();
    for (auto _ : state) {
        PageList pages;
        ProductEditFile::restorePages(a.editFile, kPages, pages);
        benchmark::DoNotOptimize(pages.pageCount());
    }
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------ autofill

constexpr int kFillPages = 20;
constexpr int kFillFrames = 4;
constexpr int kPanelPhotos = 120;

// The template's folder as an unpacked package leaves it: 20 pages of four frames, two landscape
// and two portrait.
class FillTemplate : public benchfiles::FolderTemplate
{
protected:
    bool writeFolder(const QString &folder) override
    {
        QByteArray ini = "[main]\r\npagecount=" + QByteArray::number(kFillPages) + "\r\npagestyle=1\r\nptstyle=0\r\n";
        QImage page(3000, 2400, QImage::Format_RGB32);
        page.fill(Qt::white);
        page.save(folder + QStringLiteral("01.jpg"));
        for (int n = 1; n <= kFillPages; ++n) {
            const QByteArray sec = (n < 10 ? "0" : "") + QByteArray::number(n) + "f";
            ini += "[" + sec + "]\r\nframecount=" + QByteArray::number(kFillFrames) + "\r\ntextcount=0\r\n";
            for (int k = 0; k < kFillFrames; ++k) {
                const int x = 150 + (k % 2) * 1400, y = 150 + (k / 2) * 1100;
                const QByteArray w = k % 2 ? "700" : "1300";
                ini += "[" + sec + "_" + QByteArray::number(k + 1) + "]\r\nx=" + QByteArray::number(x) +
                       "\r\ny=" + QByteArray::number(y) + "\r\nwidth=" + w + "\r\nheight=1000\r\nlayclass=1\r\n";
            }
            if (n > 1)
                QFile::copy(folder + QStringLiteral("01.jpg"),
                            folder + (n < 10 ? QStringLiteral("0%1.jpg") : QStringLiteral("%1.jpg")).arg(n));
        }
        QFile f(folder + "frameini.ini");
        return f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size();
    }
};

struct FillAlbum
{
    FillAlbum()
    {
        data = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(data + QStringLiteral("templet"));
        for (int i = 0; i < kPanelPhotos; ++i) {
            const bool tall = i % 3 == 1;
            photos << writePhoto(dir.filePath(QStringLiteral("camera/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))),
                                 tall ? 2000 : 3000, tall ? 3000 : 2000, quint32(i + 1), 90, 12);
        }
        session.setDataPath(data);
        session.setTemplateSource(&source);
        ok = session.openProduct({QStringLiteral("P01"), QStringLiteral("20190107000123"), 10, 8, QStringLiteral("T9"),
                                  QStringLiteral("相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                  QString()}) == EditSession::OpenResult::Opened &&
             session.pageCount() == kFillPages;
    }
    QTemporaryDir dir;
    QString data;
    QStringList photos;
    FillTemplate source;
    EditSession session;
    bool ok = false;
};

// Made at first use, ended in main while the application still runs: the session's objects
// must not outlive it.
std::unique_ptr<FillAlbum> s_fillAlbum;

FillAlbum &fillAlbum()
{
    if (!s_fillAlbum)
        s_fillAlbum = std::make_unique<FillAlbum>();
    return *s_fillAlbum;
}

void BM_Autofill(benchmark::State &state)
{
    FillAlbum &a = fillAlbum();
    if (!a.ok) {
        state.SkipWithError("the album did not open");
        return;
    }
    int filled = 0;
    quint64 writes = 0;
    for (auto _ : state) {
        const quint64 before = Profile::persistCount();
        filled = a.session.autofill(a.photos);
        writes = Profile::persistCount() - before;
        state.PauseTiming();
        a.session.undo(); // the frames empty again for the next run
        state.ResumeTiming();
    }
    state.counters["frames"] = filled;
    state.counters["photos"] = kPanelPhotos;
    state.counters["file_writes"] = double(writes); // every file written, the upload list once
}
BENCHMARK(BM_Autofill)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: the 80 photos copied, as the backups are.
void BM_CopyEightyPhotos(benchmark::State &state)
{
    FillAlbum &a = fillAlbum();
    const QString to = a.dir.filePath(QStringLiteral("copies/"));
    QDir().mkpath(to);
    int run = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFillPages * kFillFrames; ++i)
            QFile::copy(a.photos[i], to + QStringLiteral("%1_%2.jpg").arg(run).arg(i));
        ++run;
    }
}
BENCHMARK(BM_CopyEightyPhotos)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_fillAlbum.reset();
    return 0;
}
