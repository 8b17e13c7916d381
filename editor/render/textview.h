#pragma once
// The drawing side of a text item of the shown page: the record in screen pixels, its line
// layout and box, and the plain or outlined drawing turned about the box centre.
#include "coords.h"
#include "textrecord.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>

class QPaintDevice;

class CTextView
{
public:
    // Record to view: sizes times scale x, the corner by both scales (+ 0.5, truncated), less
    // `origin`, where the canvas's top-left corner lies on the whole page (a page edited inside
    // its edit rectangle).
    CTextView(CTextRecord *record, const DisplayScale &scale, const QPoint &origin = QPoint());

    // The record of a new text item: size 18, spacing 0, angle 0, plain, outline width 0 and
    // white, face "宋体", text colour 255 (red), left-aligned, regular, no underline or italic.
    static void initNewRecord(CTextRecord &record);

    CTextRecord *record() const { return m_record; }
    DisplayScale scale() const { return m_scale; }
    QPoint origin() const { return m_origin; }
    // Rebuilds the view from its record (after the attribute dialog changed it).
    void fromRecord();
    // View to record: sizes divided by scale x, the corner by both scales, the angle.
    void copyBack() const;

    // --- state in screen pixels ---
    QString text() const { return m_text; }
    QString face() const { return m_face; }
    double emSize() const { return m_em; }
    double lineSpacing() const { return m_spacing; }
    double outlineWidth() const { return m_outlineWidth; }
    bool outlined() const { return m_outlined; }
    int align() const { return m_align; }
    bool bold() const { return m_weight != 100; }
    QColor textColor() const { return m_textColor; }
    QColor frameColor() const { return m_frameColor; }
    QPoint corner() const { return m_corner; }
    void setCorner(const QPoint &corner);
    int angle() const { return m_angle; }
    void setAngle(int angle) { m_angle = angle; }

    // The font on a device (the reference image when none).
    QFont font(const QPaintDevice *device = nullptr) const;

    // --- layout ---
    void layout(const QPaintDevice *device = nullptr);
    const QStringList &lines() const { return m_lines; }
    int widestLine() const { return m_widest; }
    int tallestLine() const { return m_tallest; }
    // The unrotated text box (what the placement box takes, with angle()).
    QRect box() const { return m_box; }

    // Where the text's ink may lie on the canvas: the turned box with a margin for overhanging glyphs.
    QRect reach() const;
    // Draws the text onto the page canvas, turned by the angle about the box centre; only inside
    // `area` when one is given.
    void draw(QImage &canvas, const QRect &area = QRect()) const;

private:
    CTextRecord *m_record = nullptr;
    DisplayScale m_scale;
    QPoint m_origin;
    QString m_text;
    QString m_face;
    double m_em = 0, m_spacing = 0, m_outlineWidth = 0;
    bool m_outlined = false, m_italic = false, m_underline = false;
    int m_weight = 100;
    int m_align = 1;
    QColor m_textColor, m_frameColor;
    QPoint m_corner;
    int m_angle = 0;

    // the corner and sizes as last taken from or written to the record
    struct Built
    {
        QPoint corner;
        double em = 0, spacing = 0, outline = 0;
    };
    mutable Built m_built;

    QStringList m_lines;
    int m_widest = 0, m_tallest = 0;
    QRect m_box;
};
