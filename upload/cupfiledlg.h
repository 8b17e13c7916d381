#pragma once
// The queue dialog (template 1000) inside the upload queue window: the waiting orders above,
// the progress panel, the uploaded orders below. A double click on a row of either list shows
// that order's information. "停止上传" stops the queue (the order being sent waits again) and
// then reads "开始上传", which starts it again.
#include <QWidget>

class CUpProgressDlg;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;
class QueueListModel;
class UploadQueue;

class CUpFileDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 510;

    CUpFileDlg(UploadQueue *queue, QWidget *parent = nullptr);
    ~CUpFileDlg() override;

    UploadQueue *queue() const { return m_queue; }
    QTableView *pendingView() const { return m_pendingView; }
    QTableView *finishedView() const { return m_finishedView; }
    CUpProgressDlg *progressPanel() const { return m_progress; }
    QPushButton *stopButton() const { return m_stop; }

    // The order information dialog for row `row` of a list, modal.
    void showOrderInfo(const QueueListModel *list, int row);

private:
    QTableView *makeList(int id, QueueListModel *model, const QRect &rect);
    void onStopClicked();
    void onEnabledChanged(bool enabled);

    UploadQueue *m_queue;
    QTableView *m_pendingView = nullptr;
    QTableView *m_finishedView = nullptr;
    CUpProgressDlg *m_progress = nullptr;
    QPushButton *m_stop = nullptr;
};
