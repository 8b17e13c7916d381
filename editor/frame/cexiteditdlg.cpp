#include "cexiteditdlg.h"

#include "prompter.h"

#include <QPushButton>

CExitEditDlg::CExitEditDlg(QWidget *parent) : QDialog(parent)
{
    setFixedSize(450, 110);
    m_discard = new QPushButton(QStringLiteral("放弃本编辑并退出"), this);
    m_discard->setObjectName(QString::number(kDiscardId));
    m_discard->setGeometry(30, 40, 150, 42);
    m_keep = new QPushButton(QStringLiteral("保留本编辑并退出"), this);
    m_keep->setObjectName(QString::number(kKeepId));
    m_keep->setGeometry(190, 40, 150, 42);
    m_cancel = new QPushButton(QStringLiteral("取  消"), this);
    m_cancel->setObjectName(QString::number(kCancelId));
    m_cancel->setGeometry(350, 40, 70, 42);
    // Qt makes push buttons in a dialog auto-default, which would let Enter press one of them.
    // Leaving has to be a deliberate click.
    for (QPushButton *b : {m_discard, m_keep, m_cancel})
        b->setAutoDefault(false);
    connect(m_discard, &QPushButton::clicked, this, &CExitEditDlg::onDiscard);
    connect(m_keep, &QPushButton::clicked, this, &CExitEditDlg::onKeep);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton *CExitEditDlg::button(int id) const
{
    switch (id) {
    case kDiscardId:
        return m_discard;
    case kKeepId:
        return m_keep;
    case kCancelId:
        return m_cancel;
    default:
        return nullptr;
    }
}

void CExitEditDlg::onDiscard()
{
    if (!prompter().askYesNo(QStringLiteral("重要提示!"), QStringLiteral("确认要放弃当前的编辑制作?,点'是'确认放弃"),
                             Prompter::No))
        return;
    m_choice = Discard;
    accept();
}

void CExitEditDlg::onKeep()
{
    m_choice = Keep;
    accept();
}
