#pragma once
// The modal download dialog (templates 6012 and 6143): shows what its DownloadJob reports and
// forwards Cancel to it. Run it with exec(): Accepted when the local file holds the server's
// content, Rejected when the user cancelled or every attempt failed.
#include "downloadjob.h"

#include <QDialog>

class QLabel;
class QPushButton;
class PercentBar;

class DownloadDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD_TEMPLATE_DOWNLOAD = 6012;
    static constexpr int IDD_ITEM_DOWNLOAD = 6143;
    static constexpr int IDC_PERCENT_BAR = 6014;
    static constexpr int IDC_STATUS = 6016;
    static constexpr int IDC_EMPTY_TEXT = 6017;
    static constexpr int IDC_HIDDEN_EDIT = 6018;
    static constexpr int IDC_HIDDEN_LIST = 6019;
    static constexpr int IDCANCEL = 2;
    static constexpr int kItemStatusChars = 100;

    explicit DownloadDlg(DownloadJob::Variant variant, QWidget *parent = nullptr,
                         const DownloadDelays &delays = DownloadDelays());
    ~DownloadDlg() override; // stops the worker

    void setUrl(const QString &url) { m_job->setUrl(url); }
    void setLocalPath(const QString &path) { m_job->setLocalPath(path); }
    // Item variant: false when the file was already complete and nothing was fetched.
    bool isNewFile() const { return m_job->isNewFile(); }

    DownloadJob *job() const { return m_job; }
    int templateId() const { return m_templateId; }
    static QString fixedText(DownloadJob::Variant variant);

    // Cancel button and Escape: ask the transfer to stop; the dialog ends when it has.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showStatus(const QString &text);

    DownloadJob *m_job;
    int m_templateId;
    PercentBar *m_bar;
    QLabel *m_status;
    QPushButton *m_cancel;
};
