#pragma once
// The page display window: shows the pages of the edit session and sizes the page area to the
// product's proportions. The two work edit windows stand on the page rectangles; the outer frame
// window shows the page around an edit rectangle. Tool bar commands, arrow keys, drops and the
// press notices of the work edit windows reach the page editors through it.
#include "coords.h"
#include "pagelayout.h"
#include "windowids.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

class COutFrameWnd;
class CWorkEditWnd;
class EditSession;
class EditorDialogs;
class PageEditor;

class CPageViewWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLeftWndId = 2001;
    static constexpr int kRightWndId = 2002;

    // Tool bar commands forwarded to the active page editors.
    enum Command : unsigned {
        CmdText = 1215,
        CmdCopy = 1216,
        CmdDelete = 1217,
        CmdZoomIn = 1218,
        CmdZoomOut = 1219,
        CmdTurnLeft = 1220,
        CmdTurnRight = 1221,
        CmdRestoreBackground = 1225,
    };

    explicit CPageViewWnd(QWidget *parent = nullptr, int id = 1008);
    ~CPageViewWnd() override;

    // --- "set product size, then lay out" ---
    void setProductSize(float width, float height);
    float productWidth() const { return m_productWidth; }
    float productHeight() const { return m_productHeight; }
    // The template's `pagestyle` (2 = facing pages) and folder, taken anew at each layout.
    void setPageStyle(int pageStyle) { m_pageStyle = pageStyle; }
    int pageStyle() const { return m_pageStyle; }
    bool facingPages() const { return m_pageStyle == 2; }
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    QString templateFolder() const { return m_templateFolder; }
    // Computes the rectangles, loads the shading images and places the child windows (the shown
    // pages keep their places on the new rectangles).
    void layOut();

    PixRect leftPageRect() const { return m_layout.left; }
    PixRect rightPageRect() const { return m_layout.right; }
    int marginBand() const { return m_layout.marginBand; }
    const QImage &leftShading() const { return m_leftShading; }
    const QImage &rightShading() const { return m_rightShading; }

    // The session whose pages are shown; it outlives the window and holds the two page editors
    // (with their edits) that the work edit windows show.
    void setSession(EditSession *session);
    EditSession *session() const { return m_session; }
    // The text dialog and library downloads of both page editors; they outlive the window.
    void setDialogs(EditorDialogs *dialogs);

    // The child windows on their rectangles: 2001, 2002 and the outer frame window.
    CWorkEditWnd *workEditWnd(int id) const;
    COutFrameWnd *outFrameWnd() const { return m_outFrame; }
    // The page editor of window 2001 or 2002; null for another id or without a session.
    PageEditor *editor(int id) const;

    // --- showing pages ---
    // Shows the session's current page in display mode 0 (window 2001 alone), 1 (window 2002
    // alone) or 2 (2001 and the next page in 2002). The windows must have been saved and cleared.
    void showPages(int mode);
    // The mode last shown; -1 when nothing is shown.
    int displayMode() const { return m_mode; }
    // Both windows are hidden, with the outer frame window; nothing is shown until showPages().
    // The pages' edits stay with the session's editors.
    void releaseAll();

    // A tool bar command for every active page editor, window 2001 first.
    void command(unsigned cmd);
    // A library item dropped with the thumbnail's top-left corner and the release point in screen
    // coordinates: handed to the shown window whose page rectangle holds the corner. False when
    // the corner lies on no shown page.
    bool dropItem(const QPoint &cornerGlobal, const QPoint &releaseGlobal, int type, const QString &path);

signals:
    // A page key asks the editor frame to turn the page (MSG_NEXT_PAGE, MSG_PREVIOUS_PAGE).
    void navigate(unsigned message);
    // Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z, anywhere in the editor's window outside a text field:
    // they belong to the window, so they act whichever child has the focus and whether or not
    // the window manager gave the window back its activation after a message box.
    void undoRequested();
    void redoRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void connectEditor(PageEditor *editor);
    void onPressed(int id);
    // Acts on a key seen before its dispatch; true when the key must go no further.
    bool handleKey(const QKeyEvent *key);
    void placeWindows();
    void loadInto(CWorkEditWnd *wnd, int page, bool leftPage);
    void watchKeys(bool on);

    float m_productWidth = 8.0f;
    float m_productHeight = 10.0f;
    int m_pageStyle = 1;
    QString m_templateFolder;
    PageLayout m_layout;
    QImage m_leftShading, m_rightShading;
    EditSession *m_session = nullptr;
    EditorDialogs *m_dialogs = nullptr;
    CWorkEditWnd *m_left = nullptr;
    CWorkEditWnd *m_right = nullptr;
    COutFrameWnd *m_outFrame = nullptr;
    int m_mode = -1;
    QRect m_editRect; // the shown page's edit rectangle on its page rectangle; empty when none
    bool m_watchingKeys = false;
};
