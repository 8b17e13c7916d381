#pragma once
// "数据上传中,请稍等......": the order step waits here until the order's files are on the server.
// Shortly after it opens it hands the order files and the order summary to the upload dialog
// (which starts a cycle when idle) and from then on closes with OK as soon as the upload dialog
// reports that everything wanted is uploaded. While it waits, the upload tries a cycle that
// could not start (the shop's account query or folder creation failed) again after its retry
// delay.
// "取消下单" (and Esc, or closing the window) takes the order files out of the upload list again
// and closes with Cancel; photos stay in the list.
// A wanted photo whose file is gone would keep the wait open for ever: the upload holds it and
// the wait asks the customer, with the upload paused, to find it again (a folder where it is),
// to leave it out of the order, or to cancel the order.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

class CUpLoadDlg;
class PhotoUploadCycle;
class QLabel;
class QLineEdit;
class QPushButton;

class CWaitUploadDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 458;
    static constexpr int kHeight = 90;

    // `orderFiles` and `orderInfoPath` are local paths ('/'); on the server they go under
    // dateFolder\runNumber\ with their file names, the summary as "orderinfo.spf". Switches the
    // upload dialog's notification on.
    CWaitUploadDlg(CUpLoadDlg *upload, const QStringList &orderFiles, const QString &orderInfoPath,
                   const QString &dateFolder, const QString &runNumber, QWidget *parent = nullptr, int delayMs = 1000);
    ~CWaitUploadDlg() override;

    // The files are handed over and the upload's report is awaited.
    bool isArmed() const { return m_armed; }
    QPushButton *cancelButton() const { return m_cancel; }
    // "数据上传中,请稍等......", or what keeps the upload from going on and what is done about it.
    QLabel *stateLabel() const { return m_text; }
    static QString waitText() { return QStringLiteral("数据上传中,请稍等......"); }
    QLineEdit *focusEdit() const { return m_focus; }

    // The server name of a local file of the order.
    static QString remoteName(const QString &dateFolder, const QString &runNumber, const QString &localPath);

    // Cancels the order's upload wait (see above).
    void reject() override;

signals:
    // The files are in the upload list and the dialog waits for the upload's report.
    void handedOver();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void handOver();
    void onAllUploaded();
    void onSourceMissing(int index);
    void showState();

    PhotoUploadCycle *m_upload;
    QStringList m_files;
    QString m_orderInfo;
    QString m_dateFolder;
    QString m_runNumber;
    QTimer m_delay;
    bool m_armed = false;
    bool m_handedOver = false;
    bool m_asking = false;
    QLabel *m_text = nullptr;
    QPushButton *m_cancel = nullptr;
    QLineEdit *m_focus = nullptr;
};
