#include "cframemainwnd.h"

#include "cedittoolbar.h"
#include "cedittopbar.h"
#include "clibtabbar.h"
#include "cpagenavbar.h"
#include "cprintdeskmain.h"
#include "cuploaddlg.h"
#include "designprompter.h"
#include "desktop.h"
#include "dialogtemplatesource.h"
#include "editsession.h"
#include "pageviewwnd.h"
#include "programsettings.h"
#include "prompter.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

// The editor's own commands and messages.
constexpr unsigned CMD_SAVE = 1214;
constexpr unsigned CMD_TOOL_FIRST = 1215;
constexpr unsigned CMD_TOOL_LAST = 1221;
constexpr unsigned CMD_RESTORE_BACKGROUND = 1225;
constexpr unsigned MSG_ORDER = 0x650;
constexpr unsigned MSG_MEMO = 0x651;
constexpr unsigned MSG_QUANTITY = 0x652;
constexpr unsigned MSG_ADD_PRODUCT = 0x653;
constexpr unsigned MSG_TOP_UP = 0x654;
constexpr unsigned MSG_ACCOUNT = 0x655;
constexpr unsigned MSG_HELP = 0x656;
constexpr unsigned MSG_HOME = 0x657;
constexpr unsigned MSG_MINIMIZE = 0x658;

// The wait cursor for a scope, restored on every way out.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

struct CFrameMainWnd::Private
{
    explicit Private(CFrameMainWnd *q) : q(q), session(new EditSession(q)), templates(q) {}

    CFrameMainWnd *q;
    EditSession *session; // a child of the frame
    DialogTemplateSource templates;
    MessageSink toParent;
    QRect displayRect{0, 0, 1024, 768};
    // The wait cursor while a designed product's pages are loaded and shown.
    std::unique_ptr<WaitCursor> openingCursor;

    // Children, created by initchildwnd.
    CEditToolBar *toolBar = nullptr;
    CPageViewWnd *pageView = nullptr;
    CEditTopBar *topBar = nullptr;
    std::unique_ptr<CUpLoadDlg> uploadDlg; // a window without owner
    CPageNavBar *navBar = nullptr;
    CLibTabBar *libTabBar = nullptr;
    CPrintDeskMain *printDesk = nullptr;

    void sendToParent(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0)
    {
        if (toParent)
            toParent(message, wParam, lParam);
    }
    void onOpeningStage(EditSession::OpenStage stage);
    void showDesigned();
    void showPrint();
    void PhotoToExpress();
    void StartEditFrame();
    void SetPageNumInfo();
    void CloseAllRuler();
    void releaseWindows();
    void goHome();
};

Prompter *CFrameMainWnd::editorPrompter()
{
    static DesignPrompter prompter;
    return &prompter;
}

CFrameMainWnd::CFrameMainWnd(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    d->session->setObjectName(QStringLiteral("editsession"));
    d->session->setProgramDir(QCoreApplication::applicationDirPath());
    d->session->setTemplateSource(&d->templates);
    d->session->setPromptParent(this);
    connect(d->session, &EditSession::openingStage, this,
            [this](EditSession::OpenStage stage) { d->onOpeningStage(stage); });
    connect(d->session, &EditSession::released, this, [this] { d->releaseWindows(); });
}

CFrameMainWnd::~CFrameMainWnd()
{
    // The children in the order the editor has always freed them, top bar first.
    delete d->topBar;
    delete d->toolBar;
    delete d->pageView;
    d->uploadDlg.reset();
    delete d->navBar;
    delete d->libTabBar;
    delete d->printDesk;
}

void CFrameMainWnd::SetDisplayRect(const QRect &rect)
{
    d->displayRect = rect;
}

QRect CFrameMainWnd::displayRect() const
{
    return d->displayRect;
}

void CFrameMainWnd::SetSettings(const ProgramSettings &settings)
{
    d->session->applySettings(settings);
    SetGweb(settings.web);
}

void CFrameMainWnd::SetDataPath(const QString &dataPath)
{
    d->session->setDataPath(dataPath);
}

bool CFrameMainWnd::init(QWidget *parent, MessageSink sink)
{
    d->toParent = std::move(sink);
    setParent(parent);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    setGeometry(QRect());
    show();
    return initchildwnd();
}

bool CFrameMainWnd::initchildwnd()
{
    if (d->topBar)
        return true; // the children live until the program ends
    const int W = d->displayRect.width();
    const int H = d->displayRect.height();

    d->toolBar = new CEditToolBar(this);
    d->toolBar->setGeometry(edges(5, 50, 65, 500));

    d->pageView = new CPageViewWnd(this, 1008);
    d->pageView->setSession(d->session);
    d->pageView->setGeometry(edges(120, 50, W - 60, H - 190));
    d->pageView->layOut();

    d->topBar =
        new CEditTopBar(this, W, [this](unsigned m, std::intptr_t w, std::intptr_t l) { handleMessage(m, w, l); });
    d->topBar->setGeometry(edges(0, 0, W, 40));

    d->uploadDlg = std::make_unique<CUpLoadDlg>();
    d->uploadDlg->setSmallView(edges(-2, 502, 72, 602));

    d->navBar = new CPageNavBar(this);
    d->navBar->setGeometry(edges((W - 650) / 2 + 40, H - 180, (W - 650) / 2 + 670, H - 156));

    d->libTabBar = new CLibTabBar(this);
    d->libTabBar->setGeometry(edges(0, H - 155, W, H));
    d->libTabBar->setServer(d->session->server());

    d->printDesk = new CPrintDeskMain();
    d->printDesk->init(this, edges(0, 50, W, H));
    d->printDesk->SetUpLoadDlgWnd(d->uploadDlg.get(), &d->uploadDlg->uploadList());
    d->printDesk->SetWeb(d->session->server().host());
    return true;
}

void CFrameMainWnd::SetGweb(const QString &host)
{
    d->session->setServer(ServerAddress(host, d->session->server().port()));
    if (d->printDesk)
        d->printDesk->SetWeb(host);
    if (d->libTabBar)
        d->libTabBar->setServer(d->session->server());
}

bool CFrameMainWnd::GetSysFontList()
{
    return d->session->readSysFontList();
}

void CFrameMainWnd::ShowHOList()
{
    // Unfinished orders are looked for by the order recovery; nothing is open to continue yet.
}

bool CFrameMainWnd::OpenAnProduct(const QString &pcode, const QString &runNumber, float width, float height,
                                  const QString &tpid, const QString &pname, const QString &productKind,
                                  const QString &templetPath, const QString &templetSubPath)
{
    const ProductLink link{pcode, runNumber, width, height, tpid, pname, productKind, templetPath, templetSubPath};
    const EditSession::OpenResult result = d->session->openProduct(link);
    if (result != EditSession::OpenResult::Opened) {
        d->openingCursor.reset();
        if (result == EditSession::OpenResult::NotFetched)
            d->topBar->setProductName(pname);
        d->sendToParent(UM_GO_HOME);
        return false;
    }
    if (d->session->isPrintProduct())
        d->showPrint();
    else
        d->showDesigned();
    return true;
}

void CFrameMainWnd::Private::onOpeningStage(EditSession::OpenStage stage)
{
    switch (stage) {
    case EditSession::OpenStage::FetchingTemplate:
        printDesk->hide();
        break;
    case EditSession::OpenStage::LoadingPages:
        openingCursor = std::make_unique<WaitCursor>();
        pageView->hide();
        break;
    case EditSession::OpenStage::PagesSized:
        sendToParent(UM_HIDE_PAGE);
        pageView->setProductSize(session->productWidth(), session->productHeight());
        pageView->setPageStyle(session->templateMain().pagestyle);
        pageView->setTemplateFolder(session->templateFolder());
        pageView->layOut();
        q->setGeometry(displayRect);
        break;
    }
}

void CFrameMainWnd::Private::showDesigned()
{
    StartEditFrame();
    SetPageNumInfo();
    pageView->show();
    toolBar->show();
    libTabBar->show();
    navBar->show();
    uploadDlg->setRunNumber(session->runNumber());
    uploadDlg->setSmallView(edges(-2, 502, 72, 602));
    uploadDlg->show();
    libTabBar->showTab(CLibTabBar::kOrderManageTab);
    openingCursor.reset();
    topBar->setProductName(session->pname());
}

void CFrameMainWnd::Private::showPrint()
{
    printDesk->StartInitParam(session->orderDate(), session->runNumber(), session->pcode(), session->makeNumber());
    topBar->setProductName(session->pname() + QStringLiteral("照片冲印"));
    uploadDlg->setSmallView(edges(-2, 392, 72, 486));
    PhotoToExpress();
    uploadDlg->setRunNumber(session->runNumber());
    uploadDlg->show();
}

void CFrameMainWnd::Private::PhotoToExpress()
{
    sendToParent(UM_HIDE_PAGE);
    q->setGeometry(displayRect);
    toolBar->hide();
    pageView->hide();
    libTabBar->hide();
    navBar->hide();
    printDesk->show();
}

void CFrameMainWnd::Private::StartEditFrame()
{
    // Editing starts on page 1; the navigation bar shows the session's current page.
    session->setCurrentPage(1);
}

void CFrameMainWnd::Private::SetPageNumInfo() {}

void CFrameMainWnd::Private::CloseAllRuler() {}

void CFrameMainWnd::Private::releaseWindows()
{
    if (uploadDlg)
        uploadDlg->releaseList();
    if (printDesk)
        printDesk->ReleaseData();
}

void CFrameMainWnd::Private::goHome()
{
    if (!session->leave())
        return; // the customer stays in the editor
    uploadDlg->hide();
    CloseAllRuler();
    sendToParent(UM_GO_HOME);
}

void CFrameMainWnd::SaveEditData()
{
    const bool pages = d->session->savePages();
    const bool summary = d->session->saveOrderSummary();
    // A save that did not reach the disk is not reported as done.
    const QString text = pages && summary ? QStringLiteral("编辑数据保存成功!")
                                          : QStringLiteral("编辑数据保存失败,请检查编辑数据存放目录!");
    prompter().inform(this, QStringLiteral("提示"), text);
}

void CFrameMainWnd::ReleaseData()
{
    d->session->release();
}

bool CFrameMainWnd::GotoURL(const QString &url, int show)
{
    Q_UNUSED(show); // the desktop decides how a browser window appears
    return desktop().openUrl(url);
}

void CFrameMainWnd::handleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    const ServerAddress server = d->session->server();
    switch (message) {
    case CMD_SAVE: {
        WaitCursor wait;
        SaveEditData();
        break;
    }
    case MSG_TOP_UP:
    case MSG_ACCOUNT:
        GotoURL(server.url(QStringLiteral("/zadadirud/cmanage/clogin.asp")), 5);
        break;
    case MSG_HELP:
        GotoURL(server.url(QStringLiteral("/zadadirud/help/index.htm")), 5);
        break;
    case MSG_HOME:
        d->goHome();
        break;
    case MSG_MINIMIZE:
        d->sendToParent(UM_MINIMIZE_MAIN);
        break;
    case MSG_ORDER:
    case MSG_MEMO:
    case MSG_QUANTITY:
    case MSG_ADD_PRODUCT:
        // Order, memo, quantity and add product act on the order basket; nothing happens yet.
        break;
    default:
        if ((message >= CMD_TOOL_FIRST && message <= CMD_TOOL_LAST) || message == CMD_RESTORE_BACKGROUND) {
            // Editing commands of the edit tool bar go to the work edit window of the shown page.
        }
        break;
    }
}

QStringList CFrameMainWnd::sysFontList() const
{
    return d->session->sysFontList();
}

bool CFrameMainWnd::isPrintProduct() const
{
    return d->session->isPrintProduct();
}

QString CFrameMainWnd::runNumber() const
{
    return d->session->runNumber();
}

QString CFrameMainWnd::orderDate() const
{
    return d->session->orderDate();
}

QString CFrameMainWnd::orderDatePath() const
{
    return d->session->orderDatePath();
}

int CFrameMainWnd::indexId() const
{
    return d->session->indexId();
}

int CFrameMainWnd::makeNumber() const
{
    return d->session->makeNumber();
}

QStringList CFrameMainWnd::orderFileList() const
{
    return d->session->orderFileList();
}

int CFrameMainWnd::basketSize() const
{
    return int(d->session->basket().size());
}
