#include "cupfilehostdlg.h"

#include "cupfilewnd.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

CUpFileHostDlg::CUpFileHostDlg(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("137"));
    setModal(false);
    // The thin border.
    setContentsMargins(1, 1, 1, 1);
    m_queue = new CUpFileWnd(this);
    m_queue->init(this, kQueueId);
    connect(&m_timer, &QTimer::timeout, this, &CUpFileHostDlg::onTimer);
    m_timer.start(kCheckMs);
}

CUpFileHostDlg::~CUpFileHostDlg()
{
    m_timer.stop();
}

void CUpFileHostDlg::setAnchor(const QPoint &clientOrigin, const QSize &clientSize)
{
    const int w = clientSize.width();
    const int h = clientSize.height();
    // Right and bottom lie outside, as a window rectangle's do.
    m_anchor = QRect(clientOrigin + QPoint(w - 400, h - 555), clientOrigin + QPoint(w - 2 - 1, h - 2 - 1));
}

void CUpFileHostDlg::placeAtAnchor()
{
    setGeometry(QRect(m_anchor.topLeft(), QSize(kWidth, kHeight)));
}

QRect CUpFileHostDlg::tabRect() const
{
    return QRect(m_anchor.right() + 1 - 90, m_anchor.bottom() + 1 - 65, kTabWidth, kTabHeight);
}

QRect CUpFileHostDlg::hiddenRect() const
{
    return QRect(m_anchor.right() + 1 + 1, m_anchor.bottom() + 1 + 1, 1, 1);
}

bool CUpFileHostDlg::isCollapsed() const
{
    return m_queue->isSmallView();
}

void CUpFileHostDlg::expand()
{
    setGeometry(m_anchor);
    m_queue->SetUpWndStatus(0);
}

void CUpFileHostDlg::collapse()
{
    setGeometry(tabRect());
    m_queue->SetUpWndStatus(1);
    // The tab shows the queue's line as it is now, not as it was when last shown.
    m_queue->UpdateText();
}

void CUpFileHostDlg::hideAway()
{
    setGeometry(hiddenRect());
    // Small, so that the pointer check does not bring the tab back over the editor.
    m_queue->SetUpWndStatus(1);
}

void CUpFileHostDlg::checkPointer(const QPoint &globalPos)
{
    const bool inside = frameGeometry().contains(globalPos);
    if (inside && isCollapsed())
        expand();
    else if (!inside && !isCollapsed())
        collapse();
    if (isCollapsed())
        m_queue->UpdateText();
}

void CUpFileHostDlg::onTimer()
{
    checkPointer(QCursor::pos());
}

void CUpFileHostDlg::keyPressEvent(QKeyEvent *event)
{
    // No default button: Enter presses nothing, and Escape does not close the host.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CUpFileHostDlg::closeEvent(QCloseEvent *event)
{
    // The host lives as long as the main window; the user cannot close it.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CUpFileHostDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(100, 100, 100));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
