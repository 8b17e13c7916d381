#include "cframemainwnd.h"

#include "backcolorpage.h"
#include "caddproductdlg.h"
#include "cedittoolbar.h"
#include "cedittopbar.h"
#include "cguidelinewnd.h"
#include "clibtabbar.h"
#include "cmemoquantitydlg.h"
#include "cordermanagedlg.h"
#include "cordersuccessdlg.h"
#include "cpagenavbar.h"
#include "cprintdeskmain.h"
#include "cproofpdfdlg.h"
#include "cundobar.h"
#include "cuploaddlg.h"
#include "cwaituploaddlg.h"
#include "datadir.h"
#include "designprompter.h"
#include "desktop.h"
#include "dialogeditordialogs.h"
#include "dialogparent.h"
#include "dialogtemplatesource.h"
#include "editsession.h"
#include "frametestaccess.h"
#include "librarypage.h"
#include "loginaddress.h"
#include "orderflow.h"
#include "orderlogindlg.h"
#include "pageeditor.h"
#include "pagenavigation.h"
#include "pageviewwnd.h"
#include "photopanel.h"
#include "photorecovery.h"
#include "printphotolistfile.h"
#include "programsettings.h"
#include "prompter.h"
#include "unfinishedorderdlg.h"
#include "unfinishedorders.h"
#include "workeditwnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The wait cursor for a scope, restored on every way out.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so one set needs exactly one restore. Copying is
    // deleted below because a copy would restore a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

constexpr QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// Where the upload dialog's small view stands: beside the tool bar while a product is edited,
// higher up over the photo-print window.
constexpr QRect kUploadViewEditing = edges(-2, 502, 72, 602);
constexpr QRect kUploadViewPrints = edges(-2, 392, 72, 486);

} // namespace

struct CFrameMainWnd::Private : public OrderWindows
{
    explicit Private(CFrameMainWnd *q)
        : q(q), session(new EditSession(q)), templates(q),
          dialogs(
              q, [this] { return session->sysFontList(); }, ProgramSettings::defaultMakerWeb()),
          flow(session, this)
    {
    }

    CFrameMainWnd *q;
    EditSession *session; // a child of the frame
    DialogTemplateSource templates;
    DialogEditorDialogs dialogs;
    OrderFlow flow; // the basket and the order, asking through this object's windows
    CGuideLines guideLines;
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
    CUndoBar *undoBar = nullptr;
    CPhotoPanel *photoPanel = nullptr;
    QList<CLibraryPage *> libraries;
    CBackColorPage *backColor = nullptr;
    COrderManageDlg *orderManage = nullptr;

    // Where the libraries live and are fetched from follow the settings.
    void pointLibraries()
    {
        for (CLibraryPage *page : std::as_const(libraries)) {
            page->setDataDir(DataDir(session->dataPath()));
            page->setServer(session->server());
        }
        if (backColor) {
            backColor->setDataDir(DataDir(session->dataPath()));
            backColor->setServer(session->server());
        }
    }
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
    bool facing() const { return pageView->facingPages(); }
    // Saves the pages on show and shows another position.
    void moveTo(const PageNavigation::Position &to);
    void navigate(unsigned message);
    void showPageOf(int page);
    void reshow();
    bool dragging() const;
    void undo();
    void redo();
    void releaseWindows();

    // The basket and the order: the flow's windows.
    void layOutProduct();
    void refreshOrderManage();
    bool ready() const override;
    void saveShownPages() override;
    void reshowPages() override;
    void releaseShownPages() override;
    bool openProduct(const ProductLink &link, bool homeOnFailure) override;
    void showOpenProduct() override;
    QList<PrintPhotoEntry> printPhotos() const override;
    QString printListString() const override;
    void refreshBasket() override { refreshOrderManage(); }
    void closeGuideLines() override { CloseAllRuler(); }
    void goHome() override;
    void showFault(const PreflightFault &fault) override;
    // "自动填充" of the photo panel.
    void autofill(const QStringList &photos);
    void pauseUpload() override { uploadDlg->pause(); }
    void resumeUpload() override { uploadDlg->startCycle(); }
    void showUploadMemo(const QString &memo) override { uploadDlg->setMemo(memo); }
    void uploadSmallView() override { uploadDlg->openSmallView(); }
    void uploadLargeView() override { uploadDlg->openLargeView(); }
    void dropOrderFiles() override { uploadDlg->dropOrderFiles(); }
    std::optional<ProductLink> chooseProduct() override;
    std::optional<MemoAnswer> askMemo(const QString &productName, const QString &memo, int quantity, MemoMode mode,
                                      bool printProduct) override;
    bool waitForOrderFiles() override;
    std::optional<LoginResult> login(const LoginParams &params) override;
    void showSuccess(const LoginResult &result, const QString &detail) override;
    std::optional<FoundOrder> chooseUnfinished(const QString &dataPath, const QList<FoundOrder> &found) override;
    bool open(const ProductLink &link, bool homeOnFailure);
};

// One prompter is shared by all callers. It is made on the first call and lives until the program
// ends, so the caller must not delete it.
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
    dialogparent::addCustomerWindow(this);
    connect(d->session, &EditSession::openingStage, this,
            [this](EditSession::OpenStage stage) { d->onOpeningStage(stage); });
    connect(d->session, &EditSession::released, this, [this] { d->releaseWindows(); });
}

CFrameMainWnd::~CFrameMainWnd()
{
    // The children in the order the editor has always freed them, top bar first.
    delete d->topBar;
    // Deleting by hand ends these windows while d and the session still exist. Left to Qt, child
    // widgets would go in the QWidget destructor, after d, although the page view holds a pointer
    // to d->dialogs.
    delete d->toolBar;
    delete d->pageView;
    d->uploadDlg.reset();
    delete d->navBar;
    delete d->libTabBar;
    delete d->printDesk;
}

// The children are laid out from this rectangle once, in initchildwnd. A later call changes what
// the frame itself takes when a product opens, but does not move the children.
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
    d->dialogs.setMakerWeb(settings.makerweb);
    // Going through SetGweb also passes the new host to the print desk, the tab bar and the
    // libraries, if they exist already.
    SetGweb(settings.web);
}

void CFrameMainWnd::SetDataPath(const QString &dataPath)
{
    d->session->setDataPath(dataPath);
    d->pointLibraries();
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
    // The children first: made after the frame is on show (its parent already visible), they
    // would stay hidden.
    const bool made = initchildwnd();
    show();
    return made;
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
    d->pageView->setDialogs(&d->dialogs);
    connect(d->pageView, &CPageViewWnd::navigate, this, [this](unsigned m) { handleMessage(m); });
    connect(d->toolBar, &CEditToolBar::command, this, [this](unsigned c) { handleMessage(c); });
    d->pageView->setGeometry(edges(120, 50, W - 60, H - 190));
    d->pageView->layOut();

    d->topBar =
        new CEditTopBar(this, W, [this](unsigned m, std::intptr_t w, std::intptr_t l) { handleMessage(m, w, l); });
    d->topBar->setGeometry(edges(0, 0, W, 40));

    d->uploadDlg = std::make_unique<CUpLoadDlg>();
    // The upload follows the session: its list, its order, the placement notices and a release.
    // A cycle that cannot start is left to the next placement or order step.
    d->uploadDlg->attachSession(d->session);
    d->uploadDlg->setSmallView(kUploadViewEditing);

    d->navBar = new CPageNavBar(this);
    d->navBar->setGeometry(edges((W - 650) / 2 + 40, H - 180, (W - 650) / 2 + 670, H - 156));
    connect(d->navBar, &CPageNavBar::message, this, [this](unsigned m) { handleMessage(m); });

    // Undo and redo stand below the pages, left of the page navigation bar and clear of the
    // upload badge, on every display size the frame is given.
    d->undoBar = new CUndoBar(this);
    d->undoBar->setGeometry(QRect(QPoint(80, H - 188), CUndoBar::barSize()));
    d->undoBar->hide();
    QUndoStack *undo = d->session->undoStack();
    d->undoBar->setUndoEnabled(undo->canUndo());
    d->undoBar->setRedoEnabled(undo->canRedo());
    connect(undo, &QUndoStack::canUndoChanged, d->undoBar, &CUndoBar::setUndoEnabled);
    connect(undo, &QUndoStack::canRedoChanged, d->undoBar, &CUndoBar::setRedoEnabled);
    connect(d->undoBar, &CUndoBar::command, this, [this](unsigned c) { handleMessage(c); });
    // The undo keys are the editor window's, seen by the page display window with its page keys.
    connect(d->pageView, &CPageViewWnd::undoRequested, this, [this] { handleMessage(CMD_UNDO); });
    connect(d->pageView, &CPageViewWnd::redoRequested, this, [this] { handleMessage(CMD_REDO); });

    // An undo step of a page not on show shows that page first.
    connect(d->session, &EditSession::showPageRequested, this, [this](int page) { d->showPageOf(page); });
    connect(d->session, &EditSession::pagesChanged, this, [this] { d->reshow(); });
    d->libTabBar = new CLibTabBar(this);
    d->libTabBar->setGeometry(edges(0, H - 155, W, H));
    d->libTabBar->setServer(d->session->server());
    // The tab pages: the photo panel and the libraries, each dragging onto the pages.
    auto fill = [this](int tab, QWidget *content) {
        QWidget *page = d->libTabBar->page(tab);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    };
    auto drop = [this](const QPoint &corner, const QPoint &release, int type, const QString &path) {
        if (d->session->isEditing())
            d->pageView->dropItem(corner, release, type, path);
    };
    d->photoPanel = new CPhotoPanel();
    d->photoPanel->setSession(d->session);
    fill(TAB_PHOTOS, d->photoPanel);
    connect(d->photoPanel, &CPhotoPanel::dropRequested, this, drop);
    connect(d->photoPanel, &CPhotoPanel::autofillRequested, this,
            [this](const QStringList &paths) { d->autofill(paths); });
    const std::pair<int, LibraryKind> libraries[] = {{TAB_ART_FRAMES, LibraryKind::ArtFrame},
                                                     {TAB_MASKS, LibraryKind::Mask},
                                                     {TAB_STAMPS, LibraryKind::Stamp},
                                                     {TAB_BACKGROUNDS, LibraryKind::BackgroundPicture}};
    for (const auto &[tab, kind] : libraries) {
        auto *page = new CLibraryPage(kind);
        fill(tab, page);
        connect(page, &CLibraryPage::dropRequested, this, drop);
        d->libraries.append(page);
    }
    d->backColor = new CBackColorPage();
    fill(TAB_BACK_COLOURS, d->backColor);
    connect(d->backColor, &CBackColorPage::dropRequested, this, drop);
    // The order management page: the basket of the order, created once and filled at once.
    d->orderManage = new COrderManageDlg();
    d->orderManage->setServer(d->session->server());
    fill(TAB_ORDER_MANAGE, d->orderManage);
    connect(d->orderManage, &COrderManageDlg::editRequested, this,
            [this](int index) { handleMessage(MSG_SWITCH_PRODUCT, index, index); });
    connect(d->orderManage, &COrderManageDlg::deleteRequested, this,
            [this](int index) { d->flow.deleteFromList(index); });
    d->refreshOrderManage();
    d->pointLibraries();

    d->printDesk = new CPrintDeskMain();
    d->printDesk->init(this, edges(0, 50, W, H));
    d->printDesk->SetUpLoadDlgWnd(
        [dlg = QPointer<CUpLoadDlg>(d->uploadDlg.get())](unsigned m, std::intptr_t w, std::intptr_t l) {
            if (dlg)
                dlg->handleMessage(m, w, l);
        },
        &d->session->uploadList());
    d->printDesk->SetInstallPath(d->session->programDir());
    d->printDesk->SetWeb(d->session->server().host(), d->session->server().port());
    return true;
}

void CFrameMainWnd::SetGweb(const QString &host)
{
    d->session->setServer(ServerAddress(host, d->session->server().port()));
    if (d->printDesk)
        d->printDesk->SetWeb(host, d->session->server().port());
    if (d->libTabBar)
        d->libTabBar->setServer(d->session->server());
    if (d->orderManage)
        d->orderManage->setServer(d->session->server());
    d->pointLibraries();
}

bool CFrameMainWnd::GetSysFontList()
{
    return d->session->readSysFontList();
}

void CFrameMainWnd::ShowHOList()
{
    // The list is a window of its own: a run that answers for no one shows none.
    if (!prompter().showsWindows())
        return;
    d->flow.offerUnfinishedOrders(QDateTime::currentDateTime());
}

bool CFrameMainWnd::RestoreLastEdit()
{
    if (d->session->dataPath().isEmpty())
        return false;
    const std::optional<EditJournal::Entry> journal = EditJournal::offerRestore(d->session->dataPath());
    return journal && d->flow.restoreJournal(*journal);
}

bool CFrameMainWnd::OpenAnProduct(const QString &pcode, const QString &runNumber, float width, float height,
                                  const QString &tpid, const QString &pname, const QString &productKind,
                                  const QString &templetPath, const QString &templetSubPath)
{
    return d->open({pcode, runNumber, width, height, tpid, pname, productKind, templetPath, templetSubPath}, true);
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
        layOutProduct();
        // The page-count question that may follow is about this product.
        topBar->setProductName(session->pname());
        break;
    }
}

// The pages' windows take the open product's size and page style; the frame covers its display
// rectangle.
void CFrameMainWnd::Private::layOutProduct()
{
    sendToParent(UM_HIDE_PAGE);
    printDesk->hide();
    pageView->setProductSize(session->productWidth(), session->productHeight());
    pageView->setPageStyle(session->templateMain().pagestyle);
    pageView->setTemplateFolder(session->templateFolder());
    pageView->layOut();
    // Background pictures come in the product's orientation. The sizes come from the product
    // link: kept finite and within range before they become pixels.
    for (CLibraryPage *page : std::as_const(libraries)) {
        auto side = [](float inches) {
            return std::isfinite(inches) && inches > 0 ? int(std::min(inches, 10000.0f) * 100) : 0;
        };
        page->setPageSize(QSize(side(session->productWidth()), side(session->productHeight())));
    }
    q->setGeometry(displayRect);
}

void CFrameMainWnd::Private::showDesigned()
{
    pageView->show();
    StartEditFrame();
    SetPageNumInfo();
    toolBar->show();
    undoBar->show();
    libTabBar->show();
    navBar->show();
    uploadDlg->setRunNumber(session->runNumber());
    uploadDlg->setSmallView(kUploadViewEditing);
    uploadDlg->show();
    libTabBar->showTab(TAB_ORDER_MANAGE);
    refreshOrderManage();
    openingCursor.reset();
    topBar->setProductName(session->pname());
    // A product opened or continued with photos gone missing: once its pages are on show, the
    // customer is asked to look for them.
    if (session->missingPhotoCount() > 0)
        QMetaObject::invokeMethod(
            q,
            [this] {
                if (!session->isEditing() || session->isPrintProduct() || dragging())
                    return;
                // Nothing is sent while the customer is asked about the photos: the upload
                // rests until the answer (and takes the photos found with it).
                const bool uploading = !uploadDlg->isIdle();
                uploadDlg->pause();
                photorecovery::offer(*session);
                if (uploading)
                    uploadDlg->startCycle();
            },
            Qt::QueuedConnection);
}

void CFrameMainWnd::Private::showPrint()
{
    printDesk->StartInitParam(session->orderDate(), session->runNumber(), session->pcode(), session->makeNumber());
    // The print products' own names may already say that they are prints.
    const QString suffix = QStringLiteral("照片冲印");
    topBar->setProductName(session->pname().endsWith(suffix) ? session->pname() : session->pname() + suffix);
    uploadDlg->setSmallView(kUploadViewPrints);
    PhotoToExpress();
    uploadDlg->setRunNumber(session->runNumber());
    uploadDlg->show();
}

void CFrameMainWnd::Private::PhotoToExpress()
{
    // For a print product, this and the next line do what the PagesSized stage does for a designed
    // one: tell the parent and give the frame its area.
    sendToParent(UM_HIDE_PAGE);
    q->setGeometry(displayRect);
    toolBar->hide();
    undoBar->hide();
    pageView->hide();
    libTabBar->hide();
    navBar->hide();
    printDesk->show();
}

void CFrameMainWnd::Private::StartEditFrame()
{
    navBar->startLabels(facing());
    session->setPosition(PageNavigation::start(facing()));
    pageView->showPages(session->position().mode);
    session->setEditing(true);
}

void CFrameMainWnd::Private::SetPageNumInfo()
{
    navBar->setLabels(
        PageNavigation::labels(navBar->labels(), session->position().current, session->pageCount(), facing()));
}

void CFrameMainWnd::Private::CloseAllRuler()
{
    guideLines.closeAll();
}

void CFrameMainWnd::Private::moveTo(const PageNavigation::Position &to)
{
    session->moveTo(to);
    pageView->showPages(session->position().mode);
    SetPageNumInfo();
}

void CFrameMainWnd::Private::navigate(unsigned message)
{
    if (!session->isEditing() || dragging())
        return;
    const int count = session->pageCount();
    const PageNavigation::Position position = session->position();
    std::optional<PageNavigation::Position> to;
    switch (message) {
    case MSG_FIRST_PAGE:
        to = PageNavigation::first(position, count, facing());
        break;
    case MSG_PREVIOUS_PAGE:
        to = PageNavigation::previous(position, count, facing());
        break;
    case MSG_NEXT_PAGE:
        to = PageNavigation::next(position, count, facing());
        break;
    case MSG_LAST_PAGE:
        to = PageNavigation::last(position, count, facing());
        break;
    default:
        break;
    }
    if (to)
        moveTo(*to);
    else
        SetPageNumInfo();
}

void CFrameMainWnd::Private::showPageOf(int page)
{
    const PageNavigation::Position position = session->position();
    if (!session->isEditing())
        return;
    if (PageNavigation::firstShown(position) == page || PageNavigation::secondShown(position) == page)
        return;
    moveTo(PageNavigation::showing(page, session->pageCount(), facing()));
}

void CFrameMainWnd::Private::reshow()
{
    // Pages were inserted or taken out while the product is on show (an undo step): the pages on
    // show are taken anew, on the same position where it still exists.
    if (!session->isEditing() || session->pageCount() <= 0)
        return;
    const int count = session->pageCount();
    session->setPosition(PageNavigation::showing(std::min(session->position().current, count), count, facing()));
    pageView->showPages(session->position().mode);
    SetPageNumInfo();
}

bool CFrameMainWnd::Private::dragging() const
{
    return session->isDragging();
}

void CFrameMainWnd::Private::undo()
{
    if (session->isEditing() && !dragging())
        session->undo();
}

void CFrameMainWnd::Private::redo()
{
    if (session->isEditing() && !dragging())
        session->redo();
}

void CFrameMainWnd::Private::releaseWindows()
{
    session->setEditing(false);
    if (pageView)
        pageView->releaseAll();
    if (printDesk)
        printDesk->ReleaseData();
}

// ---------------------------------------------------------------------------------------------
// The basket and the order: the flow decides, the windows below show and ask.

void CFrameMainWnd::Private::refreshOrderManage()
{
    if (!orderManage)
        return;
    QList<COrderManageDlg::Row> rows;
    const ProductList &basket = session->basket();
    for (size_t i = 0; i < basket.size(); ++i) {
        const CProductRecord &p = *basket[i];
        if (p.bvalue == 1)
            rows.append({p.pname, p.num, int(i), p.current == 1, p.tpid});
    }
    orderManage->setMemo(session->memo());
    orderManage->setRows(rows);
    session->writeOrderListEntry();
}

bool CFrameMainWnd::Private::open(const ProductLink &link, bool homeOnFailure)
{
    const EditSession::OpenResult result = session->openProduct(link);
    if (result != EditSession::OpenResult::Opened) {
        openingCursor.reset();
        if (homeOnFailure) {
            if (result == EditSession::OpenResult::NotFetched)
                topBar->setProductName(link.pname);
            sendToParent(UM_GO_HOME);
        }
        return false;
    }
    if (session->isPrintProduct())
        showPrint();
    else
        showDesigned();
    return true;
}

bool CFrameMainWnd::Private::ready() const
{
    if (session->isPrintProduct())
        return printDesk && !printDesk->isHidden();
    return session->isEditing() && !dragging();
}

void CFrameMainWnd::Private::showFault(const PreflightFault &fault)
{
    if (fault.page <= 0 || !session->isEditing() || session->isPrintProduct())
        return;
    showPageOf(fault.page);
    for (int id : {2001, 2002}) {
        PageEditor *e = session->pageEditor(id);
        if (!e || !e->hasPage())
            continue;
        if (e->pageIndex() == fault.page)
            e->selectItem(fault.layer, fault.text);
        else
            e->clearSelection();
    }
}

void CFrameMainWnd::Private::autofill(const QStringList &photos)
{
    if (!session->isEditing() || session->isPrintProduct() || dragging())
        return;
    if (photos.isEmpty()) {
        prompter().inform(QStringLiteral("提示!"), QStringLiteral("请先点击“打开照片”,把要用的照片放进照片库。"));
        return;
    }
    int filled = 0;
    {
        WaitCursor wait;
        filled = session->autofill(photos);
    }
    if (filled == 0)
        prompter().inform(QStringLiteral("提示!"),
                          QStringLiteral("没有可以填充的空照片框,或照片库中的照片都已用在作品中了。"));
}

void CFrameMainWnd::Private::saveShownPages()
{
    // The edits go into the edit files; the pages stay on show.
    if (session->isEditing())
        session->saveLivePages(false);
}

void CFrameMainWnd::Private::reshowPages()
{
    if (!session->isEditing() || session->isPrintProduct())
        return;
    pageView->showPages(session->position().mode);
    SetPageNumInfo();
}

void CFrameMainWnd::Private::releaseShownPages()
{
    session->setEditing(false);
    pageView->releaseAll();
}

bool CFrameMainWnd::Private::openProduct(const ProductLink &link, bool homeOnFailure)
{
    return open(link, homeOnFailure);
}

void CFrameMainWnd::Private::showOpenProduct()
{
    if (session->isPrintProduct()) {
        // The print photos as the product's edit file keeps them.
        showPrint();
        printDesk->SetPhotoArray(session->savedPrintPhotos());
        return;
    }
    layOutProduct();
    showDesigned();
}

QList<PrintPhotoEntry> CFrameMainWnd::Private::printPhotos() const
{
    return *printDesk->GetPhotoArrayHandle();
}

QString CFrameMainWnd::Private::printListString() const
{
    return printDesk->GetPtListStr();
}

void CFrameMainWnd::Private::goHome()
{
    uploadDlg->hide();
    undoBar->hide();
    CloseAllRuler();
    sendToParent(UM_GO_HOME);
}

std::optional<ProductLink> CFrameMainWnd::Private::chooseProduct()
{
    if (!prompter().showsWindows())
        return std::nullopt;
    CAddProductDlg dlg(session->server(), q);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    const OpenFrameArgs a = dlg.link();
    return ProductLink{a.pcode, a.runNumber,   a.width,       a.height,        a.tpid,
                       a.pname, a.productKind, a.templetPath, a.templetSubPath};
}

std::optional<OrderWindows::MemoAnswer> CFrameMainWnd::Private::askMemo(const QString &productName, const QString &memo,
                                                                        int quantity, MemoMode mode, bool printProduct)
{
    CMemoQuantityDlg dlg(productName, memo, quantity,
                         mode == MemoMode::Memo ? CMemoQuantityDlg::Mode::Memo : CMemoQuantityDlg::Mode::Quantity,
                         printProduct, q);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return MemoAnswer{dlg.memo(), dlg.quantity()};
}

bool CFrameMainWnd::Private::waitForOrderFiles()
{
    if (!prompter().showsWindows())
        return false;
    CWaitUploadDlg wait(uploadDlg.get(), session->orderFileList(), session->orderInfoPath(), session->orderDate(),
                        session->runNumber(), q);
    return wait.exec() == QDialog::Accepted;
}

std::optional<LoginResult> CFrameMainWnd::Private::login(const LoginParams &params)
{
    COrderLoginDlg dlg(session->server(), params, q);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (!dlg.result())
        return std::nullopt;
    LoginResult result = *dlg.result();
    if (!accepted && result.succeeded())
        return std::nullopt; // closed before the success was taken
    return result;
}

std::optional<FoundOrder> CFrameMainWnd::Private::chooseUnfinished(const QString &dataPath,
                                                                   const QList<FoundOrder> &found)
{
    CUnfinishedOrderDlg dlg(DataDir(dataPath), found, q->window());
    if (dlg.exec() != QDialog::Accepted || !dlg.chosen())
        return std::nullopt;
    return *dlg.chosen();
}

void CFrameMainWnd::Private::showSuccess(const LoginResult &r, const QString &detail)
{
    COrderSuccessDlg done(r.runNumber, r.amountText(), r.account, r.deliveryText(), r.orderTime, detail, q);
    done.exec();
}

void CFrameMainWnd::SaveEditData()
{
    const bool pages = d->session->savePages();
    const bool summary = d->session->saveOrderSummary();
    // A save that did not reach the disk is not reported as done.
    const QString text = pages && summary ? QStringLiteral("编辑数据保存成功!")
                                          : QStringLiteral("编辑数据保存失败,请检查编辑数据存放目录!");
    prompter().inform(QStringLiteral("提示"), text);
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

int CFrameMainWnd::DropPhotos(const QStringList &files)
{
    if (!d->session->isEditing())
        return 0;
    int placed = 0;
    qsizetype next = 0;
    for (int id : {CPageViewWnd::kLeftWndId, CPageViewWnd::kRightWndId}) {
        CWorkEditWnd *wnd = d->pageView->workEditWnd(id);
        PageEditor *e = d->pageView->editor(id);
        if (!wnd || !e || !e->hasPage() || !wnd->isVisible())
            continue;
        // The empty frames as they lie now; each drop brings its frame to the front.
        QList<const CLayerRecord *> frames;
        for (int i = 0; i < e->layerCount(); ++i) {
            const CLayerView *v = e->layerView(i);
            const int kind = v->kind();
            if ((kind == LAYER_MASKPHOTO || kind == LAYER_PHOTO || kind == LAYER_ARTFRAME) && !v->hasPhoto())
                frames.append(v->record());
        }
        for (const CLayerRecord *frame : frames) {
            if (next >= files.size())
                return placed;
            int index = -1;
            for (int i = 0; i < e->layerCount(); ++i)
                if (e->layerView(i)->record() == frame)
                    index = i;
            if (index < 0)
                continue;
            const QPoint at = wnd->mapToGlobal(e->layerView(index)->box().center());
            if (d->pageView->dropItem(at, at, PageEditor::DropPhoto, files.at(next++)) &&
                e->layerView(0)->record() == frame && frame->hasPhoto())
                ++placed;
        }
    }
    return placed;
}

void CFrameMainWnd::handleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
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
        d->flow.leave();
        break;
    case MSG_MINIMIZE:
        d->sendToParent(UM_MINIMIZE_MAIN);
        break;
    case MSG_ORDER:
        d->flow.order();
        break;
    case MSG_CHECK_PRODUCT:
        d->flow.checkProduct(false);
        break;
    case MSG_MEMO:
        d->flow.memo(OrderWindows::MemoMode::Memo);
        break;
    case MSG_QUANTITY:
        d->flow.memo(OrderWindows::MemoMode::Quantity);
        break;
    case MSG_ADD_PRODUCT:
        d->flow.addProduct();
        break;
    case MSG_SWITCH_PRODUCT:
        d->flow.switchTo(wParam, lParam);
        break;
    case CMD_UNDO:
        d->undo();
        break;
    case CMD_REDO:
        d->redo();
        break;
    case MSG_FIRST_PAGE:
    case MSG_PREVIOUS_PAGE:
    case MSG_NEXT_PAGE:
    case MSG_LAST_PAGE:
        d->navigate(message);
        break;
    case MSG_ADD_VRULER:
    case MSG_ADD_HRULER:
        d->guideLines.add(message == MSG_ADD_VRULER, d->displayRect.size(), mapToGlobal(QPoint(0, 0)));
        break;
    case MSG_SELECT_IMAGE:
        break;
    case MSG_EXPORT_PDF:
        // the proof PDF of the open product, from its pages as they are now
        if (d->session->isEditing() && !d->dragging() && !d->session->isPrintProduct())
            CProofPdfDlg::exportProduct(this, *d->session, d->pageView->leftPageRect().height());
        break;
    default:
        if ((message >= CMD_TOOL_FIRST && message <= CMD_TOOL_LAST) || message == CMD_RESTORE_BACKGROUND) {
            if (d->session->isEditing() && !d->dragging())
                d->pageView->command(message);
        }
        break;
    }
}

// This getter and those below ask the session on every call and keep no copy in the frame, so they
// follow whatever product the session holds.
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

// ---------------------------------------------------------------- the tests' entry

EditSession *FrameTestAccess::session() const
{
    return m_frame->d->session;
}

CEditToolBar *FrameTestAccess::toolBar() const
{
    return m_frame->d->toolBar;
}

CEditTopBar *FrameTestAccess::topBar() const
{
    return m_frame->d->topBar;
}

CPageViewWnd *FrameTestAccess::pageView() const
{
    return m_frame->d->pageView;
}

CPageNavBar *FrameTestAccess::navBar() const
{
    return m_frame->d->navBar;
}

CLibTabBar *FrameTestAccess::libTabBar() const
{
    return m_frame->d->libTabBar;
}

CPhotoPanel *FrameTestAccess::photoPanel() const
{
    return m_frame->d->photoPanel;
}

CPrintDeskMain *FrameTestAccess::printDesk() const
{
    return m_frame->d->printDesk;
}

CUpLoadDlg *FrameTestAccess::uploadDialog() const
{
    return m_frame->d->uploadDlg.get();
}
