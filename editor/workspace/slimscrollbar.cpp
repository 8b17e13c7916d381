/*
 * Maps positions 0..m_range onto a thumb between two arrow areas, and mouse input back onto
 * positions. User input goes through moveTo(), which clamps, stores and emits scrolled() only on a
 * real change; the public setters stay silent, so an owner can call them without triggering
 * itself. During a drag the thumb follows the pointer by pixel through m_dragTop, while m_position
 * holds the nearest whole position.
 */
#include "slimscrollbar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CSlimScrollBar::CSlimScrollBar(QWidget *parent, int firstRepeatMs, int repeatMs)
    : QWidget(parent), m_firstRepeatMs(firstRepeatMs), m_repeatMs(repeatMs)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(171, 171, 171));
    setPalette(pal);
    // The first tick comes after the longer first delay and switches the timer to the short
    // interval; the next arrow press sets the long one again.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_timer.setInterval(m_repeatMs);
        step();
    });
}

// A running drag ends here, since its pixel offset belonged to the old range; its release then
// emits nothing.
void CSlimScrollBar::setRange(int range)
{
    m_range = std::max(range, 0);
    m_position = std::min(m_position, m_range);
    m_dragging = false;
    update();
}

void CSlimScrollBar::setPage(int page)
{
    m_page = std::max(page, 0);
    update();
}

void CSlimScrollBar::setPosition(int position)
{
    m_position = std::clamp(position, 0, m_range);
    update();
}

int CSlimScrollBar::trackLength() const
{
    return std::max(height() - 2 * kArrow, 0);
}

int CSlimScrollBar::thumbLength() const
{
    const int track = trackLength();
    // The thumb takes the page's share of the whole: track 160, page 2, range 6 gives 160 * 2 / 8
    // = 40. The minimum is applied before the cap, so a very short track still contains its thumb.
    int length = m_page + m_range > 0 ? int(qint64(track) * m_page / (m_page + m_range)) : track;
    length = std::max(length, kMinThumb);
    return std::min(length, track);
}

int CSlimScrollBar::thumbTopFor(int position) const
{
    if (m_range == 0)
        return kArrow;
    // With height 200, thumb 40 and range 6, position 3 gives 20 + 120 * 3 / 6 = 80.
    return kArrow + int(qint64(trackLength() - thumbLength()) * position / m_range);
}

QRect CSlimScrollBar::thumbRect() const
{
    const int top = m_dragging ? m_dragTop : thumbTopFor(m_position);
    return QRect(0, top, width(), thumbLength());
}

void CSlimScrollBar::moveTo(int position)
{
    position = std::clamp(position, 0, m_range);
    if (position == m_position)
        return;
    m_position = position;
    update();
    emit scrolled();
}

void CSlimScrollBar::step()
{
    moveTo(m_position + m_stepBy);
}

void CSlimScrollBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width(), h = height();
    const qreal cx = w / 2.0, half = std::min(w / 2.0 - 2, 5.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPointF up[] = {
        {cx, kArrow / 2.0 - half / 2}, {cx + half, kArrow / 2.0 + half / 2}, {cx - half, kArrow / 2.0 + half / 2}};
    p.drawPolygon(up, 3);
    const qreal by = h - kArrow / 2.0;
    const QPointF down[] = {{cx - half, by - half / 2}, {cx + half, by - half / 2}, {cx, by + half / 2}};
    p.drawPolygon(down, 3);

    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect thumb = thumbRect();
    if (thumb.height() > 0)
        p.fillRect(thumb.adjusted(1, 0, -1, 0), QColor(243, 243, 243));
}

void CSlimScrollBar::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || m_range < 1)
        return;
    const int y = int(e->position().y());
    const QRect thumb = thumbRect();
    if (y < kArrow || y >= height() - kArrow) {
        m_stepBy = y < kArrow ? -1 : 1;
        // The first step happens at once; the timer only adds repeats.
        step();
        m_timer.start(m_firstRepeatMs);
    } else if (y >= thumb.top() && y <= thumb.bottom()) {
        m_dragging = true;
        // Starting from the drawn top keeps the thumb from jumping at the first move.
        m_dragTop = thumb.top();
        m_grabOffset = y - thumb.top();
    } else if (y < thumb.top()) {
        moveTo(m_position - m_page);
    } else {
        moveTo(m_position + m_page);
    }
}

void CSlimScrollBar::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragging)
        return;
    const int free = trackLength() - thumbLength();
    m_dragTop = std::clamp(int(e->position().y()) - m_grabOffset, int(kArrow), kArrow + free);
    update();
    // Adding half of the free length rounds to the nearest position: top 90, free 120, range 6
    // gives (70 * 6 + 60) / 120 = 4. With no free length the division is skipped.
    if (free > 0)
        moveTo(int((qint64(m_dragTop - kArrow) * m_range + free / 2) / free));
}

void CSlimScrollBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_timer.stop();
    m_stepBy = 0;
    if (m_dragging) {
        m_dragging = false;
        // The thumb now snaps from the pointer's pixel to its position's place. The extra signal
        // comes even if the position did not change, and isDragging() is already false for its
        // receivers.
        update();
        emit scrolled();
    }
}
