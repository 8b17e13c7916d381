// The proof PDF of a 100-page two-page-spread album of 10 x 8 inches with 400 camera photos (8 and
// 12 megapixels, landscape and portrait, four on every page) and a text on every page: the whole
// PDF written by ProofExport::write against composing the same 100 pages at 300 dpi with
// CPageComposer (the composition the previews use), in alternating rounds of the same run.
//
// Cache state: the photos and page pictures are generated once and kept between runs; every file
// is in the operating system's page cache (warm) for both passes alike, and neither pass keeps a
// decoded photo from one round to the next (each page decodes its photos afresh).
#include "benchfiles.h"
#include "pagecomposer.h"
#include "pagerecord.h"
#include "proofexport.h"

#include "testphotos.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPages = 100;
constexpr int kPhotosPerPage = 4;
constexpr int kPhotos = kPages * kPhotosPerPage;
constexpr int kPagePictures = 6;
const QSizeF kInches(10, 8);

struct PhotoSpec
{
    int w, h, grain;
};
// a 12 MP camera and an 8 MP phone, held both ways
const PhotoSpec kSpecs[] = {{4000, 3000, 12}, {3000, 4000, 14}, {3264, 2448, 16}, {2448, 3264, 12}};

// Generated files are kept between runs: encoding 400 photos takes a minute or two.
QString cacheDir()
{
    static const QString dir = benchfiles::cacheDir(QStringLiteral("proofpdf-v1"));
    return dir;
}

QString ensurePhoto(const QString &name, const QSize &size, int seed, int grain)
{
    return benchfiles::ensurePhoto(cacheDir(), name, size, seed, grain);
}

struct Album
{
    ProofSource source;
    QStringList photos;
    qint64 photoBytes = 0;

    Album()
    {
        QList<int> ids;
        for (int i = 0; i < kPhotos + kPagePictures; ++i)
            ids << i;
        // generated in parallel; the names say what they are, so a second run finds them
        const QStringList files = QtConcurrent::blockingMapped<QStringList>(ids, [](int i) {
            if (i >= kPhotos)
                return ensurePhoto(QString("page%1.jpg").arg(i - kPhotos), {3000, 2400}, 1000 + i, 6);
            const PhotoSpec &s = kSpecs[i % std::size(kSpecs)];
            return ensurePhoto(QString("photo%1.jpg").arg(i), {s.w, s.h}, i, s.grain);
        });
        photos = files.mid(0, kPhotos);
        for (const QString &p : photos)
            photoBytes += QFileInfo(p).size();
        source.inches = kInches;
        source.facing = true;
        source.dpi = 300;
        // positions are template pixels of the 3000 x 2400 page pictures, shown over the whole page
        for (int n = 0; n < kPages; ++n) {
            auto page = std::make_shared<CPageRecord>();
            page->tpfile = files[kPhotos + n % kPagePictures];
            for (int k = 0; k < kPhotosPerPage; ++k) {
                auto l = std::make_unique<CLayerRecord>();
                const int col = k % 2, row = k / 2;
                l->layerclass = LAYER_PHOTO;
                l->oposrect = l->posrect = {3000 * col / 2 + 90, 2400 * row / 2 + 90, 3000 * (col + 1) / 2 - 90,
                                            2400 * (row + 1) / 2 - 90};
                l->bkfile = l->photofile = photos[n * kPhotosPerPage + k];
                page->layers.push_back(std::move(l));
            }
            auto t = std::make_unique<CTextRecord>();
            CTextView::initNewRecord(*t);
            t->textstr = QStringLiteral("第%1页 夏天的海边").arg(n + 1);
            t->fontsize = 60;
            t->offsetpt = QPoint(200, 1150);
            page->texts.push_back(std::move(t));
            source.pages.push_back(std::move(page));
        }
    }
};

Album &album()
{
    static Album a;
    return a;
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

double g_pdf = 0, g_compose = 0;
qint64 g_pdfBytes = 0;

// Composing the 100 pages as the previews compose them, then the whole PDF, in every round.
void BM_ProofPdfAgainstComposing(benchmark::State &state)
{
    const ProofSource &s = album().source;
    const QSize size = ProofExport::pagePixels(s);
    const QList<ProofSheet> sheets = ProofExport::sheets(kPages, true);
    QTemporaryDir dir(cacheDir() + "out-XXXXXX");
    const QString pdf = dir.filePath("proof.pdf");
    std::vector<double> composing, writing;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        qint64 pixels = 0;
        for (const ProofSheet &sheet : sheets)
            for (int k = 0; k < 2; ++k) {
                const int n = k ? sheet.second : sheet.first;
                if (n <= 0)
                    continue;
                const SpreadDecoration spread{int(size.width() / s.inches.width() * 0.2),
                                              sheet.second ? k == 0 : sheet.leftPage, QImage()};
                const QImage img = CPageComposer::composePage(*s.pages[size_t(n - 1)], size, n, &spread);
                pixels += qint64(img.width()) * img.height();
            }
        composing.push_back(seconds(t0));
        benchmark::DoNotOptimize(pixels);

        t0 = std::chrono::steady_clock::now();
        if (!ProofExport::write(s, pdf))
            state.SkipWithError("PDF not written");
        writing.push_back(seconds(t0));
        g_pdfBytes = QFileInfo(pdf).size();
    }
    g_pdf = median(writing);
    g_compose = median(composing);
    state.counters["pdf_s"] = g_pdf;
    state.counters["compose_s"] = g_compose;
    state.counters["ratio"] = g_compose > 0 ? g_pdf / g_compose : 0;
}

} // namespace

BENCHMARK(BM_ProofPdfAgainstComposing)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the texts
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    album();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QSize size = ProofExport::pagePixels(album().source);
    std::printf("\n%d pages of %d x %d pixels (10 x 8 inches at 300 dpi) as %d sheets; %d photos, %.0f MB of JPEG\n",
                kPages, size.width(), size.height(), int(ProofExport::sheets(kPages, true).size()), kPhotos,
                album().photoBytes / 1e6);
    std::printf("  medians of rounds that alternate the two; files warm in the page cache, no decoded photo kept\n");
    if (g_compose > 0)
        std::printf("  composing the pages %.2f s | the whole PDF %.2f s (%.0f MB) | ratio %.2f (aim <= 2)\n",
                    g_compose, g_pdf, g_pdfBytes / 1e6, g_pdf / g_compose);
    return 0;
}
