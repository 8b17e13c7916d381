#pragma once
// "发现没有成功上传的定单": the package orders still waiting at start. "继续上传" keeps them;
// "放弃上传" asks once more and then gives them all up. Escape and the close box do nothing.
#include "queueitem.h"

#include <QDialog>
#include <QList>

class QTreeWidget;

class CUnUpOrderDlg : public QDialog
{
    Q_OBJECT
public:
    enum Result { Abandoned = QDialog::Rejected, Continued = QDialog::Accepted };

    explicit CUnUpOrderDlg(const QList<QueueItem> &orders, QWidget *parent = nullptr);
    ~CUnUpOrderDlg() override;

    QTreeWidget *list() const { return m_list; }

    void reject() override {} // Escape: nothing

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onAbandon();

    QTreeWidget *m_list = nullptr;
};
