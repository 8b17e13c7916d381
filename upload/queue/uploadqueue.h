#pragma once
// The upload queue: the waiting package orders and the uploaded ones, and the cycle that takes
// the waiting ones one after the other: a tick of the queue timer picks the current row, its
// order goes to the transfer, a verified package is confirmed with the shop, and only then is
// the order recorded as uploaded. A failed order stays where it is and is tried again on the
// next tick. One order is in progress at a time.
//
// Nothing is written to the order index while an order is in progress, so a program that ends
// at any moment finds the order waiting at its next start, and the transfer resumes it by the
// size the server already holds. The one exception is the shop's answer to a confirmation that
// has been sent: the confirmation records it itself, whether or not the queue is still there, so
// the index never says "waiting" for an order the shop has charged.
#include "datadir.h"
#include "formpost.h"
#include "orderconfirmation.h"
#include "ordertransfer.h"
#include "queuelistmodel.h"
#include "speedmeter.h"
#include "uploadlog.h"

#include <QDate>
#include <QObject>
#include <QTimer>

struct QueueDelays
{
    int firstTickMs = 2000;   // the queue timer after the queue was made
    int successTickMs = 2000; // after a confirmed order
    int failureTickMs = 2000; // after a failed order
    int skipTickMs = 1000;    // after a paused row
    int refusedTickMs = 1000; // after a refused confirmation
    int confirmWaitMs = 1000; // between the verified package and its confirmation
    int warningMs = 1000;     // before the network warning
    int speedTickMs = 1000;   // the speed display
    TransferDelays transfer;
};

class UploadQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWarnEvery = 10; // every tenth failed order brings the network warning

    // Texts of the status line and of the status column.
    static QString idleText() { return QStringLiteral("上传空闲"); }
    static QString loadedRowText() { return QStringLiteral("等待处理"); }
    static QString insertedRowText() { return QStringLiteral("等待上传"); }
    static QString uploadingRowText() { return QStringLiteral("上传中......"); }
    static QString pausedRowText() { return QStringLiteral("暂停上传"); }
    static QString failedRowText() { return QStringLiteral("上传失败"); }
    static QString uploadedRowText() { return QStringLiteral("上传成功"); }
    static QString noDataText() { return QStringLiteral("目前没有数据在上传"); }

    explicit UploadQueue(const QueueDelays &delays = QueueDelays(), QObject *parent = nullptr);
    ~UploadQueue() override;

    // The shop server of the queue's form posts (and the account's first host).
    void setServer(const QString &host, int port = 80);
    // The data directory (ending with '/'): its order indexes and its upload log "log.txt".
    void setDataDir(const QString &dataDir);
    DataDir dataDir() const { return m_dir; }
    UploadLog log() const { return m_log; }

    QueueListModel *pendingList() { return &m_pending; }
    QueueListModel *finishedList() { return &m_finished; }
    const QueueListModel *pendingList() const { return &m_pending; }
    const QueueListModel *finishedList() const { return &m_finished; }

    // Both lists filled from the order indexes of the seven days before `today` and of today:
    // waiting orders "等待处理", uploaded ones "上传成功".
    void load(const QDate &today);
    // Every waiting order abandoned in its index (bvalue 0, status 0); the waiting list emptied.
    void abandonPending();
    // An order the main program has just registered, appended as "等待上传". False when its
    // entry names no order that can be sent.
    bool insertNewOrder(int section, const QString &dateFolder);

    // Arms the queue timer; the first tick comes after the first-tick delay. Until then the queue
    // sends nothing and asks nothing, whatever it holds (the customer may still be deciding
    // whether its waiting orders go at all).
    void start();
    bool isStarted() const { return m_started; }
    // Stops everything at once and writes nothing; a confirmation already sent still records the
    // shop's answer.
    void shutdown();

    // The queue takes orders only while enabled (on after it is made).
    bool isEnabled() const { return m_enabled; }
    // Off: a transfer in progress is aborted (the order waits again; a confirmation under way
    // finishes). On: the queue goes on from its current row.
    void setEnabled(bool on);

    // An order is in progress: picked, sending, or being confirmed.
    bool isWorking() const { return m_phase != Phase::Idle; }
    int currentIndex() const { return m_current; }
    int failures() const { return m_failures; }
    bool tickArmed() const { return m_tick.isActive(); }

    QString statusText() const { return m_statusText; }
    const SpeedMeter &meter() const { return m_meter; }
    QString amountText() const { return m_amountText; }
    QString speedText() const { return m_speedText; }
    int percent() const { return m_percent; }

    OrderTransfer *transfer() { return &m_transfer; }

signals:
    void statusTextChanged(const QString &text);
    // The amount text, the percentage or the speed text changed.
    void progressChanged();
    void enabledChanged(bool enabled);

private:
    enum class Phase { Idle, Picking, Sending, Confirming };

    void restartTick(int ms);
    void onTick();
    void pickCurrent();
    void advance();
    void setStatus(const QString &text);
    void resetProgress();
    void stopSpeed();
    int currentRow() const;

    void onAttemptStarted(qint64 total);
    void onBytesWritten(qint64 bytes);
    void onAttemptFailed();
    void onPackageMissing(const QString &path);
    void onUploaded(const QString &md5);
    void onOrderFailed();
    void confirm();
    void onConfirmed(OrderConfirmation::Outcome outcome);
    void onSpeedTick();
    void onWarning();

    QueueDelays m_delays;
    DataDir m_dir;
    UploadLog m_log;
    FormPost m_post;

    QueueListModel m_pending;
    QueueListModel m_finished;
    int m_current = 0;
    int m_failures = 0;
    bool m_enabled = true;
    bool m_started = false;
    Phase m_phase = Phase::Idle;
    QueueItem m_item; // the order in progress

    QString m_statusText;
    QString m_amountText;
    QString m_speedText;
    int m_percent = 0;
    SpeedMeter m_meter;

    QTimer m_tick;
    QTimer m_confirmWait;
    QTimer m_warning;
    QTimer m_speed;
    OrderTransfer m_transfer;
    DetachedJobs m_jobs;
};
