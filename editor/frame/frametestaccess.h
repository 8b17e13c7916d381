#pragma once
// The editor frame's entry for its tests: the edit session it holds and its child windows, named,
// so that a test neither searches the frame's children nor knows their numbers. It lives in
// DesignCore's static core, which the frame's tests link; the shared library keeps it hidden.
#include "designcore_export.h"

class CEditToolBar;
class CEditTopBar;
class CFrameMainWnd;
class CLibTabBar;
class CPageNavBar;
class CPageViewWnd;
class CPhotoPanel;
class CPrintDeskMain;
class CUpLoadDlg;
class EditSession;

class DESIGNCORE_NO_EXPORT FrameTestAccess
{
public:
    explicit FrameTestAccess(const CFrameMainWnd *frame) : m_frame(frame) {}

    EditSession *session() const;
    CEditToolBar *toolBar() const;
    CEditTopBar *topBar() const;
    CPageViewWnd *pageView() const;
    CPageNavBar *navBar() const;
    CLibTabBar *libTabBar() const;
    CPhotoPanel *photoPanel() const;
    CPrintDeskMain *printDesk() const;
    CUpLoadDlg *uploadDialog() const;

private:
    const CFrameMainWnd *m_frame;
};
