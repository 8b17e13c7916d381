#pragma once
// The photo-print window that PrintDesk exports to the editor. The customer imports photos,
// gives each a print size from the print catalogue (or a free size), a crop mode, a crop frame, a
// turn and a quantity, copies and deletes them, applies settings to the following photos and
// looks at the statistics. Every print photo gets a photo record in the editor's upload list
// handed over by SetUpLoadDlgWnd, and the upload dialog is told of it (see printphotodesk.h for
// the messages). The state lives behind a private pointer; the header names the editor's records
// only as opaque types, so that its users need none of the model's headers.
#include "messagesink.h"
#include "printdesk_export.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class CPhotoRecord;
struct PrintPhotoEntry;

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
    // The installation folder: where "product.ini" and "param.ini" are (the program directory
    // until it is given).
    void SetInstallPath(const QString &folder);
    // The shop's host (and the port of its pages, 80 unless the installation says otherwise):
    // shows the print help page and downloads and reads the catalogue in the background.
    void SetWeb(const QString &host, int port = 80);
    // The editor's upload list, and where its upload dialog takes the messages about it.
    void SetUpLoadDlgWnd(MessageSink uploadDialog, std::vector<std::unique_ptr<CPhotoRecord>> *list);
    // A catalogue with at least one size has been read: sizes can be picked.
    bool HasCatalogue() const;
    void StartInitParam(const QString &orderDate, const QString &runNumber, const QString &pcode, int makeNumber);

    void LoadPhoto();
    void UpPagePhoto();
    void DownPagePhoto();
    void ApplyPhotoParam();
    void CopyCurrentPhoto();
    void DelCurrentPhoto();
    void GetStatInfo();
    // The print list string ("<code><pcode>:<copies>:<area>|" per size); empty while no photo
    // is listed.
    QString GetPtListStr() const;
    // The print photos, for the editor to write into the product's edit file.
    const QList<PrintPhotoEntry> *GetPhotoArrayHandle() const;
    void ReleaseData();
    // The print photos of an order continued (its edit file's list): shown from the first.
    void SetPhotoArray(const QList<PrintPhotoEntry> &photos);
    // 0: show the current photo, 1: the previous one, 2: the next one.
    void OnShowPhoto(int which);
    // Offers to give the photos after the current one its size (when "applysize" is 1).
    void OnCSapplysize();
    // The tool bar (1714-1720) and the parameter bar (1834-1840).
    void OnBtn(int id);

    QString host() const;
    QString orderDate() const;
    QString runNumber() const;
    QString pcode() const;
    int makeNumber() const;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    struct PRINTDESK_NO_EXPORT Private;
    std::unique_ptr<Private> d;
};
