#include "cupfiledlg.h"

#include "corderinfodlg.h"
#include "cupprogressdlg.h"
#include "uploadqueue.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

// The dialog's layout is given in dialog units; with its font one unit is two pixels each way.
QRect units(int x, int y, int w, int h)
{
    return QRect(x * 2, y * 2, w * 2, h * 2);
}

QPushButton *button(int id, const QString &text, const QRect &rect, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("btn%1").arg(id));
    b->setAutoDefault(false);
    b->setGeometry(rect);
    return b;
}

// The width a column needs for its widest text, with the cell's margins.
int widestCell(const QTableView *view, int column)
{
    const QFontMetrics fm(view->font());
    const QAbstractItemModel *model = view->model();
    int widest = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        widest = std::max(widest, fm.horizontalAdvance(model->index(row, column).data().toString()));
    return widest + 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
}

} // namespace

CUpFileDlg::CUpFileDlg(UploadQueue *queue, QWidget *parent) : QWidget(parent), m_queue(queue)
{
    setObjectName(QStringLiteral("1000"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setGeometry(0, 30, kWidth, kHeight);

    auto *label = new QLabel(QStringLiteral("未上传订单如下:"), this);
    label->setGeometry(units(5, 5, 60, 9));
    button(1000, QStringLiteral("删   除"), units(93, 3, 44, 12), this);
    m_stop = button(1001, QStringLiteral("停止上传"), units(152, 3, 44, 12), this);
    connect(m_stop, &QPushButton::clicked, this, &CUpFileDlg::onStopClicked);
    connect(queue, &UploadQueue::enabledChanged, this, &CUpFileDlg::onEnabledChanged);

    m_pendingView = makeList(1003, queue->pendingList(), units(3, 23, 193, 75));

    // Controls of the dialog that carry nothing.
    auto *bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("progress1004"));
    bar->setGeometry(units(3, 99, 189, 9));
    bar->hide();
    button(1005, QStringLiteral("查看文件上传进度"), units(3, 141, 75, 13), this)->hide();
    button(1006, QStringLiteral("查看成功上传订单"), units(83, 140, 75, 13), this)->hide();

    // The finished list as far as the dialog reaches.
    QRect finished = units(3, 141, 193, 126);
    finished.setBottom(kHeight - 7);
    m_finishedView = makeList(1007, queue->finishedList(), finished);

    m_progress = new CUpProgressDlg(queue, this);
    m_progress->setGeometry(0, 200, 395, 80);
}

CUpFileDlg::~CUpFileDlg() = default;

QTableView *CUpFileDlg::makeList(int id, QueueListModel *model, const QRect &rect)
{
    auto *view = new QTableView(this);
    view->setObjectName(QStringLiteral("list%1").arg(id));
    QFont font(QStringLiteral("宋体"), 10);
    view->setFont(font);
    view->setModel(model);
    view->setShowGrid(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(false);
    view->setColumnWidth(0, 120);
    view->setColumnWidth(1, 100);
    view->setColumnWidth(2, 160);
    view->setGeometry(rect);
    // Run numbers and times are shown whole: where the font is wider than the one the column
    // widths were made for, those columns grow and the status column gives way first.
    const auto fit = [view] {
        const int runWidth = std::max(120, widestCell(view, 0));
        const int timeWidth = std::max(160, widestCell(view, 2));
        const int room = view->width() - 2 * view->frameWidth() - runWidth - timeWidth;
        view->setColumnWidth(0, runWidth);
        view->setColumnWidth(1, std::max(widestCell(view, 1), std::min(100, room)));
        view->setColumnWidth(2, timeWidth);
    };
    connect(model, &QAbstractItemModel::rowsInserted, view, fit);
    connect(model, &QAbstractItemModel::modelReset, view, fit);
    connect(model, &QAbstractItemModel::dataChanged, view, fit);
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this, model](const QModelIndex &index) { showOrderInfo(model, index.row()); });
    return view;
}

void CUpFileDlg::showOrderInfo(const QueueListModel *list, int row)
{
    if (!list || row < 0 || row >= list->count())
        return;
    COrderInfoDlg dlg(m_queue->dataDir(), list->item(row), this);
    dlg.exec();
}

void CUpFileDlg::onStopClicked()
{
    m_queue->setEnabled(!m_queue->isEnabled());
}

void CUpFileDlg::onEnabledChanged(bool enabled)
{
    m_stop->setText(enabled ? QStringLiteral("停止上传") : QStringLiteral("开始上传"));
}
