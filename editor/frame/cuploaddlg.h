#pragma once
// The editor's upload dialog (a window without owner). It shows the order's run number and
// uploads the records of the edit session's upload list (the order's photos and edit files).
//
// The transfers themselves are not written yet: a cycle uploads nothing. startCycle() marks the
// dialog busy and finishes the cycle on the next turn of the event loop, leaving every record as
// it is; with notification on it then reports allUploaded(). Everything else here (the views, the
// order files in the list, pause and cancel) is what the transfers will build on.
#include "photorecord.h"

#include <QDialog>
#include <QRect>
#include <QString>
#include <QTimer>

class CUpLoadDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kLargeWidth = 458;
    static constexpr int kLargeHeight = 256;

    CUpLoadDlg();
    ~CUpLoadDlg() override;

    // Small view (the corner badge) at a place of the frame's screen; the dialog goes to it.
    void setSmallView(const QRect &rect);
    QRect smallViewRect() const { return m_smallRect; }
    // The large view: 458 x 256, centred on the screen and raised by 10 pixels. The small view
    // goes back to the last rectangle given to setSmallView().
    void openLargeView();
    void openSmallView();
    bool isLargeView() const { return m_large; }

    void setRunNumber(const QString &runNumber) { m_runNumber = runNumber; }
    QString runNumber() const { return m_runNumber; }
    void setMemo(const QString &memo) { m_memo = memo; }
    QString memo() const { return m_memo; }

    // The list it sends; it belongs to the edit session, which outlives the dialog.
    void setUploadList(PhotoList *list) { m_list = list; }
    PhotoList *uploadList() const { return m_list; }

    // Order files: sent unchanged (class 4), never written to the photo list file. Appending
    // without a list does nothing and gives false.
    bool appendOrderFile(const QString &source, const QString &remote);
    // Removes every order-file record; photo records stay as they are.
    void dropOrderFiles();

    // With notification on, allUploaded() is emitted when a cycle leaves no wanted record to
    // upload. The order step switches it on while it waits for its files.
    void setNotify(bool on) { m_notify = on; }
    bool notifies() const { return m_notify; }

    // Idle: no cycle is running.
    bool isIdle() const { return m_idle; }
    // Starts a cycle when idle; a running cycle goes on as it is.
    void startCycle();
    // Stops the running cycle; the list stays and a later cycle goes on with it.
    void pause();
    // Stops the running cycle, empties the list and clears the texts (run number and memo).
    void cancel();

signals:
    // Every wanted record of the list is uploaded (only with notification on).
    void allUploaded();

private:
    void finishCycle();

    QString m_runNumber;
    QString m_memo;
    PhotoList *m_list = nullptr;
    QRect m_smallRect;
    bool m_large = false;
    bool m_notify = false;
    bool m_idle = true;
    QTimer m_cycle; // the cycle's end, while no transfers exist
};
