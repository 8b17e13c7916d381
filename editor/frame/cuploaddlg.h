#pragma once
// The editor's upload dialog (a window without owner). It owns the upload list of the order's
// photos and edit files, shows the order's run number, and uploads the list's records.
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

    PhotoList &uploadList() { return m_list; }
    // Frees every record of the list.
    void releaseList() { m_list.clear(); }

private:
    QString m_runNumber;
    QString m_memo;
    PhotoList m_list;
};
