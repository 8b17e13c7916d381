// Saving a product-sized edit file: Profile inside a ProfileBatch against one plain write of the
// same bytes, and against the old way of rewriting the whole file for every key. Parsing large
// files: time per MB and peak memory at 1, 10 and 50 MB.
#include "gbk.h"
#include "profile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <malloc.h>

namespace {

// One setting to write or read back. Its position in the list matters too: productKeys puts the
// keys of a section next to each other, and BM_BuildAndWrite counts on that.
struct Key
{
    QString section, key, value;
};

// 100 pages; each page has its own keys, 10 layers of 25 keys and 3 text items.
QList<Key> productKeys(int round)
{
    // Twelve names for a page, 25 for a layer and twelve for a text item. The reserve below
    // repeats these counts as plain numbers, so change both together.
    static const char *pageKeys[] = {"pagetype", "bgfile", "bgcolor", "bgkind", "layercount", "textcount",
                                     "width",    "height", "thumb",   "mifile", "bfinish",    "guide"};
    static const char *layerKeys[] = {"kind",     "oposrect",  "posrect",  "angle",  "alpha",       "srcfile", "bkfile",
                                      "maskfile", "framefile", "cutrect",  "zoom",   "offset",      "mirror",  "flip",
                                      "bright",   "contrast",  "color",    "border", "bordercolor", "shadow",  "locked",
                                      "visible",  "photoidx",  "uploadid", "remark"};
    static const char *textKeys[] = {"text",  "font", "size",  "color", "bold",  "italic",
                                     "align", "rect", "angle", "space", "lines", "vertical"};
    // Room for 100 * (12 + 250 + 36) = 29,800 keys in 1,400 sections (a page, ten layers and three
    // texts for each of the 100 pages).
    QList<Key> keys;
    keys.reserve(100 * (12 + 10 * 25 + 3 * 12));
    // The round goes into every value and into no section or key name. Two rounds therefore hold
    // the same keys with different values, so saving one over the other changes every line that
    // has a key.
    const QString r = QString::number(round);
    for (int p = 1; p <= 100; ++p) {
        const QString page = QStringLiteral("page%1").arg(p);
        for (const char *k : pageKeys)
            keys.append({page, QLatin1String(k), QStringLiteral("%1_%2").arg(p).arg(r)});
        for (int l = 0; l < 10; ++l) {
            // For page 3, layer 4, round 1 the section is page3_layer4 and each of its values is
            // (34,4,1,).
            const QString layer = QStringLiteral("page%1_layer%2").arg(p).arg(l);
            for (const char *k : layerKeys)
                keys.append({layer, QLatin1String(k), QStringLiteral("(%1,%2,%3,)").arg(p * 10 + l).arg(l).arg(r)});
        }
        for (int t = 0; t < 3; ++t) {
            // The text values hold Chinese characters, so the GBK conversion has two-byte
            // characters to deal with and not just ASCII.
            const QString text = QStringLiteral("page%1_text%2").arg(p).arg(t);
            for (const char *k : textKeys)
                keys.append({text, QLatin1String(k), QStringLiteral("第%1页文字%2[n]%3").arg(p).arg(t).arg(r)});
        }
    }
    return keys;
}

// Made on first use and shared by all the benchmarks. The directory and what was written in it are
// removed when the static object is destroyed at exit.
QTemporaryDir &tmp()
{
    static QTemporaryDir dir;
    return dir;
}

// The save, read and reference benchmarks share this one file, so each of them removes it and
// calls Profile::forgetAll before it builds its own starting state.
QString productPath()
{
    return tmp().filePath(QStringLiteral("P01_1.spf"));
}

// Mean seconds per iteration of each benchmark's last run, for the summary.
std::map<std::string, double> g_seconds;
// Set by BM_ProfileBatchSave for its counter and set again in main, because a filter on the
// command line can leave that benchmark out.
int g_keyCount = 0;

// There is no commit here: the batch ends with the function. savedProductBytes and
// BM_NaivePerKeyRewrite use the file right after the call, so they depend on the batch having
// written it by the time it is destroyed.
void saveWithBatch(const QList<Key> &keys)
{
    const QString path = productPath();
    ProfileBatch batch;
    for (const Key &k : keys)
        Profile::writeString(path, k.section, k.key, k.value);
}

// Measures the body with its own clock and stores the mean under the name for the summary in main.
// The library may call a benchmark several times with growing iteration counts; each call
// overwrites the entry, so the last one stays.
template <typename F> void timed(benchmark::State &state, const char *name, F body)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body(state);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The iteration count is read after the loop, when it is the number of rounds that were run.
    g_seconds[name] = total / double(state.iterations());
}

// The product is saved again after editing: the file exists and is cached from opening it.
void BM_ProfileBatchSave(benchmark::State &state)
{
    // The file and the cached parse go together; with one of them left, the round 0 save would
    // start from the keys of an earlier benchmark.
    QFile::remove(productPath());
    Profile::forgetAll();
    saveWithBatch(productKeys(0));
    // Built before the timing starts. The file holds round 0, and the saves then write 1, 2, 1, 2
    // and so on, so no save repeats the values already there.
    QList<QList<Key>> rounds{productKeys(1), productKeys(2)};
    g_keyCount = int(rounds[0].size());
    int round = 0;
    // Taken after the preparing save, so that one is not counted in persists_per_save.
    const quint64 persistsBefore = Profile::persistCount();
    double applySeconds = 0;
    const QString path = productPath();
    timed(state, "batch", [&](benchmark::State &) {
        ProfileBatch batch;
        // A second clock inside the timed body covers just the writeString calls. The commit comes
        // after it and still counts in the total.
        const auto t0 = std::chrono::steady_clock::now();
        for (const Key &k : rounds[round++ % 2])
            Profile::writeString(path, k.section, k.key, k.value);
        applySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        batch.commit();
    });
    state.counters["keys"] = g_keyCount;
    state.counters["persists_per_save"] = double(Profile::persistCount() - persistsBefore) / double(state.iterations());
    state.counters["writes_ms"] = applySeconds * 1e3 / double(state.iterations());
    // What is left of the mean save once the writes are taken off: 40 ms in all with 25 ms of
    // writes gives 15 ms. This reads the entry that timed has just stored, so it has to come after
    // that call.
    state.counters["persist_ms"] = (g_seconds["batch"] - applySeconds / double(state.iterations())) * 1e3;
}

// The same, with the parse of the existing file in each save (nothing cached).
void BM_ProfileBatchSaveCold(benchmark::State &state)
{
    QFile::remove(productPath());
    Profile::forgetAll();
    saveWithBatch(productKeys(0));
    QList<QList<Key>> rounds{productKeys(1), productKeys(2)};
    int round = 0;
    timed(state, "batch_cold", [&](benchmark::State &) {
        // Inside the timed body on purpose: dropping the cached parse and reading the file again
        // are what sets this benchmark apart from the warm one.
        Profile::forgetAll();
        saveWithBatch(rounds[round++ % 2]);
    });
}

// A restore: every key of the saved product read back inside one ProfileReadScope, from the cached
// parse (warm) and with the file parsed first (cold).
void readAllKeys(const QList<Key> &keys, qsizetype *chars)
{
    const QString path = productPath();
    // Held for the whole loop, so all the reads fall inside a single scope, which ends when the
    // function returns.
    const ProfileReadScope scope;
    // The lengths are added up so that each value read has a use; the callers pass the sum to
    // DoNotOptimize after the loop.
    for (const Key &k : keys)
        *chars += Profile::readString(path, k.section, k.key).size();
}

void BM_ProfileReadAll(benchmark::State &state)
{
    QFile::remove(productPath());
    Profile::forgetAll();
    const QList<Key> keys = productKeys(1);
    // Besides making the file, this save leaves Profile with the product's data in memory, and the
    // timed reads start from that.
    saveWithBatch(keys);
    qsizetype chars = 0;
    timed(state, "read_all", [&](benchmark::State &) { readAllKeys(keys, &chars); });
    benchmark::DoNotOptimize(chars);
    state.counters["keys"] = double(keys.size());
}

void BM_ProfileReadAllCold(benchmark::State &state)
{
    QFile::remove(productPath());
    Profile::forgetAll();
    const QList<Key> keys = productKeys(1);
    saveWithBatch(keys);
    qsizetype chars = 0;
    timed(state, "read_all_cold", [&](benchmark::State &) {
        // Forgetting comes first in every round; without it only the first round would have to
        // parse.
        Profile::forgetAll();
        readAllKeys(keys, &chars);
    });
    benchmark::DoNotOptimize(chars);
}

// The bytes of the saved product: the input of the plain-write references, made by each of them so
// that any of them can run on its own.
QByteArray savedProductBytes()
{
    // The product is built through Profile and read back with a plain QFile, so the references
    // write exactly the bytes a batch save leaves on disk. If the file cannot be opened, the
    // result is an empty array.
    QFile::remove(productPath());
    Profile::forgetAll();
    saveWithBatch(productKeys(1));
    QFile in(productPath());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Reference: the finished bytes written once.
void BM_SingleWrite(benchmark::State &state)
{
    const QByteArray bytes = savedProductBytes();
    const QString target = tmp().filePath(QStringLiteral("single.spf"));
    timed(state, "single_write", [&](benchmark::State &) {
        // The file object lives inside the body, so the flush and close in its destructor are part
        // of the measured time.
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    });
    state.counters["bytes"] = double(bytes.size());
}

// Reference: the same bytes written once through QSaveFile (temp file, flush, rename).
void BM_SingleSaveFileWrite(benchmark::State &state)
{
    const QByteArray bytes = savedProductBytes();
    const QString target = tmp().filePath(QStringLiteral("single_saved.spf"));
    timed(state, "single_savefile", [&](benchmark::State &) {
        // QSaveFile replaces the target only on commit, so the commit belongs in the timed body:
        // without it the temporary file would be dropped and the rename not measured.
        QSaveFile out(target);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.commit();
    });
}

// Reference: the text built from the keys (already grouped by section), encoded and written once:
// the least any INI writer has to do.
void BM_BuildAndWrite(benchmark::State &state)
{
    // The key list is made outside the timing; building the text, encoding it and writing it are
    // inside.
    const QList<Key> keys = productKeys(1);
    const QString target = tmp().filePath(QStringLiteral("built.spf"));
    timed(state, "build_write", [&](benchmark::State &) {
        QString text;
        // Space taken at the start spares the string most of its regrowth while the lines are
        // appended.
        text.reserve(700000);
        QString section;
        for (const Key &k : keys) {
            // A header is written whenever the section differs from the one before. That gives one
            // header per section only because productKeys keeps each section's keys together; a
            // mixed list would repeat headers.
            if (k.section != section) {
                section = k.section;
                text.append(u'[').append(section).append(QStringLiteral("]\r\n"));
            }
            text.append(k.key).append(u'=').append(k.value).append(QStringLiteral("\r\n"));
        }
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(gbk::encode(text));
    });
}

// The original's way: every key write reads the whole file, changes one line and writes it all.
bool naiveWrite(const QString &path, const QString &section, const QString &key, const QString &value)
{
    // A file that cannot be opened leaves the list empty. The search then finds nothing, and the
    // file is created with one section and one key.
    QFile in(path);
    QStringList lines;
    if (in.open(QIODevice::ReadOnly)) {
        lines = gbk::decode(in.readAll()).split(QStringLiteral("\r\n"));
        in.close();
        // Text that ends in a line break splits into a last empty piece. It is taken off so that
        // appended lines follow directly, and the write at the end puts the final line break back.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    // Where the key goes: -1 while the section has not been found, 0 or more for the index at
    // which to insert a new line, -2 once an existing line has been replaced and nothing is left
    // to insert.
    qsizetype at = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.startsWith(u'[')) {
            // The next header ends the section, so only the first section of that name is
            // searched, and a key of the same name further down is left alone.
            if (inSection)
                break;
            // For [page1] the bracket is at index 6, so mid(1, 5) gives page1. Sections and keys
            // are compared without regard to case.
            inSection = t.mid(1, t.indexOf(u']') - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            // Directly below the header, which is the place for a new key if the section has none
            // yet.
            at = inSection ? i + 1 : at;
            continue;
        }
        if (inSection) {
            const qsizetype eq = t.indexOf(u'=');
            // The equals sign must have something before it: blank lines, lines without the sign
            // and lines that begin with it are passed over.
            if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                // The whole line is rebuilt, with the key spelled as the caller gave it and any
                // old spaces around it gone.
                lines[i] = key + u'=' + value;
                at = -2;
                break;
            }
            // Moves the insert position past each key but not past blank lines. With the header at
            // 4, keys at 5 and 6 and a blank line at 7, a new key is inserted at 7, ahead of the
            // blank line.
            if (eq > 0)
                at = i + 1;
        }
    }
    if (at == -1) {
        lines.append(u'[' + section + u']');
        lines.append(key + u'=' + value);
    } else if (at >= 0) {
        lines.insert(at, key + u'=' + value);
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Everything is joined, encoded and written again even when one value changed. This cost for
    // each key is what the benchmark measures.
    out.write(gbk::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return true;
}

// Every one of these writes handles the whole file, so a sample is timed and scaled up to the full
// number of keys.
constexpr int kNaiveSubset = 300;

void BM_NaivePerKeyRewrite(benchmark::State &state)
{
    const QString path = tmp().filePath(QStringLiteral("naive.spf"));
    QFile::remove(productPath());
    Profile::forgetAll();
    saveWithBatch(productKeys(0));
    // QFile::copy does not overwrite an existing file, and the library may run this function more
    // than once, so the old copy has to go first.
    QFile::remove(path);
    QFile::copy(productPath(), path);
    // Keys spread over the whole file, so the scans are as long as in a real save.
    const QList<Key> all = productKeys(1);
    QList<Key> subset;
    // Multiplying before dividing gives the even spread: with 29,800 keys, i = 1 takes key 99 and
    // i = 299 takes key 29,700. Dividing first would give 0 each time.
    for (int i = 0; i < kNaiveSubset; ++i)
        subset.append(all[qsizetype(i) * all.size() / kNaiveSubset]);
    timed(state, "naive_subset", [&](benchmark::State &) {
        for (const Key &k : subset)
            naiveWrite(path, k.section, k.key, k.value);
    });
    state.counters["keys_written"] = kNaiveSubset;
    // The mean for 300 keys times 29,800 / 300, about 99.3: 3 s measured becomes an estimate of
    // 298 s.
    state.counters["full_save_s_est"] = g_seconds["naive_subset"] * double(all.size()) / kNaiveSubset;
}

// ---- large files -------------------------------------------------------------------------------
// A damaged or hostile "frameini.ini" can be large: the parse must stay linear in the file's size
// and its memory a small multiple of it. Three shapes, each at 1, 10 and 50 MB.

enum LargeShape { BlankLines, ManySections, ManyKeys };
// Indexed by LargeShape, so the order has to follow the enum.
const char *const kShapeNames[] = {"mostly blank lines", "many sections", "many keys in one section"};
// The sizes the summary looks up. The benchmark's registration lists them again, and a size added
// only there would be measured but not printed.
const int kLargeSizes[] = {1, 10, 50};

struct LargeFile
{
    // Left empty when the file could not be written in full; BM_ParseLarge tests this before it
    // measures.
    QString path;
    QString section, key, value; // the file's last key, read to check the parse
    qint64 bytes = 0;
};

// Makes each file once and remembers it by shape and size, because the library can call the
// benchmark repeatedly and building 50 MB takes time. A failed write is remembered as well.
LargeFile largeFile(int shape, int megabytes)
{
    static std::map<std::pair<int, int>, LargeFile> made;
    const auto it = made.find({shape, megabytes});
    if (it != made.end())
        return it->second;
    // One megabyte is 1,048,576 bytes here. The loops stop at the first record that reaches the
    // target, so a file can be a few bytes larger; the extra 256 bytes reserved hold that last
    // record.
    const qint64 target = qint64(megabytes) << 20;
    QByteArray bytes;
    bytes.reserve(target + 256);
    LargeFile f;
    f.path = tmp().filePath(QStringLiteral("large_%1_%2.ini").arg(shape).arg(megabytes));
    switch (shape) {
    case BlankLines: // a key now and then among millions of blank lines
        bytes += "[main]\r\n";
        f.section = QStringLiteral("main");
        for (qint64 i = 0; bytes.size() < target; ++i) {
            // Each blank line is two bytes, so 1 MB has about 524,000 lines and keys at 0, 100000
            // and so on up to 500000. The stored key remains the last one although blank lines
            // follow it.
            if (i % 100000 == 0) {
                f.key = QStringLiteral("key%1").arg(i);
                f.value = QString::number(i);
                bytes += f.key.toLatin1() + '=' + f.value.toLatin1() + "\r\n";
            } else {
                bytes += "\r\n";
            }
        }
        break;
    case ManySections: // template-like: small sections of a layer's position
        for (qint64 i = 0; bytes.size() < target; ++i) {
            // Ten sections to a page: i = 0 gives page1_1, i = 9 gives page1_10 and i = 10 gives
            // page2_1. No name repeats, so the last section can be looked up without doubt.
            f.section = QStringLiteral("page%1_%2").arg(i / 10 + 1).arg(i % 10 + 1);
            f.key = QStringLiteral("y");
            f.value = QString::number(i % 900);
            bytes += '[' + f.section.toLatin1() + "]\r\nx=" + QByteArray::number(i % 1200) +
                     "\r\ny=" + f.value.toLatin1() + "\r\n";
        }
        break;
    case ManyKeys:
        bytes += "[main]\r\n";
        f.section = QStringLiteral("main");
        for (qint64 i = 0; bytes.size() < target; ++i) {
            // The fields are overwritten in each turn and end up with the last key, which a lookup
            // gets right only if the parse reached the end of the file.
            f.key = QStringLiteral("key%1").arg(i);
            f.value = QStringLiteral("value %1").arg(i);
            bytes += f.key.toLatin1() + '=' + f.value.toLatin1() + "\r\n";
        }
        break;
    }
    QFile out(f.path);
    // A short write counts as a failure too, since a cut file would lack the key that is checked.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        f.path.clear();
    f.bytes = bytes.size();
    made[{shape, megabytes}] = f;
    return f;
}

// Resident memory of the process (Linux): now, and its peak since the last reset.
qint64 statusBytes(const char *field)
{
    // Finds the line that starts with the field name and a colon, and turns its kB figure into
    // bytes. atoll skips the blanks before the number and stops at the unit. The result is 0 if
    // the file cannot be opened or has no such field.
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    qint64 kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        // The colon test keeps a name from matching a longer one that begins the same way.
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::atoll(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return kb * 1024;
}

// Frees what the allocator keeps and restarts the peak at the present size.
qint64 resetPeak()
{
    // Trimming has to come before the new base is read. Freed memory still held from an earlier
    // parse would otherwise be in the base and be used again, and the next peak would look too
    // small.
    malloc_trim(0);
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        // On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size.
        // Closing the file flushes the write before VmRSS is read.
        std::fputs("5", f);
        std::fclose(f);
    }
    return statusBytes("VmRSS");
}

// Seconds per MB and peak memory over file size, per shape and size, for the summary.
std::map<std::pair<int, int>, std::pair<double, double>> g_large;

// Times just the one readString that makes Profile parse the file. Resetting and reading the
// memory figures costs time as well, so the time is handed over by SetIterationTime, which needs
// UseManualTime in the registration.
void BM_ParseLarge(benchmark::State &state)
{
    const int shape = int(state.range(0)), megabytes = int(state.range(1));
    const LargeFile f = largeFile(shape, megabytes);
    if (f.path.isEmpty()) {
        state.SkipWithError("cannot write the input file");
        return;
    }
    double seconds = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        // Comes before the base is taken: the previous round's parse has to be released, both to
        // force a new one and to keep it out of the base.
        Profile::forgetAll();
        const qint64 base = resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        const QString value = Profile::readString(f.path, f.section, f.key);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        // The growth over this round's own base, keeping the largest of all rounds. Starting from
        // 0, a negative difference is ignored.
        peak = qMax(peak, statusBytes("VmHWM") - base);
        // The key is the last in the file, so a parse that stopped early would show up here and
        // not pass as a fast one.
        if (value != f.value) {
            state.SkipWithError("the last key did not read back");
            break;
        }
    }
    // Releases the last parse so that the next benchmark does not start with a large file still in
    // memory.
    Profile::forgetAll();
    const double mb = double(f.bytes) / double(1 << 20);
    // 0.2 s per parse of a 10 MB file gives 0.02 s per MB, shown as 20 in ms_per_MB.
    const double perMb = seconds / double(state.iterations()) / mb;
    g_large[{shape, megabytes}] = {perMb, double(peak) / double(f.bytes)};
    state.counters["ms_per_MB"] = perMb * 1e3;
    state.counters["peak_MB"] = double(peak) / double(1 << 20);
    state.counters["peak_per_file"] = double(peak) / double(f.bytes);
}

BENCHMARK(BM_ProfileBatchSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileBatchSaveCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileReadAllCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleSaveFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndWrite)->Unit(benchmark::kMillisecond);
// The count is fixed because one iteration already rewrites the file 300 times.
BENCHMARK(BM_NaivePerKeyRewrite)->Unit(benchmark::kMillisecond)->Iterations(2);
// Nine runs, each shape with each size. The enum values arrive as range(0) and the megabytes as
// range(1).
BENCHMARK(BM_ParseLarge)
    ->ArgsProduct({{BlankLines, ManySections, ManyKeys}, {1, 10, 50}})
    ->ArgNames({"shape", "MB"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the options it knows, so whatever remains is a mistake and ends the
    // program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Benchmarks left out by a filter have no entry. Asking with count matters, since operator[]
    // would add a zero and make them look as if they had run.
    const auto has = [](const char *n) { return g_seconds.count(n) > 0; };
    g_keyCount = int(productKeys(0).size());
    std::printf("\nSaving a product of %d keys (100 pages, 10 layers x 25 keys and 3 texts each):\n", g_keyCount);
    if (has("batch"))
        std::printf("  Profile in a ProfileBatch, warm cache: %8.1f ms\n", g_seconds["batch"] * 1e3);
    if (has("batch_cold"))
        std::printf("  Profile in a ProfileBatch, cold cache: %8.1f ms\n", g_seconds["batch_cold"] * 1e3);
    // The cold figure shows as 0.0 if only the warm benchmark was run.
    if (has("read_all"))
        std::printf("  read every key in a ProfileReadScope:   %8.1f ms warm, %.1f ms with the parse\n",
                    g_seconds["read_all"] * 1e3, has("read_all_cold") ? g_seconds["read_all_cold"] * 1e3 : 0.0);
    if (has("single_write"))
        std::printf("  one QFile write of the same bytes:      %8.1f ms\n", g_seconds["single_write"] * 1e3);
    if (has("single_savefile"))
        std::printf("  one QSaveFile write of the same bytes:  %8.1f ms\n", g_seconds["single_savefile"] * 1e3);
    if (has("build_write"))
        std::printf("  build the text from the keys + write:   %8.1f ms\n", g_seconds["build_write"] * 1e3);
    double naiveFull = 0;
    if (has("naive_subset") && g_keyCount > 0) {
        // Kept for the last ratio below; it stays 0 when the sample was not measured, and that
        // ratio is then left out.
        naiveFull = g_seconds["naive_subset"] * g_keyCount / kNaiveSubset;
        std::printf("  rewrite per key (%d keys measured):    %8.1f ms, whole save estimated %.1f s\n", kNaiveSubset,
                    g_seconds["naive_subset"] * 1e3, naiveFull);
    }
    if (has("batch") && has("single_write")) {
        std::printf("  ratio batch / single write:       %6.2f (warm), %6.2f (cold)\n",
                    g_seconds["batch"] / g_seconds["single_write"],
                    has("batch_cold") ? g_seconds["batch_cold"] / g_seconds["single_write"] : 0.0);
    }
    if (has("batch") && has("single_savefile"))
        std::printf("  ratio batch / QSaveFile write:    %6.2f\n", g_seconds["batch"] / g_seconds["single_savefile"]);
    if (has("batch") && has("build_write"))
        std::printf("  ratio batch / build + write:      %6.2f\n", g_seconds["batch"] / g_seconds["build_write"]);
    if (has("batch") && naiveFull > 0)
        std::printf("  ratio per-key rewrite / batch:    %6.0f\n", naiveFull / g_seconds["batch"]);
    if (!g_large.empty()) {
        std::printf(
            "\nParsing large files: time per MB against the 1 MB file of the same shape; peak memory over file size\n");
        for (int shape = BlankLines; shape <= ManyKeys; ++shape) {
            // The 1 MB file of each shape is the yardstick. A linear parse keeps the ratio near 1:
            // 20 ms/MB at 1 MB and 22 at 50 MB prints 1.10. Without a 1 MB run the ratio prints as
            // 0.
            const auto base = g_large.find({shape, 1});
            for (const int mb : kLargeSizes) {
                const auto it = g_large.find({shape, mb});
                if (it == g_large.end())
                    continue;
                const double ratio = base != g_large.end() ? it->second.first / base->second.first : 0.0;
                std::printf("  %-26s %3d MB: %7.2f ms/MB, ratio %5.2f, peak memory %5.2f x file\n", kShapeNames[shape],
                            mb, it->second.first * 1e3, ratio, it->second.second);
            }
        }
    }
    return 0;
}
