#pragma once
// The photo-print window that PrintDesk exports to the editor. It keeps what the editor hands it:
// the order, the product, and the editor's upload dialog with its photo list, into which print
// photos are put for upload. The state lives behind a private pointer.
#include "photorecord.h"
#include "printdesk_export.h"

#include <QString>
#include <QWidget>
#include <memory>

class PRINTDESK_EXPORT CPrintDeskMain : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1009;
    CPrintDeskMain();
    ~CPrintDeskMain() override;

    // Becomes a visible child of `parent` on `rect`, then creates its children.
    bool init(QWidget *parent, const QRect &rect);
    bool initchildwnd();
    void SetWeb(const QString &host);
    void SetUpLoadDlgWnd(QWidget *uploadDialog, PhotoList *list);
    void StartInitParam(const QString &orderDate, const QString &runNumber, const QString &pcode, int makeNumber);
    void ReleaseData();
    // The print list string of the print photos ("<code><pcode>:<copies>:<area>|" per size); empty
    // while no photo is listed.
    QString GetPtListStr() const;

    QString host() const;
    QString orderDate() const;
    QString runNumber() const;
    QString pcode() const;
    int makeNumber() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
