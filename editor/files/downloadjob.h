#pragma once
// The download dialog's engine: fetches one URL into one local file on a worker thread, retries a
// failed attempt, gives up after the eleventh failure. The dialog window only shows what this
// object reports and forwards the Cancel button.
//
// The original drives this with window timers that the worker starts on the dialog; here every
// timer is a single-shot QTimer on the user-interface thread, started when the worker's queued
// report arrives. Delays are parameters so tests run the whole cycle in milliseconds.
#include "detachedjobs.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class QTimer;

struct DownloadDelays
{
    int firstAttemptMs = 100; // timer 8000 after the dialog opens
    int retryMs = 3000;       // timer 8000 after a counted failure
    int statusMs = 50;        // timer 1000 after a chunk
    int successMs = 100;      // timer 2000 after success
    int failureMs = 100;      // timer 3000 after a failed attempt
    int stoppedMs = 100;      // timer 4000 after a transfer stopped by Cancel
    // A server that sends nothing for this long ends the attempt (it then counts as failed);
    // without it a stalled line would keep the dialog open for good. 0 waits for ever.
    int idleTimeoutMs = 60000;
};

class DownloadJob : public QObject
{
    Q_OBJECT
public:
    enum Variant { TemplateDownload, ItemDownload };

    // Timer ids of the dialog.
    static constexpr int TIMER_START_ATTEMPT = 8000;
    static constexpr int TIMER_SHOW_STATUS = 1000;
    static constexpr int TIMER_SUCCESS = 2000;
    static constexpr int TIMER_FAILURE = 3000;
    static constexpr int TIMER_STOPPED = 4000;
    // The stop request the Cancel button sends to the worker.
    static constexpr int WM_STOP_REQUEST = 0x806;

    static constexpr int kMaxFailures = 10;  // the eleventh failure ends the dialog
    static constexpr int kChunkBytes = 1023; // what one read hands to the file
    static constexpr int kBufferBytes = 1024;
    static constexpr int kDefaultPort = 80;
    // What a download may bring, by kind: a template package unpacks to at most 256 MiB (and is
    // no larger packed); a library item is one picture or a small package of one.
    static constexpr qint64 kMaxTemplateBytes = qint64(256) << 20;
    static constexpr qint64 kMaxItemBytes = qint64(64) << 20;
    static const QByteArray &userAgent();     // "http-get-kovelzel"
    static const QByteArray &requestHeader(); // "Content-Type:application/x-www-form-urlencoded"

    explicit DownloadJob(Variant variant = TemplateDownload, const DownloadDelays &delays = DownloadDelays(),
                         QObject *parent = nullptr);
    ~DownloadJob() override; // stops the worker

    // Set by the caller before start().
    void setUrl(const QString &url) { m_url = url; }
    void setLocalPath(const QString &path) { m_localPath = path; }
    // The most a download may bring (by its Content-Length and by the bytes counted); the
    // variant's limit unless set. A larger one is stopped, its part removed and the customer told.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    qint64 sizeLimit() const { return m_sizeLimit; }
    // Whether the drive of `localFile` has room for `bytes` more (the free-space figure of
    // DiskSpace; true when that figure is not known).
    static bool hasRoomFor(const QString &localFile, qint64 bytes);
    // What the customer is told when a download is stopped for its size or for want of room.
    static QString tooLargeText(qint64 limitBytes);
    static QString noRoomText(qint64 neededBytes, qint64 freeMegabytes);

    QString url() const { return m_url; }
    QString localPath() const { return m_localPath; }
    Variant variant() const { return m_variant; }

    // The dialog opened: the first attempt starts after the first-attempt delay.
    void start();
    // The Cancel button: stops the running transfer at once, also while the server is silent
    // (what arrived stays in the file). The dialog then ends with Cancel. Without a running
    // worker it does nothing.
    void requestCancel();
    // Stops the worker at once; from then on it writes nothing and reports nothing.
    void stopWorker();

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_succeeded; }
    // Item variant: false when the local file already had the server's length.
    bool isNewFile() const { return m_newFile; }
    int failures() const { return m_failures; }
    QString statusText() const { return m_statusText; }
    qint64 contentLength() const { return m_contentLength; }
    qint64 received() const { return m_received; }
    bool workerRunning() const { return bool(m_attempt); }

    // "http://host[:port]/path" -> host, port, "/path". The scheme is removed only when present,
    // the host is the text before the first "/"; without a valid ":port" the port is 80.
    static void splitUrl(const QString &url, QString *host, int *port, QString *objectPath);
    // The request path as it goes on the wire: GBK, with blanks, controls and bytes above 0x7e
    // percent-escaped (the server decodes them back).
    static QByteArray encodePath(const QString &objectPath);

signals:
    void statusTextChanged(const QString &text); // shown by the status control (6016)
    void rangeChanged(int minimum, int maximum); // the percentage bar, in kilobytes
    void positionChanged(int position);
    void chunkWritten(qint64 bytes, qint64 received); // each piece written to the file
    void finished(bool ok);                           // OK or Cancel of the dialog

private:
    struct Attempt;
    enum Outcome { AttemptSucceeded, AttemptFailed, AttemptStopped, AttemptTooLarge, AttemptNoRoom };

    void startTimer(int id, int ms);
    void onTimer(int id);
    void startAttempt();
    void countFailure();
    void finish(bool ok);
    // Reports from the worker, delivered on this object's thread.
    void workerRange(int generation, qint64 contentLength);
    void workerChunk(int generation, qint64 bytes, qint64 received);
    void workerDone(int generation, Outcome outcome, bool sameLength, qint64 length);

    Variant m_variant;
    DownloadDelays m_delays;
    QString m_url;
    QString m_localPath;
    qint64 m_sizeLimit = 0;

    int m_failures = 0;
    bool m_newFile = true;
    bool m_started = false;
    bool m_finished = false;
    bool m_succeeded = false;
    qint64 m_contentLength = -1;
    qint64 m_received = 0;
    QString m_statusText;
    int m_generation = 0;
    std::shared_ptr<Attempt> m_attempt;
    QHash<int, QTimer *> m_timers;
    // The attempts' threads. An attempt reports under its own lock, so that a stopped one
    // neither writes nor reports from then on.
    DetachedJobs m_jobs{this};
};
