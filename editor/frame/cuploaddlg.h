#pragma once
// The editor's upload dialog (a window without owner). It shows the order's run number and
// uploads the records of the edit session's upload list, the order's photos and, when the order
// is sent, its edit files, one at a time over HTTP to the shop.
//
// A cycle starts with the account query (once in the dialog's life, which is the program's run)
// and the creation of the order's folders on the server; then the first wanted record that is not
// uploaded yet goes, on a transfer thread of its own: a photo re-encoded to its print size into
// the order's "photo/<index>.jpg" first, an order file as it is. A record counts as uploaded only
// when the transfer and the server's size check both said so. After a success the next record
// goes; after a failure the first wanted one not uploaded (perhaps the same) is tried again, and
// 80 failures in a cycle rest the upload for five seconds before a new cycle.
//
// The list belongs to the edit session; the dialog changes it only on the window thread, and a
// transfer thread works on copies of the record's fields. A record changed or dropped while it is
// being uploaded has its transfer stopped at the next chunk (a failed attempt). Pause and cancel
// take effect at once: the stopped transfer is let go and a new cycle waits until its thread
// has ended, so there is never more than one transfer.
#include "photorecord.h"
#include "serveraddress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

class EditSession;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class UploadThread;

// The dialog's timings; the defaults are the system's own.
struct UploadDelays
{
    int speedMs = 1000;       // the speed display's tick
    int restMs = 5000;        // the rest after 80 failed attempts
    int stillStopMs = 120000; // no bytes this long: the speed display stops
    int failuresBeforeRest = 80;
};

class CUpLoadDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kLargeWidth = 458;
    static constexpr int kLargeHeight = 256;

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

    explicit CUpLoadDlg(const UploadDelays &delays = {});
    ~CUpLoadDlg() override;

    // Small view (the corner badge) at a place of the frame's screen; the dialog goes to it.
    void setSmallView(const QRect &rect);
    QRect smallViewRect() const { return m_smallRect; }
    // The large view: 458 x 256, centred on the screen and raised by 10 pixels. The small view
    // goes back to the last rectangle given to setSmallView().
    void openLargeView();
    void openSmallView();
    bool isLargeView() const { return m_large; }

    void setRunNumber(const QString &runNumber);
    QString runNumber() const;
    void setMemo(const QString &memo);
    QString memo() const;

    // The list it sends; it belongs to the edit session, which outlives the dialog.
    void setUploadList(PhotoList *list) { m_list = list; }
    PhotoList *uploadList() const { return m_list; }
    // Where the records go; read again from the session at every cycle start when one is
    // attached.
    void setTarget(const Target &target) { m_target = target; }
    Target target() const { return m_target; }
    // The session's list, order and placement notices: a photo appended, changed (new source or
    // print size) or no longer wanted reaches the upload, and a released order cancels it.
    void attachSession(EditSession *session);

    // Order files: sent unchanged (class 4), never written to the photo list file. Appending
    // without a list does nothing and gives false.
    bool appendOrderFile(const QString &source, const QString &remote);
    // Removes every order-file record (a running transfer of one is stopped); photo records stay.
    void dropOrderFiles();

    // With notification on, allUploaded() is emitted when an upload leaves no wanted record to
    // upload. The order step switches it on while it waits for its files.
    void setNotify(bool on) { m_notify = on; }
    bool notifies() const { return m_notify; }

    // The placement notices, also for the photo-print window's records.
    // Record `index` took a new source or print size: it is wanted and goes again.
    void photoChanged(int index);
    // Record `index` is no longer wanted; a running transfer of it is stopped.
    void photoRemoved(int index);
    // Record `index` was just appended: written whole to the photo list file, then uploaded.
    void photoAppended(int index);
    // The numbered notices of the photo-print window, which knows this dialog only as a window:
    // 0x81a (index, any) appended; 0x7f2 (index, -1 or -2) changed; 0x7f2 (index, index) no
    // longer wanted. False for any other message or an index outside the list.
    Q_INVOKABLE bool handleMessage(uint message, qintptr wParam, qintptr lParam);

    // Idle: no cycle is running.
    bool isIdle() const { return m_idle; }
    // Starts a cycle when idle; a running cycle goes on as it is.
    void startCycle();
    // Stops the running cycle; the list stays and a later cycle goes on with it.
    void pause();
    // Stops the running cycle, empties the list and clears the texts (run number and memo).
    void cancel();

    // What the views show, for the windows' tests.
    QString smallText() const { return m_smallText; }
    QLineEdit *stateEdit() const { return m_state; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *amountEdit() const { return m_amount; }
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *speedLabel() const { return m_speed; }
    QPushButton *detailsButton() const { return m_details; }
    QPushButton *hideButton() const { return m_hide; }
    // The failed attempts of the cycle so far.
    int failures() const { return m_failures; }
    // The speed display ticks (from a cycle start until bytes stood still too long).
    bool showsSpeed() const { return m_speedTimer.isActive(); }

    // The speed average after a second that moved `bytes`: kb = bytes / 1000; the average takes
    // kb when it is no less, else (kb + average) / 2; below 0.1 it is 0.
    static double nextAverage(double average, qint64 bytes);
    // The speed text of an average (the number shown is 1.1 times it).
    static QString speedText(double average);

signals:
    // Every wanted record of the list is uploaded (only with notification on).
    void allUploaded();
    // A cycle could not start: an empty list, or the shop refused the account query or the
    // order's folders.
    void cycleNotStarted();
    // A transfer of record `index` ended: uploaded and verified, or failed.
    void recordUploaded(int index);
    void attemptFailed(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void reject() override;

private:
    void buildControls();
    void showView();
    void takeTarget();
    // The cycle's steps.
    void beginStart();
    void startDone(bool ok);
    bool startNext();
    void launch(int index);
    void transferBegun(qint64 total, const QString &name);
    void transferProgress(qint64 bytes);
    void transferDone(bool ok);
    // Runs a transfer thread as the one of the dialog.
    void launch(UploadThread *t);
    // Starts the cycle that waited for the last transfer thread to end.
    void startWaitingCycle();
    void threadEnded();
    // The running transfer is stopped; its report no longer drives the cycle.
    void letGo();
    // The record being uploaded changed: its transfer is stopped and its outcome is a failure.
    void stopRunning();
    int runningIndex() const;
    bool anyWanted() const;
    void writeStatus(int index);
    void clearChannel();
    void clearTexts();
    void speedTick();

    UploadDelays m_delays;
    Target m_target;
    EditSession *m_session = nullptr;
    PhotoList *m_list = nullptr;
    QRect m_smallRect;
    bool m_large = false;
    bool m_notify = false;
    bool m_idle = true;
    bool m_accountChecked = false;
    int m_finished = 0;
    int m_failures = 0;

    // The channel: the thread running now (a cycle start or a transfer) and what it stands for.
    UploadThread *m_thread = nullptr;
    bool m_live = false;               // its report drives the cycle (not after pause or cancel)
    bool m_startWaiting = false;       // a cycle waits for the stopped thread to end
    CPhotoRecord *m_running = nullptr; // the record being uploaded; null once it left the list
    bool m_changed = false;            // the running record changed since its transfer began
    quint64 m_epoch = 0;               // a cancel makes every running report stale
    quint64 m_threadEpoch = 0;

    // The display.
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_secondBytes = 0;
    double m_average = 0;
    QElapsedTimer m_still; // since the last second that moved bytes
    QString m_smallText;
    QTimer m_speedTimer; // timer 1000
    QTimer m_restTimer;  // timer 2000
    QPoint m_dragFrom;

    QLineEdit *m_run = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_details = nullptr;
    QLineEdit *m_state = nullptr;
    QProgressBar *m_bar = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_amount = nullptr;
    QProgressBar *m_bar1 = nullptr;
    QLineEdit *m_name1 = nullptr;
    QLineEdit *m_amount1 = nullptr;
    QLabel *m_speed = nullptr;
    QPushButton *m_hide = nullptr;
    QList<QWidget *> m_largeControls;
};
