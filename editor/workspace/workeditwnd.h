#pragma once
// The work edit window: the editing surface of one shown page. A thin window over the session's
// PageEditor of its control id: it turns the mouse into the editor's calls, paints the composed
// page with the selection frame, and repaints what the editor reports as changed. The editor and
// its edits belong to the session; the page display window holds two of these windows (control
// ids 2001 and 2002) and places them on the page rectangles.
#include "pageeditor.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QString>
#include <QTimer>
#include <QWidget>

class EditSession;
class CPlacementBox;
class QPainter;

class CWorkEditWnd : public QWidget
{
    Q_OBJECT
public:
    // The colour of the selection frame.
    static constexpr QRgb kFrameColor = 0xfffdb608; // RGB 253, 182, 8

    // `session` may be null; the window then shows no editor until setSession().
    CWorkEditWnd(EditSession *session, int controlId, QWidget *parent = nullptr);
    ~CWorkEditWnd() override;

    int controlId() const { return m_controlId; }
    // The session's editor of this window's control id; null without a session.
    PageEditor *editor() const { return m_editor; }
    // Shows the editor of another session.
    void setSession(EditSession *session);

    // Whether the window shows the page composed at its device pixels now (always false on a
    // screen of one device pixel per pixel, where the composed image is shown as it is).
    bool isSharp() const;
    static constexpr int kSharpDelayMs = 120;

    // What the selection frame of `box` covers on the window, pen included.
    static QRect frameBounds(const CPlacementBox &box);
    // Draws the selection frame of `box`: the outline through the four turned corners, and for a
    // box with handles the four corner squares filled and a filled circle around the rotation knob.
    static void paintFrame(QPainter &painter, const CPlacementBox &box);

    // Photo warnings over the page (PageEditor::photoBadges()), each drawn as a small label at the
    // top-left corner of its photo, inside the window. They are painted over the page's image and
    // never drawn into it. Hovering a badge shows its tool tip; a left click on a missing-photo
    // badge relinks (relinkMissingPhotos()).
    struct Badge
    {
        int kind = 0; // PageEditor::PhotoBadge::Kind
        int layer = -1;
        QRect rect; // on the window
        QString text, toolTip;
    };
    QList<Badge> badges() const;
    // The tool tip of the badge at `p`; empty where there is none.
    QString toolTipAt(const QPoint &p) const;
    // The relink command: asks for the folder the order's missing photos are in now, relinks every
    // one found in it and below it (photorecovery::find), tells the customer how many, repaints.
    // How many were relinked; 0 when cancelled.
    int relinkMissingPhotos();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void onChanged(const QRect &area);
    QRect currentFrame() const;
    QRegion badgeRegion() const;

    int m_controlId;
    QPointer<PageEditor> m_editor;
    QRect m_frame;       // where the selection frame was last painted; null when none
    QRegion m_badgeArea; // where badges were last painted
    void makeSharp();

    // On a screen of more than one device pixel per window pixel: the page composed at device
    // pixels. A change shows the window-pixel image stretched at once; once the edits rest for
    // kSharpDelayMs (and no drag is under way) the page is composed at device pixels and the whole
    // window painted from it, so quick steps (a drag, held arrow keys) compose it once.
    QImage m_sharp;
    bool m_sharpStale = true;
    QTimer m_sharpTimer;
};
