#pragma once
// What CFrameMainWnd keeps behind its private pointer: the children, the editor-wide state, and
// the points where the user's answers come in (tests answer them without showing a window).
#include "downloadjob.h"
#include "editorstate.h"
#include "messagesink.h"
#include "pagecountchoice.h"
#include "unpackdlg.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class CEditTopBar;
class CEditToolBar;
class CPageViewWnd;
class CPageNavBar;
class CLibTabBar;
class CUpLoadDlg;
class CPrintDeskMain;
class CFrameMainWnd;

class CFrameMainWndPrivate
{
public:
    explicit CFrameMainWndPrivate(CFrameMainWnd *q) : q(q) {}

    CFrameMainWnd *q;
    MessageSink toParent;
    QRect displayRect{0, 0, 1024, 768};
    int printProduct = 0; // 1 while a photo-print product is shown
    bool httpPortSet = false;
    bool programDirSet = false;
    EditorState state;

    // Children, created by initchildwnd.
    CEditToolBar *toolBar = nullptr;
    CPageViewWnd *pageView = nullptr;
    CEditTopBar *topBar = nullptr;
    std::unique_ptr<CUpLoadDlg> uploadDlg; // a window without owner
    CPageNavBar *navBar = nullptr;
    CLibTabBar *libTabBar = nullptr;
    CPrintDeskMain *printDesk = nullptr;

    // --- the user's answers; each defaults to the real dialog ---
    // Home: 0 cancel, 1 keep, 2 discard (CExitEditDlg).
    std::function<int()> askExit;
    // The page-count dialog: the chosen page count, or nothing when it was closed without OK.
    std::function<std::optional<int>(const PageCountChoice &)> askPageCount;
    // Opens an address in the system's browser; false when nothing could open it.
    std::function<bool(const QString &)> openUrl;
    DownloadDelays downloadDelays;
    UnpackDelays unpackDelays;

    // The real dialogs behind askExit and askPageCount.
    int runExitDialog();
    std::optional<int> runPageCountDialog(const PageCountChoice &choice);

    void sendToParent(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    bool openDesignable(float width, float height, const QString &templetPath, const QString &subPath, bool newOrder);
    bool openPrint(bool newOrder);
    // Steps of the designed product, by their names in the editor.
    bool GetPageData();
    void GetNCData();
    void StartEditFrame();
    void SetPageNumInfo();
    void PhotoToExpress();
    void CloseAllRuler();
    void goHome();
    void leaveEditor();
    void saveOrderSummary();
    void savePages();
};
