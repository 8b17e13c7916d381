#include "cframemainwnd.h"

#include "cedittoolbar.h"
#include "cedittopbar.h"
#include "cexiteditdlg.h"
#include "cframemainwndprivate.h"
#include "clibtabbar.h"
#include "cpagecountdlg.h"
#include "cpagenavbar.h"
#include "cprintdeskmain.h"
#include "cuploaddlg.h"
#include "downloaddlg.h"
#include "orderinfofile.h"
#include "pageviewwnd.h"
#include "paths.h"
#include "prompter.h"
#include "sysfontlist.h"
#include "templatepackage.h"
#include "unpackdlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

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
    ~WaitCursor() { release(); }
    void release()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

// ---------------------------------------------------------------------------------------------

void CFrameMainWndPrivate::sendToParent(unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (toParent)
        toParent(message, wParam, lParam);
}

int CFrameMainWndPrivate::runExitDialog()
{
    CExitEditDlg dlg(q);
    if (dlg.exec() != QDialog::Accepted)
        return CExitEditDlg::None;
    return int(dlg.choice());
}

std::optional<int> CFrameMainWndPrivate::runPageCountDialog(const PageCountChoice &choice)
{
    CPageCountDlg dlg(choice, q);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.pageCount();
}

CFrameMainWnd::CFrameMainWnd(QWidget *parent) : QWidget(parent), d(std::make_unique<CFrameMainWndPrivate>(this))
{
    d->state.programDir = paths::withSlash(QCoreApplication::applicationDirPath());
    d->askExit = [this] { return d->runExitDialog(); };
    d->askPageCount = [this](const PageCountChoice &choice) { return d->runPageCountDialog(choice); };
    d->openUrl = [](const QString &url) {
        if (QDesktopServices::openUrl(QUrl(url)))
            return true;
        // No desktop handler: the system's opener, with the address as one argument (no shell).
        return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
    };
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

void CFrameMainWnd::SetDataPath(const QString &dataPath)
{
    d->state.setDataPath(dataPath);
}

void CFrameMainWnd::SetProgramDir(const QString &programDir)
{
    d->state.programDir = paths::withSlash(programDir);
    d->programDirSet = true;
}

void CFrameMainWnd::SetHttpPort(int port)
{
    d->state.httpPort = port;
    d->httpPortSet = true;
    DownloadJob::setDefaultPort(port);
    if (d->libTabBar)
        d->libTabBar->setHost(d->state.host, port);
}

bool CFrameMainWnd::init(QWidget *parent, MessageSink sink)
{
    d->toParent = std::move(sink);
    const QString paramIni = d->state.programDir + QStringLiteral("param.ini");
    if (!d->httpPortSet) {
        d->state.httpPort = DownloadJob::readPortSetting(paramIni);
        DownloadJob::setDefaultPort(d->state.httpPort);
    }
    TemplatePackage::setMakerWebAddress(TemplatePackage::readMakerWebSetting(paramIni));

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

    d->printDesk = new CPrintDeskMain();
    d->printDesk->init(this, edges(0, 50, W, H));
    d->printDesk->SetUpLoadDlgWnd(d->uploadDlg.get(), &d->uploadDlg->uploadList());
    d->printDesk->SetWeb(d->state.host);
    return true;
}

void CFrameMainWnd::SetGweb(const QString &host)
{
    d->state.host = host;
    if (d->printDesk)
        d->printDesk->SetWeb(host);
    if (d->libTabBar)
        d->libTabBar->setHost(host, d->state.httpPort);
}

bool CFrameMainWnd::GetSysFontList()
{
    return SysFontList::read(d->state.programDir, &d->state.sysFontList);
}

void CFrameMainWnd::ShowHOList()
{
    // The unfinished-order dialog comes with order recovery.
}

bool CFrameMainWnd::OpenAnProduct(const QString &pcode, const QString &runNumber, float width, float height,
                                  const QString &tpid, const QString &pname, const QString &productKind,
                                  const QString &templetPath, const QString &templetSubPath)
{
    EditorState &s = d->state;
    const bool print = EditorState::isPrintKind(productKind);
    const bool newOrder = !runNumber.isEmpty();

    // Names from a product link become folder and file names: refuse what would leave its folder,
    // and a product that joins an order when none is open (it would have no order folder).
    const bool namesSafe = DataDir::isPlainName(pcode) && (print || DataDir::isPlainName(tpid)) &&
                           (!newOrder || DataDir::isPlainName(runNumber));
    if (!namesSafe || (!newOrder && !s.hasOrder()) || s.dataPath.isEmpty()) {
        d->sendToParent(UM_GO_HOME);
        return false;
    }

    // Step 2.
    s.beginProduct(pcode, tpid, pname, productKind);
    // Step 3.
    if (newOrder && !s.beginOrder(runNumber)) {
        d->sendToParent(UM_GO_HOME);
        return false;
    }
    // Step 4 (step 1 is the package, built where it is used).
    if (print)
        return d->openPrint(newOrder);
    return d->openDesignable(width, height, templetPath, templetSubPath, newOrder);
}

bool CFrameMainWndPrivate::openPrint(bool newOrder)
{
    EditorState &s = state;
    // P1-P4.
    if (s.allocateMakeNumber() <= 0) {
        sendToParent(UM_GO_HOME);
        return false;
    }
    s.createOrderFiles(false, newOrder);
    s.writeIndexEntry(false);
    // P5, P6.
    printDesk->StartInitParam(s.orderDate, s.runNumber, s.pcode, s.makeNumber);
    topBar->setProductName(s.pname + QStringLiteral("照片冲印"));
    // P7.
    uploadDlg->setSmallView(edges(-2, 392, 72, 486));
    PhotoToExpress();
    printProduct = 1;
    uploadDlg->setRunNumber(s.runNumber);
    uploadDlg->show();
    // P8.
    if (s.openProduct)
        s.openProduct->current = 0;
    s.appendProduct(1.0f, 1.0f, 1);
    return true;
}

bool CFrameMainWndPrivate::openDesignable(float width, float height, const QString &templetPath, const QString &subPath,
                                          bool newOrder)
{
    EditorState &s = state;
    // Step 1: the package address and the local package file.
    const TemplatePackage package(s.dataPath, s.host, s.tpid, templetPath, subPath);

    // D1, D2.
    printDesk->hide();
    {
        DownloadDlg dlg(DownloadJob::TemplateDownload, q, downloadDelays);
        dlg.setUrl(package.packageUrl());
        dlg.setLocalPath(package.localPackageFile());
        dlg.setPort(s.httpPort);
        if (dlg.exec() != QDialog::Accepted) {
            sendToParent(UM_GO_HOME);
            topBar->setProductName(s.pname);
            return false;
        }
    }
    // D3.
    {
        UnpackDlg dlg(package.localPackageFile(), package.templateFolder(), q, unpackDelays);
        if (dlg.exec() != QDialog::Accepted) {
            sendToParent(UM_GO_HOME);
            return false;
        }
    }
    // D4.
    WaitCursor wait;
    pageView->hide();
    pageView->releaseAll();
    // D5.
    const QString folder = TemplateLoader::templateFolder(s.dataPath, s.tpid);
    s.frameIniPath = TemplateLoader::frameIniPath(folder);
    s.templatePageCount = TemplateLoader::readMain(s.frameIniPath).pagecount;
    // D6-D8.
    if (s.allocateMakeNumber() <= 0) {
        sendToParent(UM_GO_HOME);
        return false;
    }
    s.createOrderFiles(true, newOrder);
    s.writeIndexEntry(true);
    // D9.
    sendToParent(UM_HIDE_PAGE);
    GetPageData();
    pageView->setProductSize(width, height);
    pageView->setPageStyle(s.templateMain.pagestyle);
    pageView->setTemplateFolder(folder);
    pageView->layOut();
    q->setGeometry(displayRect);
    // D10.
    if (s.openProduct)
        s.openProduct->current = 0;
    s.appendProduct(width, height, s.templatePageCount);
    // D11.
    pageView->loadTemplatePages(folder, s.frameIniPath, s.templatePageCount);
    s.pageCount = pageView->pageCount();
    // D12.
    GetNCData();
    // D13.
    StartEditFrame();
    SetPageNumInfo();
    // D14.
    pageView->show();
    toolBar->show();
    libTabBar->show();
    navBar->show();
    printProduct = 0;
    // D15.
    uploadDlg->setRunNumber(s.runNumber);
    uploadDlg->setSmallView(edges(-2, 502, 72, 602));
    uploadDlg->show();
    libTabBar->showTab(CLibTabBar::kOrderManageTab);
    // D16.
    wait.release();
    topBar->setProductName(s.pname);
    return true;
}

bool CFrameMainWndPrivate::GetPageData()
{
    state.templateMain = TemplateLoader::readMain(state.frameIniPath);
    state.templatePageCount = state.templateMain.pagecount;
    return true;
}

void CFrameMainWndPrivate::GetNCData()
{
    const PageCountChoice choice(state.productKind, state.templatePageCount);
    if (!choice.wanted())
        return;
    // The opening runs under the wait cursor; the user types into this dialog, so it gets the
    // arrow while it is up.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const std::optional<int> chosen = askPageCount(choice);
    QApplication::restoreOverrideCursor();
    if (!chosen)
        return;
    const int blanks = choice.blankPagesFor(*chosen);
    for (int i = 0; i < blanks; ++i)
        pageView->insertBlankPage();
    state.pageCount = pageView->pageCount();
    // The basket record carries the product's pages.
    if (state.openProduct)
        state.openProduct->pagenum = state.pageCount;
}

void CFrameMainWndPrivate::StartEditFrame()
{
    // Page navigation proper arrives with the navigation bar; page 1 is where editing starts.
    state.currentPage = 1;
}

void CFrameMainWndPrivate::SetPageNumInfo() {}

void CFrameMainWndPrivate::PhotoToExpress()
{
    sendToParent(UM_HIDE_PAGE);
    q->setGeometry(displayRect);
    toolBar->hide();
    pageView->hide();
    libTabBar->hide();
    navBar->hide();
    printDesk->show();
}

void CFrameMainWndPrivate::CloseAllRuler() {}

void CFrameMainWndPrivate::savePages()
{
    if (!state.productEditPath.isEmpty() && printProduct == 0)
        pageView->saveAll(state.productEditPath);
}

void CFrameMainWndPrivate::saveOrderSummary()
{
    if (!state.orderInfoPath.isEmpty())
        OrderInfoFile::save(state.orderInfoPath, state.basket, state.photoNum, state.memo);
}

void CFrameMainWndPrivate::goHome()
{
    if (printProduct == 0) {
        switch (askExit()) {
        case CExitEditDlg::Keep:
            savePages();
            saveOrderSummary();
            break;
        case CExitEditDlg::Discard:
            if (state.openProduct)
                state.openProduct->bvalue = 0;
            if (state.basket.size() < 2)
                state.writeStatus(0);
            break;
        default:
            return; // cancel: stay in the editor
        }
    }
    leaveEditor();
}

void CFrameMainWndPrivate::leaveEditor()
{
    q->ReleaseData();
    uploadDlg->hide();
    CloseAllRuler();
    state.memo.clear();
    state.quantity = 1;
    sendToParent(UM_GO_HOME);
}

void CFrameMainWnd::SaveEditData()
{
    d->savePages();
    d->saveOrderSummary();
    prompter().inform(this, QStringLiteral("提示"), QStringLiteral("编辑数据保存成功!"));
}

void CFrameMainWnd::ReleaseData()
{
    d->state.releaseOrder();
    if (d->pageView)
        d->pageView->releaseAll();
    d->state.pageCount = 0;
    if (d->uploadDlg)
        d->uploadDlg->releaseList();
    if (d->printDesk)
        d->printDesk->ReleaseData();
}

bool CFrameMainWnd::GotoURL(const QString &url, int show)
{
    Q_UNUSED(show); // the desktop decides how a browser window appears
    return d->openUrl && d->openUrl(url);
}

void CFrameMainWnd::handleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    const QString base = d->state.serverBase();
    switch (message) {
    case CMD_SAVE: {
        WaitCursor wait;
        SaveEditData();
        break;
    }
    case MSG_TOP_UP:
    case MSG_ACCOUNT:
        GotoURL(base + QStringLiteral("/zadadirud/cmanage/clogin.asp"), 5);
        break;
    case MSG_HELP:
        GotoURL(base + QStringLiteral("/zadadirud/help/index.htm"), 5);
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
        // The basket commands come with the order basket.
        break;
    default:
        if ((message >= CMD_TOOL_FIRST && message <= CMD_TOOL_LAST) || message == CMD_RESTORE_BACKGROUND) {
            // Editing commands go to the work edit windows, which arrive with the work edit window.
        }
        break;
    }
}

QStringList CFrameMainWnd::sysFontList() const
{
    return d->state.sysFontList;
}

bool CFrameMainWnd::isPrintProduct() const
{
    return d->printProduct == 1;
}

QString CFrameMainWnd::runNumber() const
{
    return d->state.runNumber;
}

QString CFrameMainWnd::orderDate() const
{
    return d->state.orderDate;
}

QString CFrameMainWnd::orderDatePath() const
{
    return d->state.orderDatePath;
}

int CFrameMainWnd::indexId() const
{
    return d->state.indexId;
}

int CFrameMainWnd::makeNumber() const
{
    return d->state.makeNumber;
}

QStringList CFrameMainWnd::orderFileList() const
{
    return d->state.orderFileList;
}

int CFrameMainWnd::basketSize() const
{
    return int(d->state.basket.size());
}
