// Verified uploads of a 200 MiB file to devshop over loopback, against the plainest way to move
// the same bytes, measured in the same run:
//
//  - FTP: FtpTransfer::send (STOR in 8192-byte blocks, the MD5 taken on the way, the pause before
//    the data connection closes, the size look-up and the shop's MD5) against the larger of
//    libcurl's own upload of the file (an easy handle reading a FILE*) and `md5sum` of it: what a
//    verified upload could cost if sending and hashing overlapped perfectly.
//  - The FTP data phase alone, per block size: FtpClient::upload without the pause, 8192-byte
//    blocks (the protocol's) and 64 KiB blocks, against libcurl's own upload.
//  - HTTP: HttpTransfer::send (the framed POST in 256-byte chunks and the size check) against
//    libcurl's own POST of the same framed body read from a FILE*.
//
// Each iteration runs the legs in alternating order, so they see the same machine and server.
#include "devshop.h"
#include "ftpclient.h"
#include "ftptransfer.h"
#include "gbk.h"
#include "httptransfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr qint64 kFileBytes = 200LL << 20;
const QString kFtpRemote = QStringLiteral("2019-1-7\\20190107000001\\bench.zip");
const QString kHttpRemote = QStringLiteral("2019-1-7\\20190107000001\\photo\\bench.jpg");

std::unique_ptr<DevShop> g_shop;
QString g_local;  // the file
QString g_framed; // the frame header and the file, for libcurl's HTTP upload

struct Legs
{
    std::map<std::string, double> seconds; // summed over the runs
    int runs = 0;
    double mean(const std::string &leg) const { return runs ? seconds.at(leg) / runs : 0; }
};
std::map<std::string, Legs> g_results;

double since(const std::chrono::steady_clock::time_point &t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

FtpAccount account()
{
    return {g_shop->host(), g_shop->ftpPort(), g_shop->ftpUser(), g_shop->ftpPassword()};
}

// A package as the queue sends one: zip data, which does not compress.
bool writeData(const QString &path, const QByteArray &prefix)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(prefix) != prefix.size())
        return false;
    QRandomGenerator gen(2019);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = kFileBytes; left > 0;) {
        gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        const qint64 n = qMin<qint64>(block.size(), left);
        if (f.write(block.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

// libcurl uploading a file by itself: an easy handle with its default reader (fread of a FILE*).
bool curlUpload(const QString &file, const QByteArray &url, bool ftp, qint64 bytes)
{
    FILE *in = std::fopen(QFile::encodeName(file).constData(), "rb");
    if (!in)
        return false;
    CURL *c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_READDATA, in);
    curl_slist *headers = nullptr;
    std::string reply;
    if (ftp) {
        curl_easy_setopt(c, CURLOPT_USERNAME, gbk::encode(g_shop->ftpUser()).constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, gbk::encode(g_shop->ftpPassword()).constData());
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes));
    } else {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bytes));
        headers = curl_slist_append(headers, "Content-Type:");
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(
            c, CURLOPT_WRITEFUNCTION, +[](char *p, size_t s, size_t n, void *u) {
                static_cast<std::string *>(u)->append(p, s * n);
                return s * n;
            });
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    }
    const CURLcode rc = curl_easy_perform(c);
    curl_off_t sent = 0;
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    std::fclose(in);
    return rc == CURLE_OK && sent == bytes && (ftp || reply.find("status=0") != std::string::npos);
}

QByteArray ftpUrl(const QString &remote)
{
    return "ftp://" + g_shop->host().toUtf8() + ':' + QByteArray::number(g_shop->ftpPort()) + '/' +
           gbk::encode(remote).toPercentEncoding("/");
}

bool md5sum(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("md5sum"), {file});
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// Runs the legs of one iteration in an order that turns with every run; the first leg's time is
// the iteration's.
bool runLegs(benchmark::State &state, Legs &legs, const std::vector<std::pair<std::string, std::function<bool()>>> &run)
{
    double first = 0;
    for (size_t i = 0; i < run.size(); ++i) {
        const auto &[name, leg] = run[(i + size_t(legs.runs)) % run.size()];
        const auto t0 = std::chrono::steady_clock::now();
        if (!leg()) {
            state.SkipWithError((name + " failed").c_str());
            return false;
        }
        const double s = since(t0);
        legs.seconds[name] += s;
        if (name == run.front().first)
            first = s;
    }
    state.SetIterationTime(first);
    ++legs.runs;
    return true;
}

void BM_FtpVerifiedUpload(benchmark::State &state)
{
    if (!g_shop || !g_shop->running()) {
        state.SkipWithError("devshop did not start");
        return;
    }
    FtpClient ftp(account());
    ftp.makeDirectory(QStringLiteral("2019-1-7"));
    ftp.makeDirectory(QStringLiteral("2019-1-7\\20190107000001\\"));
    Legs &legs = g_results["ftp"];
    legs = Legs();
    const FormPost post = FormPost::uploadQueue(g_shop->host(), g_shop->httpPort());
    double dataPhase = 0;
    for (auto _ : state) {
        ftp.remove(kFtpRemote); // every run sends the whole file
        ftp.remove(QStringLiteral("bench_curl.zip"));
        const bool ok = runLegs(
            state, legs,
            {{"transfer",
              [&] {
                  FtpTransfer t(account(), post, UploadLog());
                  qint64 done = 0;
                  const auto t0 = std::chrono::steady_clock::now();
                  t.setProgress([&](qint64 n) {
                      done += n;
                      if (done == kFileBytes)
                          dataPhase += since(t0);
                  });
                  QString md5;
                  return t.send(g_local, kFtpRemote, &md5) && t.md5TakenWhileSending() && md5.size() == 32;
              }},
             {"curl", [] { return curlUpload(g_local, ftpUrl(QStringLiteral("bench_curl.zip")), true, kFileBytes); }},
             {"md5sum", [] { return md5sum(g_local); }}});
        if (!ok)
            return;
    }
    legs.seconds["data phase"] = dataPhase;
    const double base = std::max(legs.mean("curl"), legs.mean("md5sum"));
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["vs_baseline"] = legs.mean("transfer") / base;
    state.counters["vs_baseline_no_pause"] = (legs.mean("transfer") - FtpTransfer::kCloseDelayMs / 1000.0) / base;
}

void BM_FtpDataPhase(benchmark::State &state)
{
    const int block = int(state.range(0));
    if (!g_shop || !g_shop->running()) {
        state.SkipWithError("devshop did not start");
        return;
    }
    FtpClient ftp(account());
    Legs &legs = g_results["ftp data, block " + std::to_string(block / 1024) + " KiB"];
    legs = Legs();
    for (auto _ : state) {
        if (!runLegs(state, legs,
                     {{"client",
                       [&] {
                           qint64 sent = 0;
                           return ftp.upload(QStringLiteral("bench_block.zip"), g_local, 0, &sent, block) &&
                                  sent == kFileBytes;
                       }},
                      {"curl", [] {
                           return curlUpload(g_local, ftpUrl(QStringLiteral("bench_curl.zip")), true, kFileBytes);
                       }}}))
            return;
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["vs_curl"] = legs.mean("client") / legs.mean("curl");
}

void BM_HttpVerifiedUpload(benchmark::State &state)
{
    if (!g_shop || !g_shop->running()) {
        state.SkipWithError("devshop did not start");
        return;
    }
    Legs &legs = g_results["http"];
    legs = Legs();
    const FormPost post = FormPost::editor(g_shop->host(), g_shop->httpPort());
    HttpTransfer::createDirectories(post, QStringLiteral("2019-1-7"), QStringLiteral("20190107000001"));
    const QByteArray url =
        "http://" + g_shop->host().toUtf8() + ':' + QByteArray::number(g_shop->httpPort()) + HttpTransfer::kUploadPath;
    for (auto _ : state) {
        if (!runLegs(state, legs,
                     {{"transfer",
                       [&] {
                           HttpTransfer t(post);
                           return t.send(g_local, kHttpRemote);
                       }},
                      {"curl", [&] { return curlUpload(g_framed, url, false, kFileBytes + 256); }}}))
            return;
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["vs_curl"] = legs.mean("transfer") / legs.mean("curl");
}

BENCHMARK(BM_FtpVerifiedUpload)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpDataPhase)
    ->Arg(FtpTransfer::kBlockSize)
    ->Arg(64 << 10)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpVerifiedUpload)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir tmp;
    g_local = tmp.filePath(QStringLiteral("package.zip"));
    g_framed = tmp.filePath(QStringLiteral("framed.bin"));
    if (!writeData(g_local, QByteArray()) || !writeData(g_framed, HttpTransfer::frameHeader(kFileBytes, kHttpRemote))) {
        std::fprintf(stderr, "cannot write the 200 MiB files\n");
        return 1;
    }
    g_shop = std::make_unique<DevShop>();
    if (!g_shop->start(tmp.filePath(QStringLiteral("shop"))))
        std::fprintf(stderr, "devshop did not start\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_shop.reset();
    DevShop::removeTree(tmp.filePath(QStringLiteral("shop")));

    std::printf("\nVerified upload of a 200 MiB file to devshop over loopback (mean seconds per run):\n");
    for (const auto &[what, legs] : g_results) {
        if (legs.runs == 0)
            continue;
        std::printf("  %s:", what.c_str());
        for (const auto &[leg, s] : legs.seconds)
            std::printf("  %s %.3f", leg.c_str(), s / legs.runs);
        std::printf("\n");
    }
    if (g_results.count("ftp") && g_results["ftp"].runs) {
        const Legs &l = g_results["ftp"];
        const double base = std::max(l.mean("curl"), l.mean("md5sum"));
        const double pause = FtpTransfer::kCloseDelayMs / 1000.0;
        std::printf("  FTP verified / max(curl, md5sum): %.2f; without the %.1f s pause of the protocol: %.2f\n",
                    l.mean("transfer") / base, pause, (l.mean("transfer") - pause) / base);
        std::printf("  FTP data phase / curl: %.2f; after the data: %.3f s (pause %.1f s, look-up and the shop's "
                    "MD5 %.3f s)\n",
                    l.mean("data phase") / l.mean("curl"), l.mean("transfer") - l.mean("data phase"), pause,
                    l.mean("transfer") - l.mean("data phase") - pause);
    }
    for (const auto &[what, legs] : g_results)
        if (what.rfind("ftp data", 0) == 0 && legs.runs)
            std::printf("  %s / curl: %.2f\n", what.c_str(), legs.mean("client") / legs.mean("curl"));
    if (g_results.count("http") && g_results["http"].runs)
        std::printf("  HTTP verified / curl: %.2f\n",
                    g_results["http"].mean("transfer") / g_results["http"].mean("curl"));
    return 0;
}
