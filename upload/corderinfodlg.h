#pragma once
// "订单信息": one order of the queue as its order index holds it now: the package on this
// computer, run number, amount and details; "查看文件" opens the order's folder.
#include "datadir.h"
#include "queueitem.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class COrderInfoDlg : public QDialog
{
    Q_OBJECT
public:
    COrderInfoDlg(const DataDir &dir, const QueueItem &item, QWidget *parent = nullptr);
    ~COrderInfoDlg() override;

    // The order folder "orderpath/<date folder>/<run number>/" that "查看文件" opens.
    QString orderFolder() const;

private:
    void onViewFiles();

    DataDir m_dir;
    QueueItem m_item;
};
