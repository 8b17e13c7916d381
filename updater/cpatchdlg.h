#pragma once
// The update installer's window: a small popup without caption that says the update is in
// progress while its worker runs the job, shows the job's messages, and closes itself at the end.
#include "patchjob.h"

#include <QDialog>

class QThread;

class CPatchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPatchDlg(const PatchJob &job, QWidget *parent = nullptr);
    ~CPatchDlg() override;

    static QString busyText() { return QStringLiteral("数据在更新中,请稍等......"); }
    // What the job did; valid once the dialog has closed.
    PatchJob::Outcome outcome() const { return m_outcome; }
    // The about box of the window's menu.
    void showAbout();

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void reject() override {} // the window goes when the job is done, not on Escape

private:
    void startWorker();

    PatchJob m_job;
    PatchJob::Outcome m_outcome;
    QThread *m_worker = nullptr;
};
