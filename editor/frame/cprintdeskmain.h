#pragma once
// The photo-print window. Its catalogue, photo strip and tool bar arrive with photo-print
// ordering; for now it keeps what the editor hands it.
#include "photorecord.h"

#include <QString>
#include <QWidget>

class CUpLoadDlg;

class CPrintDeskMain : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1009;
    CPrintDeskMain();

    // Becomes a visible child of `parent` on `rect` (set before the call), then creates its children.
    bool init(QWidget *parent, const QRect &rect);
    bool initchildwnd() { return true; }
    void SetWeb(const QString &host);
    void SetUpLoadDlgWnd(CUpLoadDlg *dialog, PhotoList *list);
    void StartInitParam(const QString &orderDate, const QString &runNumber, const QString &pcode, int makeNumber);
    void ReleaseData();

    QString host() const { return m_host; }
    QString orderDate() const { return m_orderDate; }
    QString runNumber() const { return m_runNumber; }
    QString pcode() const { return m_pcode; }
    int makeNumber() const { return m_makeNumber; }

private:
    QString m_host;
    QString m_orderDate, m_runNumber, m_pcode;
    int m_makeNumber = 0;
    CUpLoadDlg *m_upload = nullptr;
    PhotoList *m_list = nullptr;
};
