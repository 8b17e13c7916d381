#pragma once
// Shared by HttpClient and FtpClient: runs one easy handle so that an abort request takes effect
// within a fraction of a second even while the transfer waits on a silent peer, and so that a
// peer that stays silent ends the call after a time-out of millisecond resolution (libcurl's own
// low-speed and response time-outs count in whole seconds).
#include <curl/curl.h>

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

// Byte traffic of one operation: the callbacks that see bytes move (headers and FTP replies, body
// pieces, upload reads, progress with new counts) call touch(); curlPerform ends the call once
// nothing moved for idleMs.
struct CurlWatch
{
    int idleMs = 0; // 0: no limit
    quint64 events = 0;
    bool stalled = false; // set when the call ended for silence
    void touch() { ++events; }
};

// The progress callback's part that both clients share, as the base of an operation's state: an
// abort request stops the transfer, moved bytes touch the watch, and a new count of done bytes is
// reported to the caller, whose false stops the transfer too (stoppedByCaller).
struct CurlProgress
{
    const std::atomic_bool *abort = nullptr;
    CurlWatch watch;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    qint64 lastDone = -1;
    bool stoppedByCaller = false;

    // What the progress callback returns (0 goes on, 1 stops); `report()` is called when `done`
    // changed.
    template <typename Report> int step(curl_off_t dlnow, curl_off_t ulnow, qint64 done, Report &&report)
    {
        if (abort->load())
            return 1;
        if (dlnow != lastDown || ulnow != lastUp) {
            lastDown = dlnow;
            lastUp = ulnow;
            watch.touch();
        }
        if (done != lastDone) {
            lastDone = done;
            if (!report()) {
                stoppedByCaller = true;
                return 1;
            }
        }
        return 0;
    }
};

// One easy handle with its list of header or command lines and its error text, freed on every
// way out.
struct CurlEasy
{
    CURL *curl = curl_easy_init();
    curl_slist *lines = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    CurlEasy() = default;
    CurlEasy(const CurlEasy &) = delete;
    CurlEasy &operator=(const CurlEasy &) = delete;
    ~CurlEasy()
    {
        if (curl)
            curl_easy_cleanup(curl);
        curl_slist_free_all(lines);
    }
    void addLine(const QByteArray &line) { lines = curl_slist_append(lines, line.constData()); }
};

// Like curl_easy_perform; returns CURLE_ABORTED_BY_CALLBACK once `abort` is set and
// CURLE_OPERATION_TIMEDOUT (with watch->stalled) after watch->idleMs without traffic.
CURLcode curlPerform(CURL *easy, const std::atomic_bool &abort, CurlWatch *watch = nullptr);
