#include "cprintdeskmain.h"

#include "browserview.h"
#include "catalogueloader.h"
#include "photofilecheck.h"
#include "pickers.h"
#include "printdialogs.h"
#include "printinstallation.h"
#include "printparambar.h"
#include "printphotodesk.h"
#include "printphotoview.h"
#include "printsizechooser.h"
#include "printthumbstrip.h"
#include "prompter.h"
#include "serveraddress.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int CMD_IMPORT = 1714, CMD_COPY = 1715, CMD_DELETE = 1716, CMD_APPLY = 1717, CMD_STAT = 1718, CMD_LEFT = 1719,
              CMD_RIGHT = 1720;
constexpr int CMD_SIZE = 1834, CMD_MORE = 1835, CMD_LESS = 1836, CMD_PREVIOUS = 1837, CMD_NEXT = 1838, CMD_CUT = 1839,
              CMD_BORDER = 1840;

QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
} // namespace

struct CPrintDeskMain::Private
{
    explicit Private(CPrintDeskMain *q) : q(q), desk(new PrintPhotoDesk(q)), loader(new CatalogueLoader(q)) {}

    CPrintDeskMain *q;
    PrintPhotoDesk *desk;
    CatalogueLoader *loader;
    PrintInstallation installation;
    int applysize = 0;
    QString host;
    int port = ServerAddress::kDefaultPort;

    QWidget *toolBar = nullptr;
    CPrintPhotoView *view = nullptr;
    QPushButton *previous = nullptr;
    QPushButton *next = nullptr;
    CPrintParamBar *bar = nullptr;
    QWidget *helpPane = nullptr;
    BrowserView *help = nullptr; // made when the window is first shown
    QUrl helpUrl;                // the help page to show, once there is a host
    QLabel *helpCounter = nullptr;
    CPrintThumbStrip *strip = nullptr;

    bool hasChildren() const { return view != nullptr; }
    void ensureHelp();
    void showHelpPage();
    void refreshBars();
    std::optional<PrintSize> askSize(QWidget *parent);
    void importPhotos();
    void changeSize();
    void afterListChange();
};

CPrintDeskMain::CPrintDeskMain() : QWidget(nullptr), d(std::make_unique<Private>(this))
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(125, 125, 125));
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    connect(d->loader, &CatalogueLoader::loaded, this,
            [this](const Catalogue &catalogue, bool) { d->desk->setCatalogue(catalogue); });
}

// Defaulted here because unique_ptr needs the complete Private to delete it.
CPrintDeskMain::~CPrintDeskMain() = default;

bool CPrintDeskMain::init(QWidget *parent, const QRect &rect)
{
    setParent(parent);
    setGeometry(rect);
    show();
    return initchildwnd();
}

bool CPrintDeskMain::initchildwnd()
{
    if (d->hasChildren())
        return true;
    const int W = width();
    const int H = height();

    d->toolBar = new QWidget(this);
    d->toolBar->setObjectName(QStringLiteral("toolbar"));
    d->toolBar->setGeometry(edges(0, 0, 72, H - 260));
    const std::pair<int, const char16_t *> tools[] = {{CMD_IMPORT, u"打开文件,导入照片!"},
                                                      {CMD_COPY, u"复制照片!"},
                                                      {CMD_DELETE, u"删除照片!"},
                                                      {CMD_APPLY, u"应用!"},
                                                      {CMD_STAT, u"统计!"},
                                                      {CMD_LEFT, u"照片左90度!"},
                                                      {CMD_RIGHT, u"照片右90度!"}};
    const char16_t *labels[] = {u"导入", u"复制", u"删除", u"应用", u"统计", u"左转", u"右转"};
    for (int k = 0; k < 7; ++k) {
        auto *b = new QPushButton(QString::fromUtf16(labels[k]), d->toolBar);
        b->setObjectName(QString::number(tools[k].first));
        b->setToolTip(QString::fromUtf16(tools[k].second));
        b->setGeometry(5, 30 + 45 * k, 55, 40);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, id = tools[k].first] { OnBtn(id); });
    }

    const QRect viewArea = edges(135, 10, W - 242, H - 305);
    d->view = new CPrintPhotoView(d->desk, this);
    d->view->setGeometry(viewArea);
    connect(d->view, &CPrintPhotoView::nextRequested, this, [this] { DownPagePhoto(); });
    connect(d->view, &CPrintPhotoView::frameMoved, this, [this] { d->strip->update(); });

    d->previous = new QPushButton(QStringLiteral("<"), this);
    d->previous->setObjectName(QStringLiteral("1029"));
    d->previous->setToolTip(QStringLiteral("上一张照片"));
    d->previous->setGeometry(viewArea.left() - 55, viewArea.center().y() - 50, 50, 100);
    d->next = new QPushButton(QStringLiteral(">"), this);
    d->next->setObjectName(QStringLiteral("1028"));
    d->next->setToolTip(QStringLiteral("下一张照片"));
    d->next->setGeometry(viewArea.left() + viewArea.width() + 5, viewArea.center().y() - 50, 50, 100);
    connect(d->previous, &QPushButton::clicked, this, [this] { UpPagePhoto(); });
    connect(d->next, &QPushButton::clicked, this, [this] { DownPagePhoto(); });

    d->bar = new CPrintParamBar(this);
    d->bar->setGeometry(edges(72, H - 300, W - 180, H - 260));
    connect(d->bar, &CPrintParamBar::command, this, [this](int id) { OnBtn(id); });
    connect(d->bar, &CPrintParamBar::numberTyped, this, [this](int n) { d->desk->setNumber(n); });

    d->helpPane = new QWidget(this);
    d->helpPane->setObjectName(QStringLiteral("1014"));
    d->helpPane->setGeometry(edges(W - 180, 0, W, H - 260));
    auto *helpLayout = new QVBoxLayout(d->helpPane);
    helpLayout->setContentsMargins(0, 0, 0, 4);
    // The help browser is made when the window is first shown: every editor frame has this window,
    // and most never show it.
    d->helpCounter = new QLabel(d->helpPane);
    d->helpCounter->setObjectName(QStringLiteral("helpcounter"));
    d->helpCounter->setAlignment(Qt::AlignCenter);
    helpLayout->addStretch(1);
    helpLayout->addWidget(d->helpCounter);
    if (isVisible())
        d->ensureHelp();

    d->strip = new CPrintThumbStrip(d->desk, this);
    d->strip->setGeometry(edges(0, H - 260, W, H));
    connect(d->strip, &CPrintThumbStrip::photoClicked, this, [this](int i) {
        d->desk->setCurrent(i);
        LoadPhoto();
        d->strip->update();
    });
    connect(d->desk, &PrintPhotoDesk::photoChanged, this, [this](int i) {
        d->strip->update();
        if (i == d->desk->current())
            d->refreshBars();
    });

    d->applysize = d->installation.applysize();
    d->refreshBars();
    return true;
}

void CPrintDeskMain::SetInstallPath(const QString &folder)
{
    d->installation = PrintInstallation(folder);
    if (d->hasChildren())
        d->applysize = d->installation.applysize();
}

void CPrintDeskMain::SetWeb(const QString &host, int port)
{
    d->host = host;
    d->port = port;
    const ServerAddress server(host, port);
    if (server.isValid()) {
        d->helpUrl = QUrl(server.url(QStringLiteral("/zadadirud/other/exphelp.htm")));
        d->showHelpPage();
    }
    d->loader->start(FormPost::printDesk(host, server.port()), d->installation);
}

void CPrintDeskMain::SetUpLoadDlgWnd(MessageSink uploadDialog, PhotoList *list)
{
    d->desk->setUpload(std::move(uploadDialog), list);
}

bool CPrintDeskMain::HasCatalogue() const
{
    return !d->desk->catalogue().isEmpty();
}

void CPrintDeskMain::StartInitParam(const QString &orderDate, const QString &runNumber, const QString &pcode,
                                    int makeNumber)
{
    d->desk->setOrder(orderDate, runNumber, pcode, makeNumber);
}

void CPrintDeskMain::Private::ensureHelp()
{
    if (help || !helpPane)
        return;
    auto *layout = static_cast<QVBoxLayout *>(helpPane->layout());
    delete layout->takeAt(0); // the stretch that kept the browser's place
    help = new BrowserView(helpPane);
    help->setObjectName(QStringLiteral("helpbrowser"));
    layout->insertWidget(0, help, 1);
    help->show(); // made after its pane was shown
    showHelpPage();
}

void CPrintDeskMain::Private::showHelpPage()
{
    if (help && helpUrl.isValid())
        help->Navigate(helpUrl);
}

void CPrintDeskMain::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    d->ensureHelp();
}

void CPrintDeskMain::Private::refreshBars()
{
    if (!bar)
        return;
    bar->showPhoto(desk->currentPhoto(), desk->current(), desk->count());
    helpCounter->setText(QStringLiteral("第%1张/共%2张").arg(desk->current() + 1).arg(desk->count()));
}

void CPrintDeskMain::LoadPhoto()
{
    if (!d->hasChildren())
        return;
    d->view->showCurrent();
    d->refreshBars();
}

void CPrintDeskMain::UpPagePhoto()
{
    if (d->desk->current() <= 0)
        return;
    d->desk->setCurrent(d->desk->current() - 1);
    LoadPhoto();
    d->strip->ensureVisible(d->desk->current());
    d->strip->update();
}

void CPrintDeskMain::DownPagePhoto()
{
    if (d->desk->current() < 0 || d->desk->current() >= d->desk->count() - 1)
        return;
    d->desk->setCurrent(d->desk->current() + 1);
    LoadPhoto();
    d->strip->ensureVisible(d->desk->current());
    d->strip->update();
}

void CPrintDeskMain::OnShowPhoto(int which)
{
    if (which == 1)
        UpPagePhoto();
    else if (which == 2)
        DownPagePhoto();
    else
        LoadPhoto();
}

std::optional<PrintSize> CPrintDeskMain::Private::askSize(QWidget *parent)
{
    const Catalogue &catalogue = desk->catalogue();
    const int index = CPrintSizeChooser::choose(catalogue, parent);
    if (index < 0 || index >= catalogue.size())
        return std::nullopt;
    if (!catalogue.at(index).isFreeSize())
        return PrintSize::ofEntry(catalogue, index);
    CFreeSizeDlg free(parent);
    if (free.exec() != QDialog::Accepted)
        return std::nullopt;
    return PrintSize::freeSize(catalogue, index, free.width(), free.heightValue(), free.unit());
}

void CPrintDeskMain::Private::afterListChange()
{
    strip->refresh();
    strip->ensureVisible(desk->current());
    q->LoadPhoto();
}

void CPrintDeskMain::Private::importPhotos()
{
    QStringList files = pickers().openFiles(QString(), QString(), QStringLiteral("图片文件(*.jpg);;(*.bmp)"), true);
    if (files.isEmpty())
        return;
    // Files that are no pictures are named and left out before the size is asked for.
    const QStringList refused = photofilecheck::takeRefused(&files);
    if (!refused.isEmpty()) {
        prompter().inform(QStringLiteral("提示!"), photofilecheck::refusalMessage(refused));
        if (files.isEmpty())
            return;
    }
    const std::optional<PrintSize> size = askSize(q);
    if (!size)
        return;
    CQuantityDlg quantity(q);
    const int number = quantity.exec() == QDialog::Accepted ? quantity.quantity() : 1;
    const bool hadCurrent = desk->current() >= 0;
    if (desk->import(files, *size, number).isEmpty())
        return;
    strip->refresh();
    if (!hadCurrent)
        q->LoadPhoto();
    else
        refreshBars();
}

void CPrintDeskMain::Private::changeSize()
{
    const int current = desk->current();
    if (current < 0)
        return;
    const std::optional<PrintSize> size = askSize(q);
    if (!size)
        return;
    if (desk->setSize(current, *size)) {
        q->LoadPhoto();
        q->OnCSapplysize();
        strip->update();
    } else {
        // The frame was emptied all the same: it is placed anew.
        q->LoadPhoto();
    }
}

void CPrintDeskMain::OnCSapplysize()
{
    const int current = d->desk->current();
    if (d->applysize != 1 || current < 0 || current >= d->desk->count() - 1)
        return;
    if (!prompter().askYesNo(QStringLiteral("重要提示!"),
                             QStringLiteral("需要将后面的照片都按这个尺寸冲印吗?,点'是'确认,如果不需要就点'否'"),
                             Prompter::No))
        return;
    d->desk->applySizeToFollowing(current);
    d->strip->update();
}

void CPrintDeskMain::ApplyPhotoParam()
{
    const PrintPhotoEntry *current = d->desk->currentPhoto();
    if (!current)
        return;
    CApplyParamDlg dlg(
        *current, [this](QWidget *parent) { return d->askSize(parent); }, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    d->desk->applyToFollowing(d->desk->current(), dlg.choices());
    d->strip->update();
    LoadPhoto();
}

void CPrintDeskMain::CopyCurrentPhoto()
{
    if (d->strip->isLoading() || !d->desk->copyCurrent())
        return;
    d->afterListChange();
}

void CPrintDeskMain::DelCurrentPhoto()
{
    if (d->strip->isLoading() || d->desk->current() < 0)
        return;
    if (!prompter().askYesNo(QStringLiteral("提示!"), QStringLiteral("确认要删除当前照片吗?"), Prompter::No))
        return;
    d->desk->deleteCurrent();
    d->afterListChange();
}

void CPrintDeskMain::GetStatInfo()
{
    CStatDlg dlg(d->desk->statistics(), this);
    dlg.exec();
}

QString CPrintDeskMain::GetPtListStr() const
{
    return d->desk->printList();
}

const QList<PrintPhotoEntry> *CPrintDeskMain::GetPhotoArrayHandle() const
{
    return &d->desk->photos();
}

void CPrintDeskMain::ReleaseData()
{
    d->desk->release();
    if (!d->hasChildren())
        return;
    d->strip->refresh();
    d->strip->setFirstRow(0);
    d->view->clear();
    d->refreshBars();
}

void CPrintDeskMain::SetPhotoArray(const QList<PrintPhotoEntry> &photos)
{
    d->desk->restore(photos);
    if (!d->hasChildren())
        return;
    d->strip->setFirstRow(0);
    d->afterListChange();
}

void CPrintDeskMain::OnBtn(int id)
{
    const bool listed = d->desk->count() > 0;
    if (id == CMD_IMPORT) {
        // A thumbnail load still running keeps the list as it is.
        if (!d->strip->isLoading())
            d->importPhotos();
        return;
    }
    if (!listed)
        return;
    switch (id) {
    case CMD_COPY:
        CopyCurrentPhoto();
        break;
    case CMD_DELETE:
        DelCurrentPhoto();
        break;
    case CMD_APPLY:
        ApplyPhotoParam();
        break;
    case CMD_STAT:
        GetStatInfo();
        break;
    case CMD_LEFT:
        d->desk->turnLeft();
        LoadPhoto();
        break;
    case CMD_RIGHT:
        d->desk->turnRight();
        LoadPhoto();
        break;
    case CMD_SIZE:
        d->changeSize();
        break;
    case CMD_MORE:
        d->desk->addNumber(1);
        break;
    case CMD_LESS:
        d->desk->addNumber(-1);
        break;
    case CMD_PREVIOUS:
        UpPagePhoto();
        break;
    case CMD_NEXT:
        DownPagePhoto();
        break;
    case CMD_CUT:
    case CMD_BORDER:
        d->desk->setOperate(id == CMD_CUT ? 1 : 2);
        LoadPhoto();
        break;
    default:
        break;
    }
}

void CPrintDeskMain::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        DownPagePhoto();
}

QString CPrintDeskMain::host() const
{
    return d->host;
}

QString CPrintDeskMain::orderDate() const
{
    return d->desk->dateFolder();
}

QString CPrintDeskMain::runNumber() const
{
    return d->desk->runNumber();
}

QString CPrintDeskMain::pcode() const
{
    return d->desk->pcode();
}

int CPrintDeskMain::makeNumber() const
{
    return d->desk->makeNumber();
}
