#include "textview.h"

#include "colorref.h"
#include "layerrules.h"
#include "renderlimits.h"
#include "textlayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

CTextView::CTextView(CTextRecord *record, const DisplayScale &scale, const QPoint &origin)
    : m_record(record), m_scale(scale), m_origin(origin)
{
    fromRecord();
}

void CTextView::initNewRecord(CTextRecord &r)
{
    // The whole record is reset first, so fields not set below hold the defaults of a fresh
    // record.
    r = CTextRecord();
    r.fontsize = 18.0f;
    r.linespace = 0.0f;
    r.angle = 0;
    r.specific = 0;
    r.linewidth = 0.0f;
    r.framecolor = 0xffffff;
    r.fontname = QStringLiteral("宋体");
    r.textcolor = 255;
    r.textalign = 1;
    r.fontweight = 100;
    r.fontunderline = 0;
    r.fontitalic = 0;
}

void CTextView::fromRecord()
{
    if (!m_record)
        return;
    const CTextRecord &r = *m_record;
    m_text = r.textstr;
    m_face = r.fontname.isEmpty() ? QStringLiteral("宋体") : r.fontname;
    // sizes a record may hold whatever they are: drawn at most renderlimits' text sizes
    using renderlimits::clampFinite;
    m_em = clampFinite(double(r.fontsize) * m_scale.x, renderlimits::kMaxTextPixels);
    m_spacing = clampFinite(double(r.linespace) * m_scale.x, renderlimits::kMaxTextPixels);
    m_outlineWidth = clampFinite(double(r.linewidth) * m_scale.x, renderlimits::kMaxOutlinePixels);
    m_outlined = r.specific == 1;
    m_italic = r.fontitalic == 1;
    m_underline = r.fontunderline == 1;
    m_weight = r.fontweight;
    m_align = r.textalign;
    m_textColor = colorref::toColor(r.textcolor);
    m_frameColor = colorref::toColor(r.framecolor);
    m_corner = QPoint(renderlimits::clampCoordinate(qint64(coords::toView(r.offsetpt.x(), m_scale.x)) - m_origin.x()),
                      renderlimits::clampCoordinate(qint64(coords::toView(r.offsetpt.y(), m_scale.y)) - m_origin.y()));
    m_angle = r.angle;
    m_built = {m_corner, m_em, m_spacing, m_outlineWidth};
    layout();
}

void CTextView::copyBack() const
{
    if (!m_record || m_scale.x <= 0 || m_scale.y <= 0)
        return;
    CTextRecord &r = *m_record;
    r.textstr = m_text;
    // What the view has not changed keeps the record's value (see CLayerView::copyBack).
    if (m_em != m_built.em || m_spacing != m_built.spacing || m_outlineWidth != m_built.outline) {
        r.fontsize = float(m_em / m_scale.x);
        r.linespace = float(m_spacing / m_scale.x);
        r.linewidth = float(m_outlineWidth / m_scale.x);
    }
    if (m_corner != m_built.corner)
        r.offsetpt = QPoint(coords::toRecord(m_corner.x() + m_origin.x(), m_scale.x),
                            coords::toRecord(m_corner.y() + m_origin.y(), m_scale.y));
    m_built = {m_corner, m_em, m_spacing, m_outlineWidth};
    r.angle = m_angle;
}

void CTextView::setCorner(const QPoint &corner)
{
    // Line sizes do not depend on the position, so shifting the box by the difference replaces a
    // new layout. The box must move before m_corner is overwritten.
    const QPoint sane(renderlimits::clampCoordinate(corner.x()), renderlimits::clampCoordinate(corner.y()));
    m_box.translate(sane - m_corner);
    m_corner = sane;
}

// The margin is the em plus the outline width, rounded up, plus 2: an em of 18 with an outline of
// 2 gives 22 pixels on each side. draw() uses the result to skip text that cannot touch the clip.
QRect CTextView::reach() const
{
    // glyphs may overhang their measured line (italics, accents, the outline): an em all round
    const int margin = int(std::ceil(std::abs(m_em) + std::abs(m_outlineWidth))) + 2;
    // (a negative spacing or outline width from a record turns the box round)
    return layerrules::boundingRect(m_box.normalized().adjusted(-margin, -margin, margin, margin), m_angle % 360);
}

QFont CTextView::font(const QPaintDevice *device) const
{
    return textlayout::makeFont(m_face, m_em, m_weight, m_italic, m_underline, device);
}

void CTextView::layout(const QPaintDevice *device)
{
    m_lines = textlayout::splitLines(m_text);
    const QFont f = font(device);
    QList<QSize> sizes;
    sizes.reserve(m_lines.size());
    for (const QString &line : std::as_const(m_lines))
        sizes.append(textlayout::measureLine(line, f, m_em, device));
    m_widest = m_tallest = 0;
    for (const QSize &s : std::as_const(sizes)) {
        m_widest = std::max(m_widest, s.width());
        m_tallest = std::max(m_tallest, s.height());
    }
    // The outline width enlarges the box only when the text is outlined; a plain text may still
    // carry a width from its record.
    m_box = textlayout::textBox(m_corner, sizes, m_spacing, m_outlined ? m_outlineWidth : 0.0);
}

void CTextView::draw(QImage &canvas, const QRect &area) const
{
    if (canvas.isNull() || m_lines.isEmpty())
        return;
    // A null area means the whole canvas. An area entirely outside the canvas gives a null clip,
    // which intersects nothing, so the draw ends below.
    const QRect clip = area.isNull() ? canvas.rect() : area.intersected(canvas.rect());
    if (!reach().intersects(clip))
        return;
    QPainter p(&canvas);
    if (!area.isNull())
        p.setClipRect(clip);
    // The font is rebuilt for the canvas, whose resolution may differ from that of the layout
    // device.
    const QFont f = font(&canvas);
    const QFontMetricsF fm(f, &canvas);
    const double bw = m_box.width(), bh = m_box.height();
    // The translation must precede the rotation, so that the turn is about the box centre; from
    // here on, coordinates are relative to that centre.
    p.translate(m_box.left() + m_box.width() / 2, m_box.top() + m_box.height() / 2);
    p.rotate(m_angle);
    p.setFont(f);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_outlined) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    // Same pitch as in the box height: with a tallest line of 22 and spacing 3, two lines in a box
    // 50 high start at -25 and 0.
    const double lineStep = m_tallest + m_spacing;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        const QRectF rect(-bw / 2, lineStep * i - bh / 2, bw, lineStep);
        const double advance = fm.horizontalAdvance(line);
        // Any alignment other than 2 (centred) or 3 (right) stays left. With a box 80 wide and an
        // advance of 50, the shift is 15 or 30.
        double x = rect.left();
        if (m_align == 2)
            x += (rect.width() - advance) / 2;
        else if (m_align == 3)
            x += rect.width() - advance;
        // drawText and addText both take a point on the baseline, hence the ascent below the
        // line's top.
        const QPointF baseline(x, rect.top() + fm.ascent());
        if (!m_outlined) {
            p.setPen(m_textColor);
            p.drawText(baseline, line);
            continue;
        }
        // The stroke is centred on the glyph edge and the fill painted afterwards covers its inner
        // half, so the letters keep their full shape.
        QPainterPath path;
        path.addText(baseline, f, line);
        QPen pen(m_frameColor, m_outlineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
        p.fillPath(path, m_textColor);
    }
}
