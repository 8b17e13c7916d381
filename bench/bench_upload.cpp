// Verified uploads of a 200 MiB file to devshop over loopback, against the plainest way to move
// the same bytes, measured in the same run:
//
//  - FTP: FtpTransfer::send (one login; the size look-up, STOR in 8192-byte blocks, the server's
//    transfer-complete reply, the look-up again, and the shop's MD5 with the local MD5 taken
//    beside it) against the larger of libcurl's own upload of the file (an easy handle reading a FILE*)
//    and `md5sum` of it, plus the shop's answer to the MD5 question for a file of that size: what a
//    verified upload could cost if sending and hashing overlapped perfectly.
//  - The FTP data phase with the MD5 taken on the way, per hasher queue (256 KiB to 16 MiB), and
//    the data phase alone followed by the local MD5 taken while the shop computes its own, against
//    the same baseline.
//  - The FTP data phase alone, per block size: FtpClient::upload, 8192-byte blocks (the
//    protocol's) and 64 KiB blocks, against libcurl's own upload.
//  - HTTP: HttpTransfer::send (the framed POST in 256-byte chunks and the size check) against
//    libcurl's own POST of the same framed body read from a FILE*.
//
// Each iteration runs the legs in alternating order, so they see the same machine and server;
// ratios are taken per iteration and their median is printed. One connection, one thread; the
// file is in the page cache (warm) for every leg alike.
#include "devshop.h"
#include "filemd5.h"
#include "ftpclient.h"
#include "ftptransfer.h"
#include "gbk.h"
#include "httptransfer.h"
#include "streamhasher.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr qint64 kFileBytes = 200LL << 20;
const QString kFtpRemote = QStringLiteral("2019-1-7\\20190107000001\\bench.zip");
const QString kMd5Remote = QStringLiteral("bench_md5.zip"); // what the shop's MD5 leg asks about
const QString kHttpRemote = QStringLiteral("2019-1-7\\20190107000001\\photo\\bench.jpg");

std::unique_ptr<DevShop> g_shop;
QString g_local;  // the file
QString g_framed; // the frame header and the file, for libcurl's HTTP upload

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Legs
{
    std::map<std::string, std::vector<double>> seconds; // one per run
    int runs = 0;
    double median(const std::string &leg) const
    {
        const auto it = seconds.find(leg);
        return it == seconds.end() ? 0 : medianOf(it->second);
    }
    // Median over the runs of leg / (max(curl, md5sum) + shop's MD5).
    std::vector<double> ratiosToVerifiedBaseline(const std::string &leg) const
    {
        std::vector<double> r;
        for (int i = 0; i < runs; ++i)
            r.push_back(seconds.at(leg)[size_t(i)] /
                        (std::max(seconds.at("curl")[size_t(i)], seconds.at("md5sum")[size_t(i)]) +
                         seconds.at("shop md5")[size_t(i)]));
        std::sort(r.begin(), r.end());
        return r;
    }
    double ratioToVerifiedBaseline(const std::string &leg) const { return medianOf(ratiosToVerifiedBaseline(leg)); }
    double ratio(const std::string &leg, const std::string &base) const
    {
        std::vector<double> r;
        for (int i = 0; i < runs; ++i)
            r.push_back(seconds.at(leg)[size_t(i)] / seconds.at(base)[size_t(i)]);
        return medianOf(r);
    }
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

QString shopMd5(const QString &remote)
{
    const FormPost post = FormPost::uploadQueue(g_shop->host(), g_shop->httpPort());
    const QString reply =
        post.post(QString::fromLatin1(FtpTransfer::kMd5Path), QStringLiteral("dstfile=") + FormPost::escape(remote));
    return FormPost::value(reply, QStringLiteral("md5code="));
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
        legs.seconds[name].push_back(s);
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
    if (!ftp.upload(kMd5Remote, g_local, 0)) {
        state.SkipWithError("cannot place the file the shop's MD5 is asked for");
        return;
    }
    Legs &legs = g_results["ftp"];
    legs = Legs();
    const FormPost post = FormPost::uploadQueue(g_shop->host(), g_shop->httpPort());
    for (auto _ : state) {
        double dataPhase = 0;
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
                          dataPhase = since(t0);
                  });
                  QString md5;
                  return t.send(g_local, kFtpRemote, &md5) && t.md5Computed() && md5.size() == 32;
              }},
             {"curl", [] { return curlUpload(g_local, ftpUrl(QStringLiteral("bench_curl.zip")), true, kFileBytes); }},
             {"md5sum", [] { return md5sum(g_local); }},
             {"shop md5", [] { return shopMd5(kMd5Remote).size() == 32; }}});
        if (!ok)
            return;
        legs.seconds["data phase"].push_back(dataPhase);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["vs_baseline"] = legs.ratioToVerifiedBaseline("transfer");
}

// The send with the MD5 taken on the way (per hasher queue), and the send alone with the local
// MD5 taken while the shop computes its own, both with the shop's MD5 answer, against the same
// baseline as the verified upload.
void BM_FtpHashing(benchmark::State &state)
{
    const qint64 queue = state.range(0); // 0: hash beside the shop's MD5
    if (!g_shop || !g_shop->running()) {
        state.SkipWithError("devshop did not start");
        return;
    }
    FtpClient ftp(account());
    if (!ftp.upload(kMd5Remote, g_local, 0)) {
        state.SkipWithError("cannot place the file the shop's MD5 is asked for");
        return;
    }
    const std::string name = queue ? "ftp send hashing on the way, queue " + std::to_string(queue >> 10) + " KiB"
                                   : std::string("ftp send, then hashing beside the shop's MD5");
    Legs &legs = g_results[name];
    legs = Legs();
    for (auto _ : state) {
        const bool ok = runLegs(
            state, legs,
            {{"variant",
              [&] {
                  QString local;
                  if (queue) {
                      StreamHasher hasher(queue);
                      ftp.setReadHook([&](qint64, const char *d, qint64 n) { hasher.add(d, n); });
                      if (!ftp.upload(QStringLiteral("bench_hash.zip"), g_local, 0, nullptr, FtpTransfer::kBlockSize))
                          return false;
                      local = hasher.finish();
                      return shopMd5(QStringLiteral("bench_hash.zip")) == local;
                  }
                  ftp.setReadHook({});
                  if (!ftp.upload(QStringLiteral("bench_hash.zip"), g_local, 0, nullptr, FtpTransfer::kBlockSize))
                      return false;
                  QFuture<QString> mine = QtConcurrent::run([] { return filemd5::of(g_local); });
                  const QString remote = shopMd5(QStringLiteral("bench_hash.zip"));
                  return remote == mine.result();
              }},
             {"curl", [] { return curlUpload(g_local, ftpUrl(QStringLiteral("bench_curl.zip")), true, kFileBytes); }},
             {"md5sum", [] { return md5sum(g_local); }},
             {"shop md5", [] { return shopMd5(kMd5Remote).size() == 32; }}});
        if (!ok)
            return;
    }
    state.counters["vs_baseline"] = legs.ratioToVerifiedBaseline("variant");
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
    state.counters["vs_curl"] = legs.ratio("client", "curl");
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
    state.counters["vs_curl"] = legs.ratio("transfer", "curl");
}

BENCHMARK(BM_FtpVerifiedUpload)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpHashing)
    ->Arg(StreamHasher::kQueuedBytes)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(16 << 20)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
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

    std::printf("\nVerified upload of a 200 MiB file to devshop over loopback: median seconds; one "
                "connection, one thread; the file in the page cache (warm) for every leg\n");
    for (const auto &[what, legs] : g_results) {
        if (legs.runs == 0)
            continue;
        std::printf("  %s (%d runs):", what.c_str(), legs.runs);
        for (const auto &[leg, s] : legs.seconds)
            std::printf("  %s %.3f", leg.c_str(), medianOf(s));
        std::printf("\n");
    }
    const auto verified = [](const std::string &what, const std::string &leg) {
        const auto it = g_results.find(what);
        if (it == g_results.end() || !it->second.runs)
            return;
        const Legs &l = it->second;
        const std::vector<double> r = l.ratiosToVerifiedBaseline(leg);
        std::printf("  %s: %.3f s; baseline max(curl %.3f, md5sum %.3f) + shop's MD5 %.3f = %.3f s; ratio %.2f "
                    "(spread %.2f-%.2f; threads 1, warm)\n",
                    what.c_str(), l.median(leg), l.median("curl"), l.median("md5sum"), l.median("shop md5"),
                    std::max(l.median("curl"), l.median("md5sum")) + l.median("shop md5"), medianOf(r), r.front(),
                    r.back());
    };
    verified("ftp", "transfer");
    for (const auto &[what, legs] : g_results)
        if (what.rfind("ftp send", 0) == 0)
            verified(what, "variant");
    if (g_results.count("ftp") && g_results["ftp"].runs) {
        const Legs &l = g_results["ftp"];
        std::printf("  FTP data phase / curl: %.2f; after the data: %.3f s (look-up and the shop's MD5)\n",
                    l.ratio("data phase", "curl"), l.median("transfer") - l.median("data phase"));
    }
    for (const auto &[what, legs] : g_results)
        if (what.rfind("ftp data", 0) == 0 && legs.runs)
            std::printf("  %s: baseline curl %.3f s, ratio %.2f (threads 1, warm)\n", what.c_str(), legs.median("curl"),
                        legs.ratio("client", "curl"));
    if (g_results.count("http") && g_results["http"].runs)
        std::printf("  HTTP verified: baseline curl %.3f s, ratio %.2f (threads 1, warm)\n",
                    g_results["http"].median("curl"), g_results["http"].ratio("transfer", "curl"));
    return 0;
}
