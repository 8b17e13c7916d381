// FTP upload throughput: FtpClient's STOR of a 50 MB package over loopback to devshop, with
// several block sizes, against libcurl's own upload of the same file (its default read callback
// and buffer, curl_easy_perform) in the same run. Each iteration sends the file both ways, in
// alternating order, so both see the same machine and the same server.
#include "devshop.h"
#include "ftpclient.h"
#include "gbk.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

// Decimal megabytes, matching the division by 1e6 in the MB/s figures. Both upload paths must
// report exactly this many bytes sent to count as successful.
constexpr qint64 kFileBytes = 50 * 1000 * 1000;

// Made in main once the application object exists and reset before main returns, so the server
// never outlives that object.
std::unique_ptr<DevShop> g_shop;
QTemporaryDir *g_tmp = nullptr;
QString g_local;

// Ratio and throughput of each block size, for the summary.
struct Result
{
    double clientSeconds = 0, curlSeconds = 0;
    double clientCpu = 0, curlCpu = 0; // CPU seconds of this thread, which runs the transfers
    qint64 runs = 0;
};
// Keyed by block size in bytes; the map's order prints the summary from the smallest block to the
// largest.
std::map<int, Result> g_results;

// Dereferences g_shop, so call it only after the check that the server is running.
FtpAccount account()
{
    return {g_shop->host(), g_shop->ftpPort(), g_shop->ftpUser(), g_shop->ftpPassword()};
}

// A package as the queue sends one: zip data, which does not compress.
bool makePackage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A fixed seed gives the same package in every run.
    QRandomGenerator gen(2019);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = kFileBytes; left > 0;) {
        // Refilled for each block so that the data does not repeat; the count is in 32-bit words,
        // hence the division by 4. The file takes 47 full blocks of 1,048,576 bytes and a last one
        // of 716,928.
        gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        const qint64 n = qMin<qint64>(block.size(), left);
        if (f.write(block.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

// libcurl uploading the file by itself: FILE* with its default reader and buffer.
bool curlOwnUpload(const char *remote)
{
    FILE *in = std::fopen(QFile::encodeName(g_local).constData(), "rb");
    if (!in)
        return false;
    // A new handle for each call, so connecting and logging in belong to the time measured for
    // this side.
    CURL *c = curl_easy_init();
    const QByteArray url =
        "ftp://" + g_shop->host().toUtf8() + ':' + QByteArray::number(g_shop->ftpPort()) + '/' + remote;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // libcurl copies string options, so the temporary byte arrays may go at the end of each
    // statement.
    curl_easy_setopt(c, CURLOPT_USERNAME, gbk::encode(g_shop->ftpUser()).constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, gbk::encode(g_shop->ftpPassword()).constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READDATA, in);
    // The cast matters: the option is read from a variadic call as curl_off_t, and a narrower type
    // would be misread.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(kFileBytes));
    const CURLcode rc = curl_easy_perform(c);
    curl_off_t sent = 0;
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_cleanup(c);
    std::fclose(in);
    return rc == CURLE_OK && sent == kFileBytes;
}

double seconds(const std::chrono::steady_clock::time_point &from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// CPU time of the calling thread only; waiting and work done on other threads do not count.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_FtpStore(benchmark::State &state)
{
    const int block = int(state.range(0));
    if (!g_shop || !g_shop->running()) {
        state.SkipWithError("devshop did not start");
        return;
    }
    FtpClient ftp(account());
    Result &result = g_results[block];
    // Starts again from zero, so a repeated run of the same block size does not add to the earlier
    // sums.
    result = Result();
    for (auto _ : state) {
        double client = 0, curl = 0;
        for (int leg = 0; leg < 2; ++leg) {
            // Even runs send with FtpClient first, odd ones with curl. In run 1, leg 0 compares
            // true with false and goes to curl, leg 1 compares false with false and goes to
            // FtpClient.
            const bool clientLeg = (leg == 0) == (result.runs % 2 == 0);
            const auto t0 = std::chrono::steady_clock::now();
            const double cpu0 = threadCpuSeconds();
            qint64 sent = 0;
            const bool ok = clientLeg ? ftp.upload("bench_client.zip", g_local, 0, &sent, block) && sent == kFileBytes
                                      : curlOwnUpload("bench_curl.zip");
            (clientLeg ? client : curl) = seconds(t0);
            (clientLeg ? result.clientCpu : result.curlCpu) += threadCpuSeconds() - cpu0;
            // Leaves before runs is incremented. If the very first iteration fails, runs stays 0
            // and main leaves the row out.
            if (!ok) {
                state.SkipWithError(clientLeg ? "FtpClient upload failed" : "curl upload failed");
                return;
            }
        }
        // Only the client's leg becomes the iteration time; UseManualTime() below makes the
        // library report this value instead of the whole loop body.
        state.SetIterationTime(client);
        result.clientSeconds += client;
        result.curlSeconds += curl;
        ++result.runs;
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["block_KiB"] = block / 1024.0;
    state.counters["vs_curl"] = result.clientSeconds / result.curlSeconds;
    state.counters["curl_MB/s"] = double(kFileBytes) * double(result.runs) / result.curlSeconds / 1e6;
    state.counters["cpu_vs_curl"] = result.clientCpu / result.curlCpu;
}

// Ten iterations, an even number, let each side go first five times. Each block size moves 1 GB in
// total.
BENCHMARK(BM_FtpStore)
    ->Arg(8 << 10)
    ->Arg(16 << 10)
    ->Arg(32 << 10)
    ->Arg(64 << 10)
    ->Arg(128 << 10)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Done before the server starts and before any handle exists, as libcurl's global setup should
    // precede other threads.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir tmp;
    g_tmp = &tmp;
    g_local = tmp.filePath(QStringLiteral("package.zip"));
    if (!makePackage(g_local)) {
        std::fprintf(stderr, "cannot write the 50 MB package\n");
        return 1;
    }
    g_shop = std::make_unique<DevShop>();
    // A failed start does not end the program: each benchmark then reports itself as skipped and
    // adds no result.
    if (!g_shop->start())
        std::fprintf(stderr, "devshop did not start\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_shop.reset();

    std::printf("\nSTOR of a 50 MB file over loopback FTP (devshop), FtpClient against libcurl's own upload:\n");
    std::printf("  %8s  %12s  %12s  %8s  %14s  %12s\n", "block", "client MB/s", "curl MB/s", "ratio", "client CPU ms",
                "CPU ratio");
    for (const auto &[block, r] : g_results) {
        if (r.runs == 0)
            continue;
        // Megabytes over all runs, to match the summed seconds: ten runs make 500 MB, and 5 s for
        // them would print 100 MB/s.
        const double mb = double(kFileBytes) * double(r.runs) / 1e6;
        std::printf("  %6d K  %12.1f  %12.1f  %8.2f  %14.1f  %12.2f\n", block / 1024, mb / r.clientSeconds,
                    mb / r.curlSeconds, r.clientSeconds / r.curlSeconds, r.clientCpu * 1e3 / double(r.runs),
                    r.clientCpu / r.curlCpu);
    }
    std::printf("  (ratio: client time / curl time in the same iterations; below 1 is faster than curl)\n");
    return 0;
}
