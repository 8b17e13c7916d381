#include "cordersuccessdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

COrderSuccessDlg::COrderSuccessDlg(const QString &runNumber, const QString &amount, const QString &account,
                                   const QString &delivery, const QString &orderTime, const QString &detail,
                                   QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("下单成功!"));
    auto *grid = new QGridLayout(this);
    // Read-only: the texts are shown whole, as the shop sent them.
    auto line = [&](int row, const QString &label, int id, const QString &text) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edit%1").arg(id));
        e->setText(text);
        e->setReadOnly(true);
        e->setCursorPosition(0);
        grid->addWidget(e, row, 1);
        return e;
    };
    m_run = line(0, QStringLiteral("订 单 号:"), 6039, runNumber);
    m_amount = line(1, QStringLiteral("支付总额:"), 6040, amount);
    m_account = line(2, QStringLiteral("订单帐户:"), 6043, account);
    m_delivery = line(3, QStringLiteral("发货方式:"), 6044, delivery);
    m_time = line(4, QStringLiteral("下单时间:"), 6042, orderTime);

    grid->addWidget(new QLabel(QStringLiteral("订单明细:"), this), 5, 0, Qt::AlignTop);
    m_detail = new QPlainTextEdit(detail, this);
    m_detail->setObjectName(QStringLiteral("edit6037"));
    m_detail->setReadOnly(true);
    m_detail->setMinimumSize(300, 120);
    grid->addWidget(m_detail, 5, 1);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    grid->addLayout(buttons, 6, 0, 1, 2);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_ok->setFocus();
}

QLineEdit *COrderSuccessDlg::edit(int id) const
{
    switch (id) {
    case 6039:
        return m_run;
    case 6040:
        return m_amount;
    case 6043:
        return m_account;
    case 6044:
        return m_delivery;
    case 6042:
        return m_time;
    default:
        return nullptr;
    }
}
