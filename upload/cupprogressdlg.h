#pragma once
// The progress panel of the queue (template 1003): the speed text, the amount text and the
// percentage bar of the order being sent, as the queue reports them.
#include <QWidget>

class QLineEdit;
class QProgressBar;
class UploadQueue;

class CUpProgressDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CUpProgressDlg(UploadQueue *queue, QWidget *parent = nullptr);
    ~CUpProgressDlg() override;

    QString speedText() const;
    QString amountText() const;
    int position() const;

private:
    void refresh();

    UploadQueue *m_queue;
    QLineEdit *m_speed = nullptr;
    QLineEdit *m_amount = nullptr;
    QProgressBar *m_bar = nullptr;
};
