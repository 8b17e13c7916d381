#include "cunuporderdlg.h"

#include "prompter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CUnUpOrderDlg::CUnUpOrderDlg(const QList<QueueItem> &orders, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1002"));
    setWindowTitle(QStringLiteral("发现没有成功上传的定单"));

    auto *label = new QLabel(QStringLiteral("特别提示!!!"), this);
    label->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list1011"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("订单号"), QStringLiteral("提交时间")});
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, 120);
    m_list->setColumnWidth(1, 160);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const QueueItem &o : orders)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{o.runNumber, o.orderTime}));
    m_list->setMinimumSize(120 + 160 + 4, 160);

    auto *keep = new QPushButton(QStringLiteral("继续上传"), this);
    keep->setObjectName(QStringLiteral("1"));
    keep->setDefault(true);
    auto *abandon = new QPushButton(QStringLiteral("放弃上传"), this);
    abandon->setObjectName(QStringLiteral("btn1010"));
    abandon->setAutoDefault(false);
    connect(keep, &QPushButton::clicked, this, [this] { done(Continued); });
    connect(abandon, &QPushButton::clicked, this, &CUnUpOrderDlg::onAbandon);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(keep);
    buttons->addWidget(abandon);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

CUnUpOrderDlg::~CUnUpOrderDlg() = default;

void CUnUpOrderDlg::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the close box does nothing
}

void CUnUpOrderDlg::onAbandon()
{
    if (!prompter().askYesNo(QStringLiteral("特别提示!:"),
                             QStringLiteral("确认要'放弃'没有上传的订单吗(放弃将不会扣款)?"), Prompter::No))
        return;
    done(Abandoned);
}
