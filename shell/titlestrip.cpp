/*
 * Lays out and paints the strip and decides which button a click triggers. The images and fonts
 * are prepared once in the constructor; positions are worked out from the current width on each
 * call, so hit testing and painting use the same rectangles. A click is a press() that stores the
 * button hit, followed by a release() that compares and clears it.
 */
#include "titlestrip.h"

#include "titleartwork.h"

#include <QPainter>

TitleStrip::TitleStrip()
    : m_tile(titleartwork::tile()), m_logo(titleartwork::logo()), m_close(titleartwork::closeButton()),
      m_minimize(titleartwork::minimizeButton())
{
    // "隶书" 28 thin and "宋体" 12 heavy; the families fall back to an installed Chinese face.
    m_titleFont.setFamilies({QStringLiteral("隶书"), QStringLiteral("LiSu"), QStringLiteral("WenQuanYi Micro Hei")});
    m_titleFont.setPixelSize(28);
    m_titleFont.setWeight(QFont::Thin);
    m_vertitleFont.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    m_vertitleFont.setPixelSize(12);
    m_vertitleFont.setWeight(QFont::Black);
}

void TitleStrip::setTexts(const QString &title, const QString &vertitle)
{
    m_title = title;
    m_vertitle = vertitle;
}

QList<int> TitleStrip::tileOrigins() const
{
    QList<int> xs;
    // The division drops a partly visible tile and the + 1 restores it; a width of 0 still gives
    // one tile.
    const int n = m_width / kTileWidth + 1;
    xs.reserve(n);
    for (int i = 0; i < n; ++i)
        xs.append(i * kTileWidth);
    return xs;
}

QRect TitleStrip::closeRect() const
{
    return QRect(m_width - 24, (kHeight - 24) / 2 + 1, 24, 24);
}

QRect TitleStrip::minimizeRect() const
{
    return QRect(m_width - 48, (kHeight - 24) / 2 + 1, 24, 24);
}

TitleStrip::Button TitleStrip::hitTest(const QPoint &p) const
{
    // The rectangles touch without overlapping (x 1872 to 1895 and 1896 to 1919 at width 1920), so
    // the order of the tests does not matter.
    if (closeRect().contains(p))
        return CloseButton;
    if (minimizeRect().contains(p))
        return MinimizeButton;
    return NoButton;
}

TitleStrip::Button TitleStrip::release(const QPoint &p)
{
    const Button hit = hitTest(p);
    const Button pressed = m_pressed;
    // Cleared before the comparison returns, so a second release without a press yields NoButton.
    m_pressed = NoButton;
    return hit == pressed ? hit : NoButton;
}

void TitleStrip::paint(QPainter &painter, const QRect &area) const
{
    // Later drawing covers earlier: the fill must come first, then the tiles, then logo, texts and
    // buttons.
    painter.fillRect(area, QColor(80, 80, 80));
    for (int x : tileOrigins())
        painter.drawImage(x, 0, m_tile);
    painter.drawImage(0, 0, m_logo);

    painter.setFont(m_titleFont);
    painter.setPen(QColor(241, 128, 0));
    painter.drawText(titleRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_title);

    painter.setFont(m_vertitleFont);
    painter.setPen(QColor(138, 15, 246));
    painter.drawText(vertitleRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_vertitle);

    painter.drawImage(closeRect().topLeft(), m_close);
    painter.drawImage(minimizeRect().topLeft(), m_minimize);
}
