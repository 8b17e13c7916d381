#pragma once
// The photo panel: the customer's photos for the product, opened from disk and shown as
// thumbnails; a thumbnail dragged onto a page places the photo there (drop type 1).
#include <QPointer>
#include <QWidget>

class CPicButton;
class EditSession;
class CSlimScrollBar;
class CThumbList;

class CPhotoPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOpenCommand = 1715;     // "打开照片"
    static constexpr int kClearCommand = 1716;    // "清空照片"
    static constexpr int kAutofillCommand = 1717; // "自动填充"
    static constexpr int kListId = 1101;
    static constexpr int kScrollBarId = 1434;
    static constexpr int kDropType = 1;
    static constexpr int kListLeft = 71;
    static constexpr int kBarWidth = 20;

    // `workers`: threads of the shared thumbnail pool the list decodes on at a time (0: all).
    explicit CPhotoPanel(QWidget *parent = nullptr, int workers = 0);

    // The photos the file dialog offers, in the form of the pickers.
    static QString fileFilter();

    // Asks for photos (several at once) and lists those not listed yet; cancel changes nothing.
    void openPhotos();
    // Removes every photo from the panel (photos placed on pages stay there).
    void clearPhotos();

    // Lists the photos of the session's open order that the panel does not list yet: after a
    // restart the order's photos come back to the panel. Done once per order, so a panel the
    // customer cleared stays clear.
    void listOrderPhotos();
    // The editor's session, whose open order the panel lists; its frame sets it.
    void setSession(EditSession *session);

    CThumbList *list() const { return m_list; }
    CSlimScrollBar *scrollBar() const { return m_bar; }
    CPicButton *openButton() const { return m_open; }
    CPicButton *clearButton() const { return m_clear; }
    CPicButton *autofillButton() const { return m_autofill; }

signals:
    // A photo dragged out of the list and released: for the page view to place it.
    void dropRequested(const QPoint &cornerGlobal, const QPoint &releaseGlobal, int dropType, const QString &path);
    // "自动填充": the listed photos, for the editor to fill the product's empty frames with.
    void autofillRequested(const QStringList &paths);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onCommand(int id);
    CPicButton *m_open;
    CPicButton *m_clear;
    CPicButton *m_autofill;
    CThumbList *m_list;
    CSlimScrollBar *m_bar;
    QPointer<EditSession> m_session;
    QString m_listedOrder; // date and run number of the order whose photos were listed
};
