#pragma once
// The editor's upload dialog (a window without owner): it shows the order's run number and memo
// and the state of the photo upload cycle it holds (PhotoUploadCycle), in one of two views: the
// small corner badge with the speed, or the large view with the file on its way.
//
// The operations the editor frame calls on the upload are passed on to the cycle; everything
// else about the upload is the cycle's.
#include "photouploadcycle.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QPainter;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class CUpLoadDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kLargeWidth = 458;
    static constexpr int kLargeHeight = 256;
    using Target = PhotoUploadCycle::Target;

    explicit CUpLoadDlg(const UploadDelays &delays = {});
    ~CUpLoadDlg() override;

    PhotoUploadCycle *cycle() const { return m_cycle; }

    // Small view (the corner badge) at a place of the frame's screen; the dialog goes to it.
    void setSmallView(const QRect &rect);
    QRect smallViewRect() const { return m_smallRect; }
    // The large view: 458 x 256, centred on the screen and raised by 10 pixels. The small view
    // goes back to the last rectangle given to setSmallView().
    void openLargeView();
    void openSmallView();
    bool isLargeView() const { return m_large; }

    void setRunNumber(const QString &runNumber);
    QString runNumber() const;
    void setMemo(const QString &memo);
    QString memo() const;

    // The frame's calls on the upload, passed on to the cycle.
    void attachSession(EditSession *session) { m_cycle->attachSession(session); }
    void setUploadList(PhotoList *list) { m_cycle->setUploadList(list); }
    void setTarget(const Target &target) { m_cycle->setTarget(target); }
    bool appendOrderFile(const QString &source, const QString &remote)
    {
        return m_cycle->appendOrderFile(source, remote);
    }
    void dropOrderFiles() { m_cycle->dropOrderFiles(); }
    void setNotify(bool on) { m_cycle->setNotify(on); }
    bool notifies() const { return m_cycle->notifies(); }
    bool isIdle() const { return m_cycle->isIdle(); }
    void startCycle() { m_cycle->startCycle(); }
    void pause() { m_cycle->pause(); }
    void cancel() { m_cycle->cancel(); }
    // The numbered notices of the photo-print window, which knows this dialog only as a window
    // (see PhotoUploadCycle::handleMessage).
    Q_INVOKABLE bool handleMessage(uint message, qintptr wParam, qintptr lParam)
    {
        return m_cycle->handleMessage(message, wParam, lParam);
    }

    // What the views show, for the windows' tests.
    QString smallText() const { return m_cycle->smallText(); }
    QLineEdit *stateEdit() const { return m_state; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *amountEdit() const { return m_amount; }
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *speedLabel() const { return m_speed; }
    QPushButton *detailsButton() const { return m_details; }
    QPushButton *hideButton() const { return m_hide; }
    // Where the small view paints its text, with which font (16 pixels, or less where the widest
    // text the badge can hold would not fit), and the painting.
    static QRect smallTextRect();
    static QFont smallTextFont();
    static void drawSmallText(QPainter &p, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void reject() override;

private:
    void buildControls();
    void showView();
    void showChannel();
    void showDisplay();
    void clearTexts();

    PhotoUploadCycle *m_cycle;
    QRect m_smallRect;
    bool m_large = false;
    QPoint m_dragFrom;

    QLineEdit *m_run = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_details = nullptr;
    QLineEdit *m_state = nullptr;
    QProgressBar *m_bar = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_amount = nullptr;
    QProgressBar *m_bar1 = nullptr;
    QLineEdit *m_name1 = nullptr;
    QLineEdit *m_amount1 = nullptr;
    QLabel *m_speed = nullptr;
    QPushButton *m_hide = nullptr;
    QList<QWidget *> m_largeControls;
};
