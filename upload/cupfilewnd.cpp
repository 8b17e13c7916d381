#include "cupfilewnd.h"

#include "cunuporderdlg.h"
#include "cupfiledlg.h"
#include "dialogparent.h"
#include "paths.h"
#include "programsettings.h"
#include "prompter.h"
#include "queueartwork.h"
#include "uploadqueue.h"

#include <QDate>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

struct CUpFileWnd::Private
{
    explicit Private(const QueueDelays &delays) : queue(delays) {}

    UploadQueue queue;
    CUpFileDlg *dialog = nullptr;
    QString dataPath;
    QString title = UploadQueue::idleText();
    bool small = false;
    QFont bold;
    QDate today; // of the queue dialog's creation: the day whose folder is read last
    QImage titleBar = queueartwork::titleBar();
    QImage tab = queueartwork::tab();
    QPointer<CUnUpOrderDlg> waitingDialog;
};

CUpFileWnd::CUpFileWnd(QWidget *parent) : CUpFileWnd(QueueDelays(), parent) {}

CUpFileWnd::CUpFileWnd(const QueueDelays &delays, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(delays))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    dialogparent::addCustomerWindow(this);
    // The tab shows the queue's line as it changes, not up to a host tick later.
    connect(&d->queue, &UploadQueue::statusTextChanged, this, [this] {
        if (d->small)
            UpdateText();
    });
}

CUpFileWnd::~CUpFileWnd()
{
    d->queue.shutdown();
    // The dialog shows the queue's lists: it goes before them.
    delete d->dialog;
    d->dialog = nullptr;
}

bool CUpFileWnd::init(QWidget *parent, int id)
{
    if (parent && parentWidget() != parent)
        setParent(parent);
    setObjectName(QString::number(id));
    initimage();
    d->bold = QFont(QStringLiteral("宋体"));
    d->bold.setPixelSize(16);
    d->bold.setWeight(QFont::Black);
    // The longest line the tab shows must fit it whole; the font the system gives for "宋体" may
    // be wider than the design's.
    for (int px = 16; px > 9; --px) {
        d->bold.setPixelSize(px);
        const QFontMetrics m(d->bold);
        bool fits = true;
        for (const QString &text : tabTexts())
            fits = fits && m.horizontalAdvance(text) <= kSmallWidth - 4;
        if (fits)
            break;
    }
    if (!d->dialog) {
        d->today = QDate::currentDate();
        d->dialog = new CUpFileDlg(&d->queue, this);
        d->dialog->setVisible(!d->small);
    }
    show();
    return true;
}

void CUpFileWnd::SetSettings(const ProgramSettings &settings)
{
    d->queue.setServer(settings.web, settings.httpport);
}

void CUpFileWnd::SetDataPath(const QString &dataPath)
{
    d->dataPath = dataPath.isEmpty() ? QString() : paths::withSlash(paths::normalize(dataPath));
}

QString CUpFileWnd::dataPath() const
{
    return d->dataPath;
}

void CUpFileWnd::SetWorkPath(const QString &dataPath)
{
    LoadWorkPath(dataPath);
    // Nothing is sent while the customer decides: the queue starts after the answer.
    if (HasWaitingOrders() && prompter().showsWindows()) {
        CUnUpOrderDlg dlg(d->queue.pendingList()->items(), this);
        if (dlg.exec() != CUnUpOrderDlg::Continued)
            d->queue.abandonPending();
    }
    d->queue.start();
}

void CUpFileWnd::LoadWorkPath(const QString &dataPath)
{
    SetDataPath(dataPath);
    d->queue.setDataDir(d->dataPath);
    d->queue.load(d->today.isValid() ? d->today : QDate::currentDate());
}

bool CUpFileWnd::HasWaitingOrders() const
{
    return !d->queue.pendingList()->isEmpty();
}

void CUpFileWnd::AskWaitingOrders(std::function<void()> answered)
{
    // Without windows the orders are kept, as the dialog's first button keeps them: giving
    // them up is for the customer to decide.
    if (!HasWaitingOrders() || !prompter().showsWindows() || d->waitingDialog) {
        if (!d->waitingDialog)
            d->queue.start();
        if (answered)
            answered();
        return;
    }
    auto *dlg = new CUnUpOrderDlg(d->queue.pendingList()->items(), window());
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowModality(Qt::ApplicationModal);
    d->waitingDialog = dlg;
    connect(dlg, &QDialog::finished, this, [this, answered = std::move(answered)](int result) {
        if (result != CUnUpOrderDlg::Continued)
            d->queue.abandonPending();
        d->queue.start();
        if (answered)
            answered();
    });
    dlg->open();
}

QWidget *CUpFileWnd::waitingOrdersDialog() const
{
    return d->waitingDialog;
}

void CUpFileWnd::InsertNewOrder(int section, const QString &dateFolder)
{
    d->queue.insertNewOrder(section, dateFolder);
}

void CUpFileWnd::SetUpWndStatus(int small)
{
    d->small = small != 0;
    if (d->dialog)
        d->dialog->setVisible(!d->small);
    update();
}

void CUpFileWnd::UpdateText()
{
    if (d->title == d->queue.statusText())
        return;
    d->title = d->queue.statusText();
    update();
}

bool CUpFileWnd::CanToCancel() const
{
    return d->queue.pendingList()->isEmpty();
}

void CUpFileWnd::DrawTitleText(QPainter &painter)
{
    painter.save();
    painter.setFont(d->bold);
    painter.setPen(QColor(138, 15, 246));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QRect(0, 0, kSmallWidth, kSmallHeight), Qt::AlignCenter | Qt::TextSingleLine, d->title);
    painter.restore();
}

QStringList CUpFileWnd::tabTexts()
{
    return {QStringLiteral("上传..100%"), QStringLiteral("上传中...!"), QStringLiteral("上传失败!"),
            UploadQueue::idleText()};
}

QFont CUpFileWnd::titleFont() const
{
    return d->bold;
}

bool CUpFileWnd::isSmallView() const
{
    return d->small;
}

QString CUpFileWnd::titleText() const
{
    return d->title;
}

QString CUpFileWnd::statusText() const
{
    return d->queue.statusText();
}

CUpFileDlg *CUpFileWnd::queueDialog() const
{
    return d->dialog;
}

void CUpFileWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!d->small) {
        p.drawImage(0, 0, d->titleBar);
        return;
    }
    p.drawImage(0, 0, d->tab);
    DrawTitleText(p);
}

void CUpFileWnd::showEvent(QShowEvent *event)
{
    // Top-most at the corner of its parent's client area, as large as the open view.
    const QPoint corner = parentWidget() ? parentWidget()->contentsRect().topLeft() : QPoint(0, 0);
    setGeometry(corner.x(), corner.y(), kOpenWidth, kOpenHeight);
    raise();
    QWidget::showEvent(event);
}
