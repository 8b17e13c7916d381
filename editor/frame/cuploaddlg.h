#pragma once
// The editor's upload dialog (a window without owner). It shows the order's run number and
// uploads the records of the edit session's upload list (the order's photos and edit files).
#include "photorecord.h"

#include <QDialog>
#include <QRect>
#include <QString>

class CUpLoadDlg : public QDialog
{
    Q_OBJECT
public:
    CUpLoadDlg();
    ~CUpLoadDlg() override;

    // Small view (the corner badge) at a place of the frame's screen.
    void setSmallView(const QRect &rect);
    void setRunNumber(const QString &runNumber) { m_runNumber = runNumber; }
    QString runNumber() const { return m_runNumber; }
    void setMemo(const QString &memo) { m_memo = memo; }

    // The list it sends; it belongs to the edit session, which outlives the dialog.
    void setUploadList(PhotoList *list) { m_list = list; }
    PhotoList *uploadList() const { return m_list; }

private:
    QString m_runNumber;
    QString m_memo;
    PhotoList *m_list = nullptr;
};
