#include "cpreflightdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString kindText(PreflightFault::Kind kind)
{
    switch (kind) {
    case PreflightFault::EmptyFrame:
        return QStringLiteral("空照片框");
    case PreflightFault::LowResolution:
        return QStringLiteral("精度低");
    case PreflightFault::MissingPhoto:
        return QStringLiteral("照片丢失");
    case PreflightFault::UnreadablePhoto:
        return QStringLiteral("无法读取");
    case PreflightFault::TextOffPage:
        return QStringLiteral("文字出界");
    case PreflightFault::ItemOffPage:
        return QStringLiteral("超出页面");
    }
    return QString();
}
} // namespace

CPreflightDlg::CPreflightDlg(const QList<PreflightFault> &faults, bool ordering, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("检查作品"));
    auto *layout = new QVBoxLayout(this);
    auto *head = new QLabel(QStringLiteral("%1,冲印前请检查:").arg(Preflight::summary(faults)), this);
    head->setObjectName(QStringLiteral("preflightSummary"));
    layout->addWidget(head);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("preflightList"));
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderLabels(
        {QStringLiteral("页面"), QStringLiteral("项目"), QStringLiteral("类别"), QStringLiteral("问题")});
    for (int i = 0; i < faults.size(); ++i) {
        const PreflightFault &f = faults.at(i);
        auto *row = new QTreeWidgetItem(m_list, {f.where, f.item, kindText(f.kind), f.problem});
        row->setData(0, Qt::UserRole, i);
        if (f.kind == PreflightFault::MissingPhoto || f.kind == PreflightFault::UnreadablePhoto ||
            f.kind == PreflightFault::EmptyFrame)
            row->setForeground(2, QColor(200, 0, 0));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { goTo(item); });
    layout->addWidget(m_list, 1);

    auto *hint = new QLabel(QStringLiteral("双击一行可转到该页并选中该项目进行修改。"), this);
    layout->addWidget(hint);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_fix = new QPushButton(QStringLiteral("返回修改"), this);
    m_fix->setObjectName(QStringLiteral("fix"));
    m_fix->setDefault(true);
    connect(m_fix, &QPushButton::clicked, this, &QDialog::reject);
    if (ordering) {
        m_orderAnyway = new QPushButton(QStringLiteral("仍然下单"), this);
        m_orderAnyway->setObjectName(QStringLiteral("orderAnyway"));
        connect(m_orderAnyway, &QPushButton::clicked, this, [this] {
            m_orderAnywayChosen = true;
            accept();
        });
        buttons->addWidget(m_orderAnyway);
    }
    buttons->addWidget(m_fix);
    layout->addLayout(buttons);
    resize(720, 420);
}

void CPreflightDlg::goTo(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_chosen = item->data(0, Qt::UserRole).toInt();
    reject();
}
