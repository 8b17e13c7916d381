#pragma once
// The upload queue host: a small popup with a thin border and no caption, anchored at the bottom
// right corner of the main window, holding the upload queue window. Once a second it looks at
// the pointer: over the host the queue opens at the anchor, elsewhere it shrinks to a tab of
// 89 x 57 in the anchor's corner. While a product is edited it lies out of sight (1 x 1 beyond
// the anchor's corner). Enter and Escape in it do nothing.
#include <QDialog>
#include <QRect>
#include <QTimer>

class CUpFileWnd;

class CUpFileHostDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kQueueId = 108;
    static constexpr int kCheckMs = 1000;
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 553;
    static constexpr int kTabWidth = 89;
    static constexpr int kTabHeight = 57;

    // Makes the queue window (id 108) and starts the pointer check.
    explicit CUpFileHostDlg(QWidget *parent);
    ~CUpFileHostDlg() override;

    CUpFileWnd *queue() const { return m_queue; }

    // The anchor for a main window whose client area is `clientSize` at `clientOrigin` on the
    // screen: left W - 400, top H - 555, right W - 2, bottom H - 2 (right and bottom outside).
    void setAnchor(const QPoint &clientOrigin, const QSize &clientSize);
    QRect anchor() const { return m_anchor; }
    // Where the host goes first: the anchor's top left corner, 400 x 553.
    void placeAtAnchor();

    // The open view at the anchor; the tab; out of sight.
    void expand();
    void collapse();
    void hideAway();
    QRect tabRect() const;
    QRect hiddenRect() const;
    bool isCollapsed() const;

    // The check the timer makes with the pointer's position on the screen.
    void checkPointer(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onTimer();

    CUpFileWnd *m_queue = nullptr;
    QRect m_anchor;
    QTimer m_timer;
};
