#include "cupprogressdlg.h"

#include "uploadqueue.h"

#include <QLineEdit>
#include <QProgressBar>

namespace {

QLineEdit *edit(int id, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edit%1").arg(id));
    e->setMaxLength(maxLength);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

CUpProgressDlg::CUpProgressDlg(UploadQueue *queue, QWidget *parent) : QWidget(parent), m_queue(queue)
{
    setObjectName(QStringLiteral("1003"));
    m_amount = edit(1017, 50, this);
    m_amount->setGeometry(6, 4, 383, 22);
    m_speed = edit(1016, 100, this);
    m_speed->setGeometry(6, 30, 383, 22);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progress1012"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(6, 56, 383, 18);

    // Controls of the panel that carry nothing.
    for (const int id : {1013, 1014, 1018})
        edit(id, 50, this)->hide();
    auto *hiddenBar = new QProgressBar(this);
    hiddenBar->setObjectName(QStringLiteral("progress1015"));
    hiddenBar->hide();

    connect(queue, &UploadQueue::progressChanged, this, &CUpProgressDlg::refresh);
    refresh();
}

CUpProgressDlg::~CUpProgressDlg() = default;

void CUpProgressDlg::refresh()
{
    m_amount->setText(m_queue->amountText());
    m_speed->setText(m_queue->speedText());
    m_bar->setValue(m_queue->percent());
}

QString CUpProgressDlg::speedText() const
{
    return m_speed->text();
}

QString CUpProgressDlg::amountText() const
{
    return m_amount->text();
}

int CUpProgressDlg::position() const
{
    return m_bar->value();
}
