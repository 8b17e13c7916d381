#pragma once
// The editor's photo upload: the records of the edit session's upload list, the order's photos
// and, when the order is sent, its edit files, go one at a time over HTTP to the shop. The upload
// dialog shows this object's state; the order step waits on its report.
//
// A cycle starts with the account query (once in the object's life, which is the program's run)
// and the creation of the order's folders on the server; then the first wanted record that is not
// uploaded yet goes, as a job of its own: a photo re-encoded to its print size into the order's
// "photo/<index>.jpg" first, an order file as it is. A record counts as uploaded only when the
// transfer and the server's size check both said so. After a success the next record goes; after
// a failure the first wanted one not uploaded (perhaps the same) is tried again, and 80 failures
// in a cycle rest the upload for five seconds before a new cycle.
//
// The list belongs to the edit session; it is changed only on this object's thread, and a job
// works on copies of the record's fields. A record changed or dropped while it is being uploaded
// has its transfer stopped at the next chunk (a failed attempt). Pause and cancel take effect at
// once: the stopped job is let go, and the next job takes the upload channel only once the
// stopped one has given it up, so there is never more than one transfer.
#include "detachedjobs.h"
#include "photorecord.h"
#include "serveraddress.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <mutex>
#include <set>

class EditSession;
class HttpTransfer;

// The cycle's timings; the defaults are the system's own.
struct UploadDelays
{
    int speedMs = 1000;       // the speed display's tick
    int restMs = 5000;        // the rest after 80 failed attempts
    int retryMs = 5000;       // while the order waits: a cycle that could not start goes again
    int stillStopMs = 120000; // no bytes this long: the speed display stops
    int failuresBeforeRest = 80;
};

class PhotoUploadCycle : public QObject
{
    Q_OBJECT
public:
    // Where the records go and where their files are.
    struct Target
    {
        ServerAddress server; // the shop's web host: the form posts and the uploads
        QString programDir;   // ends with '/': the upload channel's user agent "<dir>Atrium.exe"
        QString orderFolder;  // local, ends with '/': photos are re-encoded into its "photo/"
        QString dateFolder;   // "2019-1-7": the server's folders
        QString runNumber;
        QString photoListPath; // "upload.spf"; empty: nothing is written
    };

    // What keeps the upload from going on, for the customer.
    enum class Trouble {
        None,
        Unreachable, // the shop did not answer at all
        Refused,     // the shop answered, but not with its yes
        Resting,     // many failed attempts: a rest before a new cycle
    };

    explicit PhotoUploadCycle(const UploadDelays &delays = {}, QObject *parent = nullptr);
    ~PhotoUploadCycle() override;

    const UploadDelays &delays() const { return m_delays; }

    // The list it sends; it belongs to the edit session, which outlives this object.
    void setUploadList(PhotoList *list) { m_list = list; }
    PhotoList *uploadList() const { return m_list; }
    // Where the records go; with a session attached it is read from the session whenever it is
    // used (a cycle start, a write of the photo list file), so it is never older than the
    // session's order.
    void setTarget(const Target &target) { m_target = target; }
    Target target() const;
    // The session's list, order and placement notices: a photo appended, changed (new source or
    // print size) or no longer wanted reaches the upload, and a released order cancels it.
    void attachSession(EditSession *session);
    EditSession *session() const { return m_session; }

    // Order files: sent unchanged (class 4), never written to the photo list file. Appending
    // without a list does nothing and gives false.
    bool appendOrderFile(const QString &source, const QString &remote);
    // Removes every order-file record (a running transfer of one is stopped); photo records stay.
    void dropOrderFiles();

    // With notification on, allUploaded() is emitted when an upload leaves no wanted record to
    // upload, and a cycle that could not start is tried again after the retry delay. The order
    // step switches it on while it waits for its files.
    void setNotify(bool on);
    bool notifies() const { return m_notify; }

    // The placement notices, also for the photo-print window's records.
    // Record `index` took a new source or print size: it is wanted and goes again.
    void photoChanged(int index);
    // Record `index` is no longer wanted; a running transfer of it is stopped.
    void photoRemoved(int index);
    // Record `index` was just appended: written whole to the photo list file, then uploaded.
    void photoAppended(int index);
    // The numbered notices of the photo-print window: 0x81a (index, any) appended; 0x7f2 (index,
    // -1 or -2) changed; 0x7f2 (index, index) no longer wanted. False for any other message or an
    // index outside the list.
    bool handleMessage(uint message, qintptr wParam, qintptr lParam);

    // Idle: no cycle is running.
    bool isIdle() const { return m_idle; }
    // Starts a cycle when idle; a running cycle goes on as it is.
    void startCycle();
    // Stops the running cycle; the list stays and a later cycle goes on with it.
    void pause();
    // Stops the running cycle, empties the list and clears the texts.
    void cancel();

    // A wanted record whose file is gone (a placed photo's backup deleted, a print photo moved)
    // cannot go: it is held out of the cycle and reported (sourceMissing) until it takes a file
    // again or is left out; every new cycle looks again. The first one held, -1 for none.
    int missingRecord() const;
    // Looks for the file of held record `index` in `folder`: the session relinks a placed photo
    // (its original, or a file of its name there); any other record takes the file of its name
    // there. True when the record has a file again; it then goes with the next cycle.
    bool findMissing(int index, const QString &folder);
    // The held record `index` is no longer wanted: the order goes without it.
    void leaveOut(int index);
    // The name the customer knows record `index` by: the file name of the photo placed (not of
    // its backup), else of the record's file.
    QString recordName(int index) const;

    // A wanted record is not uploaded yet.
    bool hasWanted() const { return anyWanted(); }

    // The failed attempts of the cycle so far.
    int failures() const { return m_failures; }

    // --- what the views show ---
    // The file on the channel: its name, its size and the bytes written so far; no name while
    // the channel carries nothing.
    QString channelName() const { return m_name; }
    qint64 channelTotal() const { return m_total; }
    qint64 channelDone() const { return m_done; }
    // The overall state: the share done, the speed, or what keeps the upload from going on.
    QString stateText() const { return m_stateText; }
    // The speed of the last second ("上传速度:..."), empty before the first.
    QString speedLabelText() const { return m_speedLabel; }
    // The small view's text: the speed, "上传空闲", or a word about the trouble.
    QString smallText() const { return m_smallText; }
    // The speed display ticks (from a cycle start until bytes stood still too long).
    bool showsSpeed() const { return m_speedTimer.isActive(); }
    Trouble trouble() const { return m_trouble; }
    // When the next attempt starts by itself; invalid when none is planned.
    QDateTime nextAttempt() const { return m_nextAttempt; }
    // The trouble told to the customer: what is wrong and what the program does about it (the
    // order's wait shows it); the short form fits the upload dialog's state line.
    QString troubleText() const { return troubleText(m_trouble, m_nextAttempt); }
    QString troubleShortText() const { return troubleShortText(m_trouble, m_nextAttempt); }
    static QString troubleText(Trouble trouble, const QDateTime &nextAttempt);
    static QString troubleShortText(Trouble trouble, const QDateTime &nextAttempt);

    // The speed average after a second that moved `bytes`: kb = bytes / 1000; the average takes
    // kb when it is no less, else (kb + average) / 2; below 0.1 it is 0.
    static double nextAverage(double average, qint64 bytes);
    // The speed text of an average (the number shown is 1.1 times it).
    static QString speedText(double average);
    // The small view's figure of an average: "%.2fkb", without the decimals from 10000 on (so
    // the badge never holds more than smallSpeedWorstCases() do).
    static QString smallSpeedText(double average);
    static QStringList smallSpeedWorstCases();
    static QString idleText() { return QStringLiteral("上传空闲"); }

signals:
    // Every wanted record of the list is uploaded (only with notification on).
    void allUploaded();
    // A cycle could not start: an empty list, or the shop refused the account query or the
    // order's folders (or did not answer).
    void cycleNotStarted();
    // A transfer of record `index` ended: uploaded and verified, or failed (or stopped).
    void recordUploaded(int index);
    void attemptFailed(int index);
    // The channel took a file, moved bytes, or was cleared.
    void channelChanged();
    // The state text, the speed or the small view's text changed.
    void displayChanged();
    // A cancel cleared every text (the dialog clears the run number and the memo with them).
    void textsCleared();
    // Record `index` is wanted but its file is gone (see missingRecord()).
    void sourceMissing(int index);
    // The order step took its files back: its wait is over without a sent order.
    void orderFilesDropped();

private:
    void takeTarget();
    // The cycle's steps.
    void beginStart();
    void startDone(bool ok, bool reached);
    bool startNext();
    void launch(int index);
    void transferBegun(qint64 total, const QString &name);
    void transferProgress(qint64 bytes);
    void transferEnded(bool ok, bool reached);
    void transferDone(bool ok);
    // Runs `work` as the one job on the upload channel.
    template <class Work> void runJob(Work &&work);
    // The running job is stopped and let go; a record it carried is given back as not uploaded.
    void letGo();
    // The record being uploaded changed: its transfer is stopped and its outcome is a failure.
    void stopRunning();
    int indexOf(const CPhotoRecord *record) const;
    bool anyWanted() const;
    void writeStatus(int index);
    void setTrouble(Trouble trouble, int retryInMs);
    void clearTrouble();
    void setStateText(const QString &text);
    void clearChannel();
    void clearTexts();
    void speedTick();

    UploadDelays m_delays;
    Target m_target;
    EditSession *m_session = nullptr;
    PhotoList *m_list = nullptr;
    bool m_notify = false;
    bool m_idle = true;
    bool m_accountChecked = false;
    int m_finished = 0;
    int m_failures = 0;

    // The channel: the job running now (a cycle start or a transfer) and what it stands for.
    bool m_busy = false;               // a job runs and its report drives the cycle
    CPhotoRecord *m_running = nullptr; // the record being uploaded; null once it left the list
    bool m_changed = false;            // the running record changed since its transfer began
    std::shared_ptr<HttpTransfer> m_transfer;
    std::shared_ptr<std::mutex> m_channel = std::make_shared<std::mutex>(); // held by the job that runs

    // The display.
    QString m_name;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_secondBytes = 0;
    double m_average = 0;
    QElapsedTimer m_still; // since the last second that moved bytes
    QString m_stateText;
    QString m_speedLabel;
    QString m_smallText = idleText();
    Trouble m_trouble = Trouble::None;
    QDateTime m_nextAttempt;
    QTimer m_speedTimer; // timer 1000
    QTimer m_restTimer;  // timer 2000
    QTimer m_retryTimer;
    std::set<const CPhotoRecord *> m_missing; // held: their files are gone

    DetachedJobs m_jobs; // last: stopped first when this object goes
};
