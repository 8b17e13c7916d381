/*
 * Draws a progress bar from a stored range and position; the setters only schedule a repaint, and
 * painting derives both fill width and text from the same truncated percentage.
 */
#include "percentbar.h"

#include <QPainter>

PercentBar::PercentBar(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(18);
}

void PercentBar::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    update();
}

void PercentBar::setPos(int position)
{
    if (position == m_pos)
        return;
    m_pos = position;
    update();
}

int PercentBar::percentOf(int minimum, int maximum, int position)
{
    if (maximum <= minimum)
        return 0;
    // 64-bit arithmetic keeps the difference and the product with 100 from overflowing.
    // Out-of-range positions are clamped: in 0..300, 200 gives 66 and 400 gives 100.
    const qint64 done = qBound<qint64>(0, qint64(position) - minimum, qint64(maximum) - minimum);
    return int(done * 100 / (qint64(maximum) - minimum));
}

void PercentBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, Qt::white);
    const int filled = r.width() * percent() / 100;
    p.fillRect(QRect(r.left(), r.top(), filled, r.height()), QColor(0, 0, 128));
    p.setPen(QColor(128, 128, 128));
    p.drawRect(r);

    // The text reads in white over the filled part and in black over the rest.
    const QString text = percentText();
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
    // Same rectangle and alignment as the black pass, so the glyphs coincide.
    p.setClipRect(QRect(r.left(), r.top(), filled, r.height()));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}
