/*
 * Paints the picture over the whole widget and leaves the opening to the widget's mask, which is
 * rebuilt when the edit rectangle or the size changes. The window starts hidden.
 */
#include "outframewnd.h"

#include <QPainter>
#include <QRegion>

COutFrameWnd::COutFrameWnd(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("outframewnd"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void COutFrameWnd::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void COutFrameWnd::setEditRect(const QRect &rect)
{
    m_editRect = rect;
    updateMask();
}

void COutFrameWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void COutFrameWnd::updateMask()
{
    // Built from the current size, so a resize needs it anew. Mouse input inside the opening goes
    // to whatever lies beneath.
    QRegion shape(rect());
    if (!m_editRect.isEmpty())
        shape -= QRegion(m_editRect);
    setMask(shape);
}

void COutFrameWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawImage(rect(), m_picture);
}
