// The check before ordering of a 100-page album with 400 camera photos (4 frames and 2 texts a
// page, one photo in ten too small), against reading the same records from the product's edit
// file. The photo files are in the system's file cache (written by the set-up, read by the first
// run): what a customer meets when they click "下单" after designing.
#include "pagelist.h"
#include "pagerecord.h"
#include "preflight.h"
#include "producteditfile.h"
#include "testphotos.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
