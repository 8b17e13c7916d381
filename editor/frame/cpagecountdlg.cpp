#include "cpagecountdlg.h"

#include "prompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CPageCountDlg::CPageCountDlg(const PageCountQuestion &question, QWidget *parent)
    : QDialog(parent), m_question(question), m_pageCount(question.initialPageCount)
{
    setWindowTitle(QStringLiteral("印册页数输入与印色选择"));
    auto *v = new QVBoxLayout(this);

    auto *countRow = new QWidget(this);
    auto *h = new QHBoxLayout(countRow);
    h->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("页数:"), countRow);
    label->setObjectName(QStringLiteral("6053"));
    m_edit = new QLineEdit(QString::number(m_pageCount), countRow);
    m_edit->setObjectName(QStringLiteral("6045"));
    h->addWidget(label);
    h->addWidget(m_edit);
    v->addWidget(countRow);
    auto *countNote =
        new QLabel(QStringLiteral("(注意:输入的页数包含了封面和封底的总数;一张为2页，一页即一面,仔细计算)"), this);
    countNote->setObjectName(QStringLiteral("6049"));
    countNote->setWordWrap(true);
    v->addWidget(countNote);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("6050"));
    auto *g = new QHBoxLayout(group);
    // Radio buttons with the same parent exclude each other by default in Qt, so checking one of
    // these two clears the other.
    m_colourBtn = new QRadioButton(QStringLiteral("彩色印刷"), group);
    m_colourBtn->setObjectName(QStringLiteral("6051"));
    m_bwBtn = new QRadioButton(QStringLiteral("黑白印刷"), group);
    m_bwBtn->setObjectName(QStringLiteral("6052"));
    m_colourBtn->setChecked(true);
    g->addWidget(m_colourBtn);
    g->addWidget(m_bwBtn);
    v->addWidget(group);
    auto *colourNote = new QLabel(
        QStringLiteral("(注意:如果设计的为黑白版面,请选择黑白印刷,黑白印刷便宜!无论那种模式,封面封底是彩印)"), this);
    colourNote->setObjectName(QStringLiteral("6048"));
    colourNote->setWordWrap(true);
    v->addWidget(colourNote);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    v->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &CPageCountDlg::accept);

    // Hidden controls still exist and keep their starting values, so accept() can read the colour
    // button without a null check. A question that asks only for the colour leaves the starting
    // page count as the result.
    if (!m_question.asksPageCount) {
        countRow->hide();
        countNote->hide();
    }
    if (!m_question.asksColour) {
        group->hide();
        colourNote->hide();
    }
}

void CPageCountDlg::accept()
{
    // A count the dialog does not ask for is not checked: it stays hidden and is not used.
    if (m_question.asksPageCount) {
        const std::optional<int> pages = m_question.parse(m_edit->text());
        if (!pages) {
            // Out of range: the message, and the dialog stays open.
            prompter().inform(QStringLiteral("提示"), m_question.rangeMessage());
            m_edit->setFocus();
            m_edit->selectAll();
            return;
        }
        m_pageCount = *pages;
    }
    m_colour = m_colourBtn->isChecked();
    QDialog::accept();
}
