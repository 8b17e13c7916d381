// Loading a 100-page template and saving / restoring a 100-page product (10 layers and 3 texts a
// page), one thread each: the load and the restore against one plain read of the same bytes (cold:
// the parsed-INI cache emptied first; warm: the parse cached), the save against writing the same
// bytes once through QSaveFile (temporary file, flush, rename), as the save persists them. The
// files are in the page cache for both.
#include "editformat.h"
#include "gbk.h"
#include "pagelist.h"
#include "producteditfile.h"
#include "profile.h"
#include "templateloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The template's [main] section and every load and restore below take the page count from here, so
// the files written and the counts asked for agree.
constexpr int kPages = 100;
constexpr int kLayers = 10;
constexpr int kTexts = 3;

// Created at the first call and deleted with its contents when the process ends. The template and
// the product files lie under it, so no benchmark leaves anything behind.
QTemporaryDir &tmp()
{
    static QTemporaryDir dir;
    return dir;
}

QString templateFolder()
{
    return TemplateLoader::templateFolder(tmp().path() + u'/', QStringLiteral("T100"));
}

QString productPath()
{
    return tmp().filePath(QStringLiteral("P01_1.spf"));
}

// Mean seconds of one iteration under the name each benchmark passes to timed(). main reads it
// after the run for ratios that span two benchmarks, which the library's own counters can't
// express.
std::map<std::string, double> g_seconds;
qint64 g_templateBytes = 0;
qint64 g_productBytes = 0;

// Keeps its own clock beside the library's, since main needs the mean afterwards. The library may
// call a benchmark several times while it looks for a suitable iteration count; each call
// overwrites the entry, so the last one counts.
template <typename F> void timed(benchmark::State &state, const char *name, F body)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_seconds[name] = total / double(state.iterations());
}

// Each benchmark calls this first, directly or through writeProduct(), so that it can run alone
// under a filter. The flag makes later calls free, and the template stays the same for the whole
// process.
void writeTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QDir().mkpath(templateFolder());
    QString ini = QStringLiteral("[main]\r\npagecount=%1\r\npagestyle=2\r\nptstyle=0\r\n").arg(kPages);
    for (int p = 1; p <= kPages; ++p) {
        const QString s = editformat::pageSection(p);
        ini += QStringLiteral("[%1]\r\nnoedit=0\r\nframecount=%2\r\ntextcount=%3\r\neleft=10\r\netop=10\r\n"
                              "eright=1190\r\nebottom=890\r\n")
                   .arg(s)
                   .arg(kLayers)
                   .arg(kTexts);
        // Varies position, angle and class by layer number. Layer 3 gets x=60, y=45, anglenum=15
        // (3 % 4 * 5) and layclass=2; layer 4 gets x=80, y=60, anglenum=0 and layclass=0. %2
        // appears twice, in the section name and in the mask's file name.
        for (int j = 1; j <= kLayers; ++j)
            ini += QStringLiteral("[%1_%2]\r\nx=%3\r\ny=%4\r\nwidth=300\r\nheight=200\r\nanglenum=%5\r\n"
                                  "layclass=%6\r\nresmodif=1\r\nmaskfile=mask\\m%2.png\r\n")
                       .arg(s)
                       .arg(j)
                       .arg(j * 20)
                       .arg(j * 15)
                       .arg(j % 4 * 5)
                       .arg(j % 3 == 0 ? 2 : 0);
        // The placeholders are numbered by the order of the arg() calls, not by their place in the
        // text: on page 7, text 2 reads 第7页[r][n]文字2 and has offsetpt=(200,100,).
        for (int k = 1; k <= kTexts; ++k)
            ini += QStringLiteral("[%1_%2t]\r\ntextstr=[space] 第%3页[r][n]文字%2\r\ntextalign=2\r\n"
                                  "textcolor=255\r\nfontsize=24\r\nlinespace=2\r\nfontname=宋体\r\nfontweight=700\r\n"
                                  "offsetpt=(%4,%5,)\r\nangle=0\r\nspecific=1\r\nlinewidth=1.5\r\n"
                                  "framecolor=16777215\r\n")
                       .arg(s)
                       .arg(k)
                       .arg(p)
                       .arg(k * 100)
                       .arg(k * 50);
    }
    QFile f(TemplateLoader::frameIniPath(templateFolder()));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Encoded before it is counted, so the byte count in the summary is that of the file and not
    // the number of characters.
    const QByteArray bytes = gbk::encode(ini);
    f.write(bytes);
    g_templateBytes = bytes.size();
}

PageList loadTemplate()
{
    PageList pages;
    TemplateLoader::loadPages(templateFolder(), TemplateLoader::frameIniPath(templateFolder()), kPages, pages);
    return pages;
}

// The loaded template, edited: every layer holds a photo and every record a value of this round.
PageList editedProduct(int round)
{
    PageList pages = loadTemplate();
    for (const auto &p : pages) {
        p->browser = 1;
        for (const auto &l : p->layers) {
            // The number joins round and layer: in round 2 the layer with layid 3 gets
            // IMG_2003.jpg. Two rounds thus differ in every layer, which gives the repeated saves
            // real changes to write.
            l->photofile = QStringLiteral("/home/user/照片/IMG_%1.jpg").arg(round * 1000 + l->layid);
            l->bkfile = QStringLiteral("/data/orderpath/2019-1-7/R/photobk/%1.jpg").arg(round);
            l->uploadindex = round;
            l->zoomrate = 1.0f + 0.1f * float(round % 5);
            l->offsetx = round;
        }
        for (const auto &t : p->texts)
            t->angle = round;
    }
    return pages;
}

// The product as saved after its first editing round: the input of the restore and plain-write
// benchmarks, written by each of them so that any of them can run on its own.
void writeProduct()
{
    // The template has to exist first, because editedProduct() loads it. Removing the old product
    // and calling forgetAll() keeps an earlier benchmark's file or cached parse out of the save.
    writeTemplate();
    QFile::remove(productPath());
    Profile::forgetAll();
    ProductEditFile::saveAll(productPath(), editedProduct(1));
    g_productBytes = QFileInfo(productPath()).size();
}

void BM_TemplateLoad(benchmark::State &state)
{
    writeTemplate();
    // Clears what earlier benchmarks left, so the warm state comes from the one load that follows,
    // whatever ran before.
    Profile::forgetAll();
    loadTemplate(); // parsed once, as when the product was just unpacked and read
    timed(state, "template_warm", [] { benchmark::DoNotOptimize(loadTemplate()); });
    state.counters["bytes"] = double(g_templateBytes);
}

void BM_TemplateLoadCold(benchmark::State &state)
{
    writeTemplate();
    timed(state, "template_cold", [] {
        // Inside the timed body, since otherwise only the first iteration would be cold. Cold
        // means without Profile's cached parse; the operating system may still hold the file in
        // memory.
        Profile::forgetAll();
        benchmark::DoNotOptimize(loadTemplate());
    });
}

void BM_TemplateSingleRead(benchmark::State &state)
{
    writeTemplate();
    const QString path = TemplateLoader::frameIniPath(templateFolder());
    // The yardstick for both template loads: open, read everything and close, with no decoding or
    // parsing. The file is opened anew in each iteration, so that cost is included.
    timed(state, "template_read", [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    });
}

// A product saved again after editing: the file exists and is cached.
void BM_ProductSave(benchmark::State &state)
{
    writeTemplate();
    QFile::remove(productPath());
    Profile::forgetAll();
    ProductEditFile::saveAll(productPath(), editedProduct(0));
    // Both versions are built before the clock starts, so loading and editing the template stay
    // out of the save time.
    const PageList rounds[2] = {editedProduct(1), editedProduct(2)};
    int round = 0;
    // Taken after the untimed first save, so that persists_per_save covers the timed saves alone.
    const quint64 before = Profile::persistCount();
    // Alternates rounds 1 and 2 over a file that starts as round 0, so every save, the first
    // included, differs from what the file holds.
    timed(state, "save", [&] { ProductEditFile::saveAll(productPath(), rounds[round++ % 2]); });
    state.counters["persists_per_save"] = double(Profile::persistCount() - before) / double(state.iterations());
    g_productBytes = QFileInfo(productPath()).size();
    state.counters["bytes"] = double(g_productBytes);
}

void BM_ProductSingleWrite(benchmark::State &state)
{
    writeProduct();
    QFile in(productPath());
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const QString target = tmp().filePath(QStringLiteral("single.spf"));
    timed(state, "save_single_write", [&] {
        QSaveFile out(target);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        benchmark::DoNotOptimize(out.commit());
    });
}

void BM_ProductRestore(benchmark::State &state)
{
    writeProduct();
    timed(state, "restore_cold", [] {
        Profile::forgetAll();
        // A new list each time, so no iteration restores into pages left by the one before. Its
        // destruction is part of the measured time.
        PageList pages;
        ProductEditFile::restorePages(productPath(), kPages, pages);
        benchmark::DoNotOptimize(pages.pageCount());
    });
}

void BM_ProductRestoreWarm(benchmark::State &state)
{
    writeProduct();
    {
        PageList pages; // the parse is cached from here on
        ProductEditFile::restorePages(productPath(), kPages, pages);
    }
    timed(state, "restore_warm", [] {
        PageList pages;
        ProductEditFile::restorePages(productPath(), kPages, pages);
        benchmark::DoNotOptimize(pages.pageCount());
    });
}

void BM_ProductSingleRead(benchmark::State &state)
{
    writeProduct();
    timed(state, "restore_read", [] {
        QFile f(productPath());
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    });
}

// No iteration count is fixed, so the library picks one for each benchmark and may rerun the
// function, setup included.
BENCHMARK(BM_TemplateLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateLoadCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateSingleRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductSingleWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductRestoreWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductSingleRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto ms = [](const char *n) { return g_seconds.count(n) ? g_seconds[n] * 1e3 : 0.0; };
    auto ratio = [&](const char *a, const char *b) { return ms(b) > 0 ? ms(a) / ms(b) : 0.0; };
    std::printf("\n100 pages, %d layers and %d texts a page; threads 1; files in the page cache\n", kLayers, kTexts);
    std::printf("  template load (%lld bytes), baseline one read %.3f ms: warm (parse cached) %.2f ms, ratio %.0f; "
                "cold (no parse cached) %.2f ms, ratio %.0f\n",
                (long long)g_templateBytes, ms("template_read"), ms("template_warm"),
                ratio("template_warm", "template_read"), ms("template_cold"), ratio("template_cold", "template_read"));
    std::printf("  product save (%lld bytes, the file cached), baseline one QSaveFile write of the same bytes %.3f ms: "
                "%.2f ms, ratio %.1f\n",
                (long long)g_productBytes, ms("save_single_write"), ms("save"), ratio("save", "save_single_write"));
    std::printf("  product restore, baseline one read %.3f ms: cold (no parse cached) %.2f ms, ratio %.0f; warm (parse "
                "cached) %.2f ms, ratio %.0f\n",
                ms("restore_read"), ms("restore_cold"), ratio("restore_cold", "restore_read"), ms("restore_warm"),
                ratio("restore_warm", "restore_read"));
    return 0;
}
