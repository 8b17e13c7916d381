#include "editorart.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>

namespace {

enum class Icon {
    Title,
    Save,
    Text,
    Copy,
    Delete,
    ZoomIn,
    ZoomOut,
    TurnLeft,
    TurnRight,
    Restore,
    First,
    Previous,
    Next,
    Last,
    Undo,
    Redo,
    Tab,
};

// Latched has a look of its own only on the Tab backdrop; tool and page buttons draw anything but
// Normal as active.
enum class Face { Normal, Active, Latched };

enum class Backdrop { ToolButton, PageButton, Tab, Title };

struct Art
{
    int resource;
    Icon icon;
    Face face;
    Backdrop backdrop;
    // Used when the caller asks for no usable size.
    QSize size;
};

const QSize kToolButton(55, 40);
const QSize kPageButton(40, 24);
const QSize kWidePageButton(65, 24);

// Each number stands in one row, and find takes the first match. The face has to be stated because
// it does not follow from the numbers: 6135 is the normal Save and 6134 the active one, while for
// Text 6098 is normal and 6099 active. A new Icon value also needs a case in drawIcon.
const Art kArt[] = {
    {EditorArt::kToolTitle, Icon::Title, Face::Normal, Backdrop::Title, {59, 23}},
    {6135, Icon::Save, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6134, Icon::Save, Face::Active, Backdrop::ToolButton, kToolButton},
    {6098, Icon::Text, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6099, Icon::Text, Face::Active, Backdrop::ToolButton, kToolButton},
    {6088, Icon::Copy, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6089, Icon::Copy, Face::Active, Backdrop::ToolButton, kToolButton},
    {6090, Icon::Delete, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6091, Icon::Delete, Face::Active, Backdrop::ToolButton, kToolButton},
    {6102, Icon::ZoomIn, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6103, Icon::ZoomIn, Face::Active, Backdrop::ToolButton, kToolButton},
    {6100, Icon::ZoomOut, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6101, Icon::ZoomOut, Face::Active, Backdrop::ToolButton, kToolButton},
    {6092, Icon::TurnLeft, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6093, Icon::TurnLeft, Face::Active, Backdrop::ToolButton, kToolButton},
    {6096, Icon::TurnRight, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6097, Icon::TurnRight, Face::Active, Backdrop::ToolButton, kToolButton},
    {6141, Icon::Restore, Face::Normal, Backdrop::ToolButton, kToolButton},
    {6140, Icon::Restore, Face::Active, Backdrop::ToolButton, kToolButton},
    {6045, Icon::First, Face::Normal, Backdrop::PageButton, kPageButton},
    {6046, Icon::First, Face::Active, Backdrop::PageButton, kPageButton},
    {6047, Icon::Previous, Face::Normal, Backdrop::PageButton, kWidePageButton},
    {6048, Icon::Previous, Face::Active, Backdrop::PageButton, kWidePageButton},
    {6043, Icon::Next, Face::Normal, Backdrop::PageButton, kWidePageButton},
    {6044, Icon::Next, Face::Active, Backdrop::PageButton, kWidePageButton},
    {6041, Icon::Last, Face::Normal, Backdrop::PageButton, kPageButton},
    {6042, Icon::Last, Face::Active, Backdrop::PageButton, kPageButton},
    {EditorArt::kUndo, Icon::Undo, Face::Normal, Backdrop::ToolButton, {56, 40}},
    {EditorArt::kUndoActive, Icon::Undo, Face::Active, Backdrop::ToolButton, {56, 40}},
    {EditorArt::kRedo, Icon::Redo, Face::Normal, Backdrop::ToolButton, {56, 40}},
    {EditorArt::kRedoActive, Icon::Redo, Face::Active, Backdrop::ToolButton, {56, 40}},
    {EditorArt::kTab, Icon::Tab, Face::Normal, Backdrop::Tab, {100, 25}},
    {EditorArt::kTabHover, Icon::Tab, Face::Active, Backdrop::Tab, {100, 25}},
    {EditorArt::kTabLatched, Icon::Tab, Face::Latched, Backdrop::Tab, {100, 25}},
};

// The result points into the static table, so it stays valid and must not be deleted; nullptr
// means the number is unknown.
const Art *find(int resource)
{
    const auto it =
        std::find_if(std::begin(kArt), std::end(kArt), [&](const Art &a) { return a.resource == resource; });
    return it == std::end(kArt) ? nullptr : it;
}

const QColor kInk(64, 70, 78);
const QColor kActiveInk(24, 92, 170);

void drawBackdrop(QPainter &p, const QSize &size, Backdrop backdrop, Face face)
{
    const QRectF r(QPointF(0, 0), size);
    // The gradient line runs down the left edge, so the colour changes with height and not across
    // the width.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    switch (backdrop) {
    case Backdrop::Title:
        g.setColorAt(0, QColor(112, 150, 196));
        g.setColorAt(1, QColor(68, 104, 152));
        p.fillRect(r, g);
        return;
    case Backdrop::ToolButton:
        g.setColorAt(0, face == Face::Normal ? QColor(252, 252, 252) : QColor(232, 242, 253));
        g.setColorAt(1, face == Face::Normal ? QColor(226, 228, 230) : QColor(196, 220, 246));
        p.fillRect(r, g);
        return;
    case Backdrop::PageButton:
        p.fillRect(r, face == Face::Normal ? QColor(255, 255, 255) : QColor(222, 236, 252));
        return;
    case Backdrop::Tab:
        if (face == Face::Latched) {
            p.fillRect(r, Qt::white);
            // A stripe three pixels high marks the latched tab. The outline below is drawn
            // afterwards and so covers its outer edge.
            p.fillRect(QRectF(0, 0, r.width(), 3), QColor(48, 112, 196));
        } else {
            g.setColorAt(0, face == Face::Normal ? QColor(246, 246, 246) : QColor(236, 244, 253));
            g.setColorAt(1, face == Face::Normal ? QColor(222, 224, 226) : QColor(210, 228, 248));
            p.fillRect(r, g);
        }
        p.setPen(QColor(170, 179, 179));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the
        // antialiased frame sharp. A 100 x 25 tab gets a frame from 0.5 to 99.5 across and 0.5 to
        // 24.5 down.
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
}

// An arrow head at `tip` pointing along `dir` (a unit vector), in the 24-unit icon box.
void arrowHead(QPainter &p, QPointF tip, QPointF dir, qreal size)
{
    // A right-angle turn of dir, used to spread the base. With tip (4.5, 15.5), dir (0, 1) and
    // size 4.5 the base centre is (4.5, 11) and its corners lie at x 1.8 and 7.2.
    const QPointF n(-dir.y(), dir.x());
    const QPointF back = tip - dir * size;
    const QPointF pts[] = {tip, back + n * (size * 0.6), back - n * (size * 0.6)};
    // Filled with whatever brush the painter holds, so callers set the ink brush first. The
    // painter is left without a pen.
    p.setPen(Qt::NoPen);
    p.drawPolygon(pts, 3);
}

// Draws an icon in a 24 x 24 unit box; the painter is already scaled and placed.
void drawIcon(QPainter &p, Icon icon, const QColor &ink)
{
    // Opaque white laid over ink to form details, which makes the drawing order in the cases below
    // matter.
    const QColor paper(255, 255, 255);
    QPen line(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Default fill for the solid icons; the outlined ones replace it.
    p.setBrush(ink);
    switch (icon) {
    case Icon::Save:
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 3, 10, 6.5));
        p.drawRoundedRect(QRectF(6, 13, 12, 7), 1, 1);
        p.setBrush(ink);
        p.drawRect(QRectF(13.5, 4, 2, 4.5));
        return;
    case Icon::Text:
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(4, 3.5, 16, 3.2));
        p.drawRect(QRectF(10.4, 3.5, 3.2, 17));
        p.drawRect(QRectF(8, 18.5, 8, 2));
        return;
    case Icon::Copy:
        p.setPen(QPen(ink, 1.8));
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(3.5, 2.5, 11, 14), 1, 1);
        // The front sheet is painted second and filled, so it hides the corner of the sheet behind
        // it.
        p.drawRoundedRect(QRectF(9.5, 7.5, 11, 14), 1, 1);
        p.setPen(QPen(ink, 1.4));
        for (qreal y : {11.5, 14.5, 17.5})
            p.drawLine(QPointF(12, y), QPointF(18, y));
        return;
    case Icon::Delete: {
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(4, 5, 16, 2.2));
        p.drawRect(QRectF(9.5, 3, 5, 2));
        const QPointF body[] = {{6, 8.5}, {18, 8.5}, {16.8, 21}, {7.2, 21}};
        p.drawPolygon(body, 4);
        // Paper-coloured strokes over the filled body show up as grooves.
        p.setPen(QPen(paper, 1.3));
        for (qreal x : {9.5, 12.0, 14.5})
            p.drawLine(QPointF(x, 10.5), QPointF(x, 19));
        return;
    }
    case Icon::ZoomIn:
    case Icon::ZoomOut:
        p.setPen(line);
        p.setBrush(paper);
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(QPen(ink, 3.2, Qt::SolidLine, Qt::RoundCap));
        // The handle starts about 7.1 units from the lens centre, just outside the radius of 6.5.
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        if (icon == Icon::ZoomIn)
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
        return;
    case Icon::TurnLeft:
    case Icon::TurnRight: {
        // Mirrors the left-hand drawing: x becomes 24 - x, so the arrow tip at 4.5 lands at 19.5.
        // The transform stays on the painter, which is fine as long as the icon is the last thing
        // drawn.
        if (icon == Icon::TurnRight) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        // A photo corner and a quarter-turn arrow over it.
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(9, 11, 11, 9));
        p.setPen(line);
        QPainterPath arc;
        arc.moveTo(16, 7);
        // Ends at (4.5, 11), the centre of the arrow head's base, so that shaft and head join.
        arc.cubicTo(11, 3.5, 5.5, 5, 4.5, 11);
        p.drawPath(arc);
        p.setBrush(ink);
        arrowHead(p, QPointF(4.5, 15.5), QPointF(0, 1), 4.5);
        return;
    }
    case Icon::Restore: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
        // runs from 100 to 390 degrees, which leaves a gap of 70 degrees.
        p.drawArc(QRectF(4, 4, 16, 16), 100 * 16, 290 * 16);
        p.setBrush(ink);
        // The direction must have length 1, or the head changes size: 0.8 and 0.6 give 0.64 + 0.36
        // = 1.
        arrowHead(p, QPointF(6.5, 6.2), QPointF(-0.8, 0.6), 4.5);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(9.5, 9.5, 5, 5));
        return;
    }
    case Icon::Undo:
    case Icon::Redo: {
        if (icon == Icon::Redo) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        QPainterPath hook;
        hook.moveTo(8, 9);
        hook.lineTo(14, 9);
        hook.cubicTo(22, 9, 22, 20, 14, 20);
        hook.lineTo(9, 20);
        p.drawPath(hook);
        p.setBrush(ink);
        // The head's base lies at x 8.5 and the hook starts at 8, so the two overlap without a
        // gap.
        arrowHead(p, QPointF(2.5, 9), QPointF(-1, 0), 6);
        return;
    }
    case Icon::First:
    case Icon::Previous:
    case Icon::Next:
    case Icon::Last: {
        if (icon == Icon::Next || icon == Icon::Last) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        p.setPen(Qt::NoPen);
        // Points left with its tip at x 7, where the bar of First ends. Mirrored for Next and
        // Last, the tip is at 17.
        const QPointF tri[] = {{16, 5}, {16, 19}, {7, 12}};
        p.drawPolygon(tri, 3);
        if (icon == Icon::First || icon == Icon::Last)
            p.drawRect(QRectF(4.5, 5, 2.5, 14));
        return;
    }
    // draw returns before calling drawIcon for these two; the cases keep the switch complete.
    case Icon::Title:
    case Icon::Tab:
        return;
    }
}

// Drawn at `ratio` device pixels per pixel; the painter works in pixels of `size`.
QPixmap draw(const Art &art, const QSize &size, qreal ratio)
{
    QPixmap pm(qRound(size.width() * ratio), qRound(size.height() * ratio));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawBackdrop(p, size, art.backdrop, art.face);
    if (art.icon == Icon::Title) {
        QFont f;
        f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                       QStringLiteral("WenQuanYi Micro Hei")});
        f.setPixelSize(std::max(size.height() * 13 / 23, 6));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("工具栏"));
        return pm;
    }
    if (art.icon == Icon::Tab)
        return pm;
    // The icon in a square of about two thirds of the shorter side, centred.
    const qreal side = std::min(size.width(), size.height()) * (art.backdrop == Backdrop::PageButton ? 0.75 : 0.7);
    p.translate((size.width() - side) / 2, (size.height() - side) / 2);
    p.scale(side / 24, side / 24);
    drawIcon(p, art.icon, art.face == Face::Normal ? kInk : kActiveInk);
    return pm;
}

} // namespace

namespace EditorArt {

bool has(int resource)
{
    return find(resource) != nullptr;
}

QSize defaultSize(int resource)
{
    const Art *art = find(resource);
    return art ? art->size : QSize();
}

QPixmap picture(int resource, const QSize &size)
{
    const Art *art = find(resource);
    if (!art)
        return {};
    const QSize s = size.isValid() && !size.isEmpty() ? size : art->size;
    // at the density of the densest screen, so the artwork stays sharp on it
    const qreal ratio = qGuiApp ? std::max(qGuiApp->devicePixelRatio(), qreal(1)) : qreal(1);
    const QString key = QStringLiteral("editorart-%1-%2x%3@%4").arg(resource).arg(s.width()).arg(s.height()).arg(ratio);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = draw(*art, s, ratio);
    QPixmapCache::insert(key, pm);
    return pm;
}

} // namespace EditorArt
