#include "cmainframe.h"

#include "cframemainwnd.h"
#include "cpackagelogindlg.h"
#include "cproductpagedlg.h"
#include "csetupdlg.h"
#include "cupfilehostdlg.h"
#include "cupfilewnd.h"
#include "datadir.h"
#include "dialogparent.h"
#include "diskspace.h"
#include "formpost.h"
#include "orderregistration.h"
#include "pagecommand.h"
#include "prompter.h"
#include "retentioncleanup.h"
#include "settingsplace.h"
#include "setupsettings.h"
#include "updatecheck.h"
#include "updateworker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>

CMainFrame::CMainFrame(const QString &programDir, const QSize &screenSize, QWidget *parent,
                       const StartupSequence::Delays &startupDelays, int updateWaitMs)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_programDir(programDir), m_screenSize(screenSize),
      m_startup(new StartupSequence(startupDelays, this)), m_updateOffer(new UpdateOffer(updateWaitMs, this))
{
    setObjectName(QStringLiteral("CMainFrame"));
    dialogparent::addCustomerWindow(this);
    m_params = SettingsPlace::read(m_programDir);
    m_strip.setTexts(m_params.title, m_params.vertitle);
    fillStartupSteps();
    connect(m_startup, &StartupSequence::finished, this, &CMainFrame::onStartupDone);
}

void CMainFrame::fillStartupSteps()
{
    using Step = StartupSequence::Step;
    using Outcome = StartupSequence::Outcome;
    m_startup->setAction(Step::Settings, [this](const StartupSequence::Reply &reply) {
        // Without a data directory the settings come first; closed without OK, the program goes
        // on with none.
        if (m_params.workpath.isEmpty())
            runSettings(nullptr);
        create();
        show();
        reply(Outcome::Next);
    });
    m_startup->setAction(Step::DiskSpace, [this](const StartupSequence::Reply &reply) {
        warnLowDiskSpace();
        reply(Outcome::Next);
    });
    m_startup->setAction(Step::UnfinishedUploads, [this](const StartupSequence::Reply &reply) {
        if (!m_uploadHost) {
            reply(Outcome::Next);
            return;
        }
        m_uploadHost->queue()->AskWaitingOrders([reply] { reply(Outcome::Next); });
    });
    m_updateOffer->setProgramDir(m_programDir);
    m_startup->setAction(Step::Update, m_updateOffer->step([this](const QString &date) { leaveForUpdate(date); }));
    m_startup->setAction(Step::UnfinishedOrders, [this](const StartupSequence::Reply &reply) {
        // The editor's start: its font list, then the orders left unfinished.
        if (m_frame) {
            m_frame->GetSysFontList();
            // After a crash the last editing is offered first; restored, it is what is shown.
            if (!m_frame->RestoreLastEdit())
                m_frame->ShowHOList();
        }
        reply(Outcome::Next);
    });
}

void CMainFrame::startUp()
{
    m_startup->start();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::create()
{
    if (m_created)
        return;
    m_created = true;
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);

    startUpdateCheck();

    const QString iconPath = m_programDir + QStringLiteral("kovel.ico");
    if (QFileInfo::exists(iconPath))
        setWindowIcon(QIcon(iconPath));
    setWindowTitle(QStringLiteral("Lumivane--Kovel出品!"));
    // The bottom 30 pixels of the screen stay free for the system's task bar.
    setGeometry(0, 0, m_screenSize.width(), m_screenSize.height() - 30);
    m_strip.setWidth(width());

    const int w = width();
    const int h = height();

    m_productPage = new CProductPageDlg(this);
    m_productPage->setServer(m_params.webServer());
    m_productPage->setArea(w, h);
    m_productPage->setAboutTexts(m_params.title, m_params.vertitle);
    connect(m_productPage, &CProductPageDlg::openProductRequested, this, &CMainFrame::openProduct);
    connect(m_productPage, &CProductPageDlg::localOrderRequested, this, [this] {
        if (m_frame)
            m_frame->ShowHOList();
    });
    connect(m_productPage, &CProductPageDlg::housekeepingRequested, this, [this] { startHousekeeping(); });
    connect(m_productPage, &CProductPageDlg::selfUpFileRequested, this, [this](const QString &plist) {
        // Out of the browser's callback: the login dialog runs a loop of its own.
        QTimer::singleShot(0, this, [this, plist] { selfUpFile(plist); });
    });
    connect(m_productPage, &CProductPageDlg::settingsRequested, this, [this] { handleMessage(UM_OPEN_SETTINGS); });
    m_productPage->loadMainPage();
    m_productPage->show();

    m_frame = new CFrameMainWnd(this);
    m_frame->SetDisplayRect(QRect(0, 0, w, h));
    m_frame->SetSettings(m_params);
    m_frame->init(this, messageSink());
    m_frame->SetGweb(m_params.web);

    createUploadHost();
}

MessageSink CMainFrame::messageSink()
{
    // The sink captures this window by plain pointer and must not be called once the window is
    // gone.
    return [this](unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
        // On the window's own thread the call has to be direct: a blocking queued call to the same
        // thread would wait for itself forever.
        if (QThread::currentThread() == thread()) {
            handleMessage(message, wParam, lParam);
            return;
        }
        // Sent from another thread: the window's work runs on its own thread while the sender waits.
        QMetaObject::invokeMethod(
            this, [this, message, wParam, lParam] { handleMessage(message, wParam, lParam); },
            Qt::BlockingQueuedConnection);
    };
}

void CMainFrame::handleMessage(unsigned message, std::intptr_t, std::intptr_t)
{
    switch (message) {
    case UM_UPDATE_FOUND:
        onUpdateFound();
        break;
    case UM_GO_HOME:
        goHome();
        break;
    case UM_MINIMIZE_MAIN:
        showMinimized();
        break;
    case UM_HIDE_PAGE:
        // The editor is shown, whichever way it was entered (a product link, a continued order,
        // a print product): the product page and the queue's tab make way.
        if (m_productPage)
            m_productPage->hide();
        hideUploadHost();
        break;
    case UM_OPEN_SETTINGS:
        runSettings(this);
        break;
    default:
        break;
    }
}

void CMainFrame::openProduct(const OpenFrameArgs &a)
{
    if (!m_frame)
        return;
    // The host hides when the editor is shown (UM_HIDE_PAGE): a product that does not open leaves
    // the home page as it was, tab included.
    m_frame->OpenAnProduct(a.pcode, a.runNumber, a.width, a.height, a.tpid, a.pname, a.productKind, a.templetPath,
                           a.templetSubPath);
}

void CMainFrame::goHome()
{
    if (m_productPage) {
        m_productPage->loadMainPage();
        m_productPage->show();
    }
    if (m_frame)
        m_frame->setGeometry(-2, -2, 0, 0); // out of view until the next product
    showUploadHostTab();
}

void CMainFrame::setStartActions(const QString &link, const QStringList &photos)
{
    m_startLink = link;
    m_startPhotos = photos;
}

void CMainFrame::onStartupDone()
{
    qInfo().noquote() << "start-up done";
    emit startupDone();
    if (m_frame && !m_startLink.isEmpty())
        runStartActions();
}

void CMainFrame::runStartActions()
{
    // The link takes the road of a click: the page's command handling, then its signals.
    const int before = m_frame->basketSize();
    m_productPage->onBeforeNavigate(m_startLink);
    // A changed basket size is the sign that the link opened a product, say 0 before and 1 after.
    // The comparison can follow at once because page and window share a thread: openProduct() runs
    // inside the page's emit.
    if (m_startPhotos.isEmpty() || m_frame->basketSize() == before) {
        if (!m_startPhotos.isEmpty())
            qWarning().noquote() << "no product opened; the photos are not dropped";
        emit startActionsDone(0);
        return;
    }
    // Once the shown page has been laid out and shown.
    QTimer::singleShot(0, this, [this] {
        const int placed = m_frame->DropPhotos(m_startPhotos);
        qInfo().noquote() << "placed" << placed << "of" << m_startPhotos.size() << "photos";
        emit startActionsDone(placed);
    });
}

bool CMainFrame::runSettings(QWidget *owner)
{
    CSetupDlg dlg(m_params.workpath, m_params.reservedday, owner);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    m_params.workpath = dlg.dataDir();
    m_params.reservedday = dlg.days();
    if (!SetupSettings::apply(m_programDir, m_params.workpath, m_params.reservedday)) {
        // The values hold for this run; the next start would ask again.
        prompter().inform(QStringLiteral("提示!"), SettingsPlace::notSavedMessage(m_programDir));
    }
    if (m_frame)
        m_frame->SetDataPath(m_params.workpath);
    return true;
}

bool CMainFrame::selfUpFile(const QString &productList)
{
    if (!m_productPage || !prompter().showsWindows())
        return false;
    const QString packagePath = m_productPage->packagePath();
    CPackageLoginDlg login(m_params.webServer(), productList, this);
    if (login.exec() != QDialog::Accepted || !login.result() || !login.result()->succeeded())
        return false; // the package page stays
    const LoginResult r = *login.result();
    m_productPage->loadMainPage();
    const OrderRegistration::Registered reg =
        OrderRegistration(DataDir(m_params.workpath))
            .registerPackageOrder({r.runNumber, productList, r.amount, r.orderTime, r.account, packagePath});
    if (!reg.isValid()) {
        // The shop has the order; without its entry the package would never be sent.
        prompter().inform(QStringLiteral("提示!"),
                          QStringLiteral("订单 %1 已提交,但无法写入本地订单记录,设计包不能上传,请检查数据存放目录!")
                              .arg(r.runNumber));
        return false;
    }
    queuePackageOrder(reg.entry, reg.dateFolder);
    return true;
}

void CMainFrame::createUploadHost()
{
    m_uploadHost = new CUpFileHostDlg(this);
    CUpFileWnd *queue = m_uploadHost->queue();
    queue->SetSettings(m_params);
    // Loaded only: the start-up asks about waiting orders in its turn, and the queue sends
    // nothing before that.
    queue->LoadWorkPath(m_params.workpath);
    m_uploadHost->setAnchor(mapToGlobal(QPoint(0, 0)), size());
    m_uploadHost->placeAtAnchor();
    m_uploadHost->show();
}

void CMainFrame::hideUploadHost()
{
    if (m_uploadHost)
        m_uploadHost->hideAway();
}

void CMainFrame::showUploadHostTab()
{
    if (m_uploadHost)
        m_uploadHost->collapse();
}

bool CMainFrame::uploadsFinished() const
{
    return !m_uploadHost || m_uploadHost->queue()->CanToCancel();
}

void CMainFrame::queuePackageOrder(int entry, const QString &dateFolder)
{
    if (!m_uploadHost)
        return;
    if (m_uploadHost->isCollapsed())
        m_uploadHost->expand();
    m_uploadHost->queue()->InsertNewOrder(entry, dateFolder);
}

void CMainFrame::askExit()
{
    const QString question =
        uploadsFinished() ? QStringLiteral("确认退出本系统吗?")
                          : QStringLiteral("目前有订单没有完成上传,\r\n退出系统将会停止上传,\r\n确认退出本系统吗?");
    if (prompter().askYesNo(QStringLiteral("提示"), question))
        leave();
}

void CMainFrame::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    // Every window of the program goes with the main window: the editor's upload box, the queue
    // host, any dialog left open.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w != this && w->isVisible())
            w->hide();
    close();
}

void CMainFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_strip.paint(p, rect());
}

void CMainFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_strip.press(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void CMainFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Buttons act on release, not on press. The strip is told both points and names the button
    // meant, or NoButton when there is none.
    switch (m_strip.release(event->position().toPoint())) {
    case TitleStrip::MinimizeButton:
        showMinimized();
        break;
    case TitleStrip::CloseButton:
        askExit();
        break;
    case TitleStrip::NoButton:
        break;
    }
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (!m_leaving) {
        // A close from outside (the window manager's close button, Alt+F4) is the exit button:
        // the same question, asked once the window system's event has returned.
        event->ignore();
        QTimer::singleShot(0, this, [this] {
            if (!m_leaving)
                askExit();
        });
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void CMainFrame::resizeEvent(QResizeEvent *event)
{
    // Keeps the strip as wide as the window after each later change of size.
    m_strip.setWidth(width());
    QWidget::resizeEvent(event);
}

void CMainFrame::startUpdateCheck()
{
    startUpdateWorker({}, true);
}

void CMainFrame::startHousekeeping()
{
    const QString dataDir = m_params.workpath;
    const int days = m_params.reservedday;
    startUpdateWorker(
        [dataDir, days] {
            const RetentionCleanup::Report report = RetentionCleanup(dataDir).run(days);
            if (!report.deleted.isEmpty())
                qInfo().noquote() << "retention cleanup:" << report.deleted.join(u' ');
        },
        false);
}

void CMainFrame::startUpdateWorker(std::function<void()> before, bool atStartup)
{
    auto *worker =
        new UpdateWorker(FormPost::mainProgram(m_params.web, m_params.webport), m_params.updateDate, std::move(before));
    connect(worker, &UpdateWorker::serverDateRead, this, [this](const QString &date) { m_serverDataDate = date; });
    if (atStartup) {
        // The start-up asks in its turn, whenever the answer comes.
        connect(worker, &UpdateWorker::checked, this, [this](bool replied, const QString &date, bool newer) {
            if (replied)
                m_serverDataDate = date;
            m_updateOffer->setResult({replied, date, newer});
        });
    } else {
        // Should the window go first, the connection goes with it.
        connect(worker, &UpdateWorker::updateFound, this, [this](const QString &date) {
            m_serverDataDate = date;
            handleMessage(UM_UPDATE_FOUND);
        });
    }
    connect(worker, &UpdateWorker::finished, worker, &QObject::deleteLater);
    worker->start();
}

void CMainFrame::onUpdateFound()
{
    if (m_leaving)
        return;
    // A check the customer started ("delhdata") before the start-up's questions are all answered
    // asks after them, not over one of them.
    if (m_startup->isStarted() && !m_startup->isFinished() && !m_startup->isStopped()) {
        connect(m_startup, &StartupSequence::finished, this, &CMainFrame::onUpdateFound, Qt::SingleShotConnection);
        return;
    }
    if (!UpdateCheck::askToUpdate(m_programDir))
        return;
    leaveForUpdate(m_serverDataDate);
}

void CMainFrame::leaveForUpdate(const QString &serverDate)
{
    m_serverDataDate = serverDate;
    leave();
    // The updater waits for this program's lock, which goes when the process ends.
    UpdateCheck::startUpdater(m_programDir, serverDate);
}

void CMainFrame::warnLowDiskSpace()
{
    const QString text = DiskSpace::warning(m_params.workpath);
    if (!text.isEmpty())
        prompter().inform(QStringLiteral("特别提示!"), text);
}
