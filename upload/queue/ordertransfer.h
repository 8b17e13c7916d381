#pragma once
// One order's package to the shop, attempt after attempt: the upload account asked before every
// attempt, the order's folders made before the first, then the FTP transfer with resume and
// verification on a thread of its own. Up to ten attempts, a pause between them. Reports on the
// owner's thread; one order at a time.
#include "detachedjobs.h"
#include "formpost.h"
#include "ftpclient.h"
#include "queueitem.h"
#include "uploadlog.h"

#include <QObject>
#include <QTimer>

#include <memory>

struct TransferDelays
{
    int startMs = 500;  // from the order's start to its first attempt
    int retryMs = 1000; // after a failed attempt
};

class OrderTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 10;
    static constexpr const char *kDefaultUser = "kovel";
    static constexpr int kDefaultPort = 21;

    explicit OrderTransfer(const TransferDelays &delays = TransferDelays(), QObject *parent = nullptr);
    ~OrderTransfer() override;

    // The queue's form post; its host is where the account points until the shop names one.
    void setPost(const FormPost &post);
    void setLog(const UploadLog &log) { m_log = log; }
    // The upload account as the last account reply left it.
    FtpAccount account() const { return m_account; }

    // The order becomes the current one with no attempt counted; the first attempt follows after
    // the start delay.
    void start(const QueueItem &item);
    // Ends the current order at once: a running attempt is aborted and reports nothing more.
    void stop();

    bool isBusy() const { return m_busy; }
    int failedAttempts() const { return m_failed; }
    QueueItem current() const { return m_item; }

signals:
    // An attempt starts sending; `total` is the package's size.
    void attemptStarted(qint64 total);
    // Bytes just written, or found on the server already.
    void bytesWritten(qint64 bytes);
    // The package is missing or empty on this computer (then the attempt counts as failed).
    void packageMissing(const QString &path);
    void attemptFailed(int failedAttempts);
    // The server holds the package whole and verified.
    void uploaded(const QString &localMd5);
    // The order failed: its first account query or its folders, or ten attempts.
    void orderFailed();
    // A message of the transfer for the user (the package gave no more bytes before its size).
    void notice(const QString &text);

private:
    struct Attempt;
    enum class Outcome { AccountRefused, FoldersFailed, Missing, Failed, Uploaded };

    void runAttempt();
    void attemptDone(int generation, Outcome outcome, const FtpAccount &account, const QString &md5);
    void countFailure();

    TransferDelays m_delays;
    FormPost m_post;
    UploadLog m_log;
    FtpAccount m_account;
    QueueItem m_item;
    int m_failed = 0;
    int m_generation = 0;
    bool m_first = true;
    bool m_busy = false;
    QTimer m_startTimer;
    QTimer m_retryTimer;
    std::shared_ptr<Attempt> m_attempt;
    DetachedJobs m_jobs;
};
