#include "corderinfodlg.h"

#include "desktop.h"
#include "queueindex.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLineEdit *readOnlyEdit(int id, int maxLength, const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edit%1").arg(id));
    e->setMaxLength(maxLength);
    e->setText(text);
    e->setReadOnly(true);
    e->setCursorPosition(0);
    return e;
}

} // namespace

COrderInfoDlg::COrderInfoDlg(const DataDir &dir, const QueueItem &item, QWidget *parent)
    : QDialog(parent), m_dir(dir), m_item(item)
{
    setObjectName(QStringLiteral("1001"));
    setWindowTitle(QStringLiteral("订单信息"));
    const QueueIndex::Info info = QueueIndex::info(dir, item);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("本地路径:"), readOnlyEdit(1009, 300, info.srcFile, this));
    form->addRow(QStringLiteral("订 单 号  :"), readOnlyEdit(1010, 20, info.runNumber, this));
    form->addRow(QStringLiteral("金     额   :"), readOnlyEdit(1011, 20, QString::asprintf("%.2f", info.amount), this));
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("edit1012"));
    memo->setReadOnly(true);
    memo->setPlainText(info.memo.left(QueueIndex::kMemoBuffer));
    form->addRow(QStringLiteral("订单明细"), memo);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto *view = new QPushButton(QStringLiteral("查看文件"), this);
    view->setObjectName(QStringLiteral("btn1008"));
    view->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(view, &QPushButton::clicked, this, &COrderInfoDlg::onViewFiles);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(view);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, 300);
}

COrderInfoDlg::~COrderInfoDlg() = default;

QString COrderInfoDlg::orderFolder() const
{
    return m_dir.orderFolder(m_item.dateFolder, m_item.runNumber);
}

void COrderInfoDlg::onViewFiles()
{
    const QString folder = orderFolder();
    if (!folder.isEmpty())
        desktop().openUrl(QUrl::fromLocalFile(folder).toString());
    accept();
}
