#include "workeditwnd.h"

#include "pageeditor.h"
#include "placementbox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

CWorkEditWnd::CWorkEditWnd(EditSession *session, int controlId, QWidget *parent)
    : QWidget(parent), m_controlId(controlId)
{
    setObjectName(QStringLiteral("workeditwnd"));
    setProperty("controlId", controlId);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    // Keys reach the page through the page display window, never through this one.
    setFocusPolicy(Qt::NoFocus);
    setSession(session);
}

CWorkEditWnd::~CWorkEditWnd() = default;

void CWorkEditWnd::setSession(EditSession *session)
{
    if (m_editor && m_editor->session() == session)
        return;
    m_editor.reset();
    m_frame = QRect();
    if (session) {
        m_editor = std::make_unique<PageEditor>(session, m_controlId);
        connect(m_editor.get(), &PageEditor::changed, this, &CWorkEditWnd::onChanged);
    }
    update();
}

QRect CWorkEditWnd::frameBounds(const CPlacementBox &box)
{
    const auto &pts = box.points();
    const int half = CPlacementBox::kCornerSquare / 2;
    QRect r;
    for (int i = CPlacementBox::Corner0; i <= CPlacementBox::Corner3; ++i)
        r |= QRect(pts[size_t(i)] - QPoint(half, half),
                   QSize(CPlacementBox::kCornerSquare, CPlacementBox::kCornerSquare));
    const int k = CPlacementBox::kKnobRadius;
    r |= QRect(pts[CPlacementBox::Knob] - QPoint(k, k), QSize(2 * k + 1, 2 * k + 1));
    // The pen and the antialiasing of the circle spill one pixel over.
    return r.adjusted(-2, -2, 2, 2);
}

void CWorkEditWnd::paintFrame(QPainter &painter, const CPlacementBox &box)
{
    const QColor colour = QColor::fromRgb(kFrameColor);
    const auto &pts = box.points();
    painter.save();
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    QPolygon quad;
    for (int i = CPlacementBox::Corner0; i <= CPlacementBox::Corner3; ++i)
        quad << pts[size_t(i)];
    painter.drawPolygon(quad);
    const int half = CPlacementBox::kCornerSquare / 2;
    for (int i = CPlacementBox::Corner0; i <= CPlacementBox::Corner3; ++i)
        painter.fillRect(QRect(pts[size_t(i)] - QPoint(half, half),
                               QSize(CPlacementBox::kCornerSquare, CPlacementBox::kCornerSquare)),
                         colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPoint(pts[CPlacementBox::Knob]), CPlacementBox::kKnobRadius, CPlacementBox::kKnobRadius);
    painter.restore();
}

QRect CWorkEditWnd::currentFrame() const
{
    const CPlacementBox *box = m_editor ? m_editor->selectionBox() : nullptr;
    return box ? frameBounds(*box) : QRect();
}

void CWorkEditWnd::onChanged(const QRect &area)
{
    const QRect frame = currentFrame();
    if (area.isNull()) {
        update();
    } else {
        QRegion region(area);
        if (!m_frame.isNull())
            region += m_frame;
        if (!frame.isNull())
            region += frame;
        update(region);
    }
    m_frame = frame;
}

void CWorkEditWnd::paintEvent(QPaintEvent *)
{
    if (!m_editor)
        return;
    QPainter painter(this);
    const QImage &image = m_editor->image();
    if (!image.isNull())
        painter.drawImage(QPoint(0, 0), image);
    if (const CPlacementBox *box = m_editor->selectionBox()) {
        paintFrame(painter, *box);
        m_frame = frameBounds(*box);
    }
}

void CWorkEditWnd::mousePressEvent(QMouseEvent *event)
{
    // The second press of a double click comes as the double click itself.
    if (!m_editor || event->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_editor->leftPress(p);
    else if (event->button() == Qt::RightButton)
        m_editor->rightPress(p);
}

void CWorkEditWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (m_editor)
        m_editor->pointerMove(event->position().toPoint());
}

void CWorkEditWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_editor)
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_editor->leftRelease(p);
    else if (event->button() == Qt::RightButton)
        m_editor->rightRelease(p);
}

void CWorkEditWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the left button has a double-click action; the second press of a right double click
    // is not a press.
    if (m_editor && event->button() == Qt::LeftButton)
        m_editor->doubleClick(event->position().toPoint());
}
