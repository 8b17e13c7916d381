#include "unfinishedorderdlg.h"

#include "prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton *makeButton(const QString &text, int id, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("btn%1").arg(id));
    b->setAutoDefault(false);
    return b;
}

} // namespace

CUnfinishedOrderDlg::CUnfinishedOrderDlg(const DataDir &dir, const QList<FoundOrder> &orders, QWidget *parent)
    : QDialog(parent), m_dir(dir), m_orders(orders)
{
    setWindowTitle(QStringLiteral("发现没有完成的订单"));
    setFont(QFont(QStringLiteral("黑体"), 9));

    auto *label = new QLabel(QStringLiteral("未完成的订单如下："), this);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list6037"));
    m_list->setFont(QFont(QStringLiteral("宋体"), 10));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("订单流水号"), QStringLiteral("产品明细"), QStringLiteral("订单说明")});
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, 120);
    m_list->setColumnWidth(1, 360);
    m_list->setColumnWidth(2, 200);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    // A report list with grid lines: every cell framed on its right and bottom.
    // A styled item paints its text in the highlighted-text colour when selected, so the selection
    // gets the matching highlight as its background (the style's own is too pale for white text).
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4;"
                                         " border-bottom: 1px solid #d4d4d4; }"
                                         " QTreeView::item:selected { background: palette(highlight);"
                                         " color: palette(highlighted-text); }"));
    for (const FoundOrder &o : m_orders)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{o.runNumber, o.plist, o.memo}));
    // The run number is shown whole: where the list's font is wider than the one the 120 pixels
    // were made for, its column grows.
    m_list->resizeColumnToContents(0);
    m_list->setColumnWidth(0, std::max(120, m_list->columnWidth(0)));
    m_list->setMinimumSize(m_list->columnWidth(0) + 360 + 200 + 4, 240);

    QPushButton *cont = makeButton(QStringLiteral("继续制作该单"), 1, this);
    cont->setDefault(true);
    QPushButton *discard = makeButton(QStringLiteral("丢弃该单"), 6060, this);
    QPushButton *preview = makeButton(QStringLiteral("预   览"), 6071, this);
    QPushButton *quit = makeButton(QStringLiteral("退出"), 2, this);
    connect(cont, &QPushButton::clicked, this, &CUnfinishedOrderDlg::onContinue);
    connect(discard, &QPushButton::clicked, this, &CUnfinishedOrderDlg::onDiscard);
    connect(preview, &QPushButton::clicked, this, &CUnfinishedOrderDlg::onPreview);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cont);
    buttons->addWidget(discard);
    buttons->addWidget(preview);
    buttons->addStretch();
    buttons->addWidget(quit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

CUnfinishedOrderDlg::~CUnfinishedOrderDlg() = default;

int CUnfinishedOrderDlg::selectedRow() const
{
    const QList<QTreeWidgetItem *> items = m_list->selectedItems();
    if (items.isEmpty())
        return -1;
    const int row = m_list->indexOfTopLevelItem(items.front());
    return row >= 0 && row < m_orders.size() ? row : -1;
}

void CUnfinishedOrderDlg::onContinue()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_chosen = m_orders.at(row);
    accept();
}

void CUnfinishedOrderDlg::onDiscard()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!prompter().askYesNo(QStringLiteral("重要提示!"), QStringLiteral("确认要放弃选择的制作单吗?如果点'是',放弃"),
                             Prompter::No))
        return;
    // When the index cannot be written the order is still unfinished, and the list says so.
    if (!UnfinishedOrders::discard(m_dir, m_orders.at(row)))
        return;
    m_orders.removeAt(row);
    delete m_list->takeTopLevelItem(row);
    // No neighbour becomes the target of the next button by itself.
    m_list->clearSelection();
}

void CUnfinishedOrderDlg::onPreview()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_previewed = m_orders.at(row);
}
