/*
 * Draws draggable guide lines as small translucent windows and keeps the list that owns them.
 * CGuideLines::add works out a screen rectangle from the display size, then creates, shows and
 * records a window there. Each window masks itself to the outline from shape, so the mouse reaches
 * it just on the tabs and the thin line, and a press either arms closing or starts a drag. A line
 * closed by its tab is merely hidden: it stays in the list until closeAll or the destructor
 * deletes it.
 */
#include "cguidelinewnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace {

QFont labelFont()
{
    QFont f;
    // Families are tried in order, so the labels still find Chinese glyphs where the first fonts
    // are not installed.
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(16);
    f.setBold(true);
    return f;
}

} // namespace

CGuideLineWnd::CGuideLineWnd(Kind kind, const QRect &screenRect, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_kind(kind)
{
    setObjectName(kind == Vertical ? QStringLiteral("verticalGuideLine") : QStringLiteral("horizontalGuideLine"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(125, 125, 125));
    setPalette(pal);
    setWindowOpacity(kOpacity);
    setGeometry(screenRect);
    setMask(QRegion(shape(m_kind, size())));
}

QPolygon CGuideLineWnd::shape(Kind kind, const QSize &size)
{
    // Laid out for a horizontal line of length L; a vertical line is the same with x and y swapped.
    const int L = kind == Horizontal ? size.width() : size.height();
    const int lo = kThickness / 2 - 1, hi = kThickness / 2 + 1; // the line from 9 to 11
    // The corners run along the top edge and back along the bottom. With L = 959 the left tab ends
    // at x 36, the thin part runs from 41 to 918 and the right tab starts at 923.
    const QPoint pts[] = {
        {0, 0},
        {kTab, 0},
        {kTab + kSlant, lo},
        {L - kTab - kSlant, lo},
        {L - kTab, 0},
        {L, 0},
        {L, kThickness},
        {L - kTab, kThickness},
        {L - kTab - kSlant, hi},
        {kTab + kSlant, hi},
        {kTab, kThickness},
        {0, kThickness},
    };
    QPolygon poly;
    for (const QPoint &p : pts)
        poly << (kind == Horizontal ? p : QPoint(p.y(), p.x()));
    return poly;
}

QRect CGuideLineWnd::closeArea() const
{
    if (m_kind == Horizontal)
        return QRect(0, 0, kTab, height());
    // The tab is measured up from the bottom edge, so it follows the window's height.
    return QRect(0, height() - kTab, width(), kTab);
}

void CGuideLineWnd::resizeEvent(QResizeEvent *)
{
    // The mask is fixed geometry and doesn't stretch with the window, so it is rebuilt for each
    // new size.
    setMask(QRegion(shape(m_kind, size())));
}

void CGuideLineWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(labelFont());
    p.setPen(QColor(0, 0, 255));
    if (m_kind == Horizontal) {
        p.drawText(QRect(0, 0, kTab, height()), Qt::AlignCenter, QStringLiteral("关闭"));
        p.drawText(QRect(width() - kTab, 0, kTab, height()), Qt::AlignCenter, QStringLiteral("移动"));
        return;
    }
    // A vertical line stacks its two characters: one sits at the bottom of the tab's upper half,
    // the other at the top of the lower half, so they meet in the middle.
    const int half = kTab / 2;
    p.drawText(QRect(0, 0, width(), half), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("移"));
    p.drawText(QRect(0, half, width(), half), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("动"));
    const int bottom = height() - kTab;
    p.drawText(QRect(0, bottom, width(), half), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("关"));
    p.drawText(QRect(0, bottom + half, width(), half), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("闭"));
}

void CGuideLineWnd::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (closeArea().contains(e->position().toPoint())) {
        m_closing = true;
        return;
    }
    m_moving = true;
    // Kept in global coordinates, because local ones shift as the window moves. A press at (500,
    // 400) on a window at (65, 384) gives (435, 16); dragging to (520, 450) then moves a
    // horizontal line to (65, 434).
    m_grab = e->globalPosition().toPoint() - pos();
}

void CGuideLineWnd::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_moving)
        return;
    const QPoint to = e->globalPosition().toPoint() - m_grab;
    // A horizontal line moves up and down only, a vertical one left and right.
    move(m_kind == Horizontal ? QPoint(x(), to.y()) : QPoint(to.x(), y()));
}

void CGuideLineWnd::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_moving = false;
    if (m_closing) {
        m_closing = false;
        close();
    }
}

CGuideLines::~CGuideLines()
{
    // A window already destroyed elsewhere leaves a null pointer here, and deleting null does
    // nothing.
    for (const QPointer<CGuideLineWnd> &w : m_lines)
        delete w.data();
}

QRect CGuideLines::lineRect(bool vertical, const QSize &display, const QPoint &origin)
{
    // For a 1024 x 768 display at origin (0, 0), the vertical line is 20 x 548 at (512, 40) and
    // the horizontal one 959 x 20 at (65, 384).
    const int W = display.width(), H = display.height();
    // (W / 2, 40)-(W / 2 + 20, H - 180) or (65, H / 2)-(W, H / 2 + 20), right and bottom exclusive.
    if (vertical)
        return QRect(origin + QPoint(W / 2, 40), QSize(20, H - 180 - 40));
    return QRect(origin + QPoint(65, H / 2), QSize(W - 65, 20));
}

CGuideLineWnd *CGuideLines::add(bool vertical, const QSize &display, const QPoint &origin)
{
    auto *w = new CGuideLineWnd(vertical ? CGuideLineWnd::Vertical : CGuideLineWnd::Horizontal,
                                lineRect(vertical, display, origin));
    w->show();
    m_lines.append(w);
    return w;
}

void CGuideLines::closeAll()
{
    for (const QPointer<CGuideLineWnd> &w : m_lines)
        if (w && w->isVisible())
            w->close();
    // Deleted once the event loop runs again, after the windows have gone from the screen.
    for (const QPointer<CGuideLineWnd> &w : m_lines)
        if (w)
            w->deleteLater();
    m_lines.clear();
}

QList<CGuideLineWnd *> CGuideLines::windows() const
{
    QList<CGuideLineWnd *> out;
    // Lines hidden by their close tab are still returned; just destroyed ones are skipped.
    for (const QPointer<CGuideLineWnd> &w : m_lines)
        if (w)
            out.append(w.data());
    return out;
}
