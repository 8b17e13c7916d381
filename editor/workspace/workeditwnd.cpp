#include "workeditwnd.h"

#include "editsession.h"
#include "pageeditor.h"
#include "photorecovery.h"
#include "pickers.h"
#include "placementbox.h"
#include "prompter.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QToolTip>

#include <algorithm>

namespace {
// Used both to measure the badges in badges() and to draw them in paintEvent(); the two must agree
// or the text would not fit its label.
QFont badgeFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}
} // namespace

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
    m_sharpTimer.setSingleShot(true);
    m_sharpTimer.setInterval(kSharpDelayMs);
    connect(&m_sharpTimer, &QTimer::timeout, this, &CWorkEditWnd::makeSharp);
    setSession(session);
}

CWorkEditWnd::~CWorkEditWnd() = default;

void CWorkEditWnd::setSession(EditSession *session)
{
    PageEditor *editor = session ? session->pageEditor(m_controlId) : nullptr;
    if (editor == m_editor)
        return;
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    m_frame = QRect();
    m_sharp = QImage();
    m_sharpStale = true;
    if (m_editor)
        connect(m_editor, &PageEditor::changed, this, &CWorkEditWnd::onChanged);
    update();
}

// Must cover all that paintFrame() draws, since onChanged() uses it to erase the old frame; a
// change to the drawing there needs the same change here. The rectangle starts null, which adds
// nothing to the union.
QRect CWorkEditWnd::frameBounds(const CPlacementBox &box)
{
    const auto &pts = box.points();
    const int half = CPlacementBox::kCornerSquare / 2;
    QRect r;
    for (int i = CPlacementBox::Corner0; i <= CPlacementBox::Corner3; ++i)
        r |= QRect(pts[size_t(i)] - QPoint(half, half),
                   QSize(CPlacementBox::kCornerSquare, CPlacementBox::kCornerSquare));
    const int k = CPlacementBox::kKnobRadius;
    // The circle spans the radius on both sides of its centre pixel, hence 2k + 1.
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
    if (!box.hasHandles()) {
        // an item that neither turns nor resizes shows no knob and no corner squares
        painter.restore();
        return;
    }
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

// Worked out afresh on each call from the editor's photo badges and the window size, so painting,
// tool tips and clicks use the current places. Kinds and texts come from the editor; only the
// rectangle is computed here.
QList<CWorkEditWnd::Badge> CWorkEditWnd::badges() const
{
    QList<Badge> out;
    if (!m_editor)
        return out;
    const QFontMetrics fm(badgeFont());
    for (const PageEditor::PhotoBadge &b : m_editor->photoBadges()) {
        Badge badge;
        badge.kind = b.kind;
        badge.layer = b.layer;
        badge.text = b.text;
        badge.toolTip = b.toolTip;
        // Leaves five pixels beside the text and three above and below it.
        const QSize size(fm.horizontalAdvance(b.text) + 10, fm.height() + 6);
        // at the photo's top-left corner, kept inside the window
        const int x = std::clamp(b.anchor.left() + 4, 0, std::max(0, width() - size.width()));
        const int y = std::clamp(b.anchor.top() + 4, 0, std::max(0, height() - size.height()));
        badge.rect = QRect(QPoint(x, y), size);
        out.append(badge);
    }
    return out;
}

QString CWorkEditWnd::toolTipAt(const QPoint &p) const
{
    for (const Badge &b : badges())
        if (b.rect.contains(p))
            return b.toolTip;
    return QString();
}

QRegion CWorkEditWnd::badgeRegion() const
{
    QRegion region;
    for (const Badge &b : badges())
        region += b.rect;
    return region;
}

int CWorkEditWnd::relinkMissingPhotos()
{
    if (!m_editor)
        return 0;
    const int relinked = photorecovery::find(*m_editor->session()).relinked;
    update();
    return relinked;
}

void CWorkEditWnd::onChanged(const QRect &area)
{
    const QRect frame = currentFrame();
    m_sharpStale = true;
    if (devicePixelRatioF() > 1.0)
        m_sharpTimer.start();
    if (area.isNull()) {
        update();
    } else {
        QRegion region(area);
        if (!m_frame.isNull())
            region += m_frame;
        if (!frame.isNull())
            region += frame;
        // a badge may come, go or move with the change
        region += m_badgeArea;
        region += badgeRegion();
        update(region);
    }
    m_frame = frame;
}

bool CWorkEditWnd::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            // Moving from a badge to a place without one takes down the tip still showing.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

bool CWorkEditWnd::isSharp() const
{
    const qreal ratio = devicePixelRatioF();
    return m_editor && ratio > 1.0 && !m_sharpStale && !m_sharp.isNull() &&
           qFuzzyCompare(m_sharp.devicePixelRatio(), ratio) &&
           m_sharp.deviceIndependentSize().toSize() == m_editor->image().size();
}

void CWorkEditWnd::makeSharp()
{
    const qreal ratio = devicePixelRatioF();
    if (!m_editor || ratio <= 1.0 || m_editor->isDragging())
        return; // the drag's release is a change and starts the wait again
    m_sharp = m_editor->imageAtRatio(ratio);
    m_sharpStale = false;
    update();
}

void CWorkEditWnd::paintEvent(QPaintEvent *)
{
    if (!m_editor)
        return;
    QPainter painter(this);
    const QImage &image = m_editor->image();
    if (isSharp()) {
        painter.drawImage(QPoint(0, 0), m_sharp);
    } else if (!image.isNull()) {
        painter.drawImage(QPoint(0, 0), image);
        // first shown, or moved to a denser screen
        if (devicePixelRatioF() > 1.0 && !m_sharpTimer.isActive())
            m_sharpTimer.start();
    }
    if (const CPlacementBox *box = m_editor->selectionBox()) {
        paintFrame(painter, *box);
        m_frame = frameBounds(*box);
    }
    m_badgeArea = QRegion();
    painter.setFont(badgeFont());
    for (const Badge &b : badges()) {
        const bool low = b.kind == PageEditor::PhotoBadge::LowResolution;
        painter.setPen(Qt::NoPen);
        painter.setBrush(low ? QColor(255, 190, 0) : QColor(210, 30, 30));
        painter.drawRoundedRect(b.rect, 3, 3);
        painter.setPen(low ? QColor(60, 40, 0) : QColor(255, 255, 255));
        painter.drawText(b.rect, Qt::AlignCenter, b.text);
        m_badgeArea += b.rect;
    }
}

void CWorkEditWnd::mousePressEvent(QMouseEvent *event)
{
    // The second press of a double click comes as the double click itself.
    if (!m_editor || event->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        for (const Badge &b : badges()) {
            // A missing-photo badge takes the click for itself, so the editor does not also act on
            // the page below it. Presses on other badges go through to the page.
            if (b.kind == PageEditor::PhotoBadge::Missing && b.rect.contains(p)) {
                relinkMissingPhotos();
                return;
            }
        }
    }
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
    // The release goes to the editor wherever the pointer is, even outside the window, as Qt keeps
    // sending the mouse to the pressed widget; a drag begun by leftPress() thus gets its end.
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
