#pragma once
// The placement box of a selected layer or text: the rotated rectangle with its four corner
// squares and rotation knob that the customer drags to move, resize and rotate the item, in
// window pixels. It decides the drag mode from where a press lands, follows the pointer, and at
// the end of a drag gives the item's new rectangle and angle.
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>

#include <array>

class CPlacementBox
{
public:
    enum class Mode { None, Rotating, Resizing, Moving };
    // Indices into the six points.
    enum Point { Corner0 = 0, Corner1, Corner2, Corner3, LeftMiddle, Knob };

    static constexpr int kKnobDistance = 16; // the knob lies this far right of the right edge
    static constexpr int kKnobRadius = 8;
    static constexpr int kCornerSquare = 8; // corner squares are 8 x 8, centred on the corners
    static constexpr int kOffPageMargin = 8;

    CPlacementBox() = default;
    // Builds the box from an unrotated rectangle and an angle (degrees).
    CPlacementBox(const QRect &rect, int angle) { set(rect, angle); }
    void set(const QRect &rect, int angle);

    // --- geometry ---
    QPoint centre() const { return m_centre; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int angle() const { return m_angle; }
    // The unrotated rectangle around the centre (left = centre x - width / 2 + 0.5 truncated, ...).
    QRect rect() const;
    // The six points turned by the angle about the centre.
    const std::array<QPoint, 6> &points() const { return m_rotated; }
    QPolygon quad() const; // the four rotated corners
    QRect cornerSquare(int corner) const;
    // Everything the selection frame covers (quad, squares and knob circle), for repainting.
    QRect frameBounds() const;

    // --- flags ---
    void setFreeResize(bool on) { m_freeResize = on; }
    bool freeResize() const { return m_freeResize; }
    void setPanInsteadOfMove(bool on) { m_panInsteadOfMove = on; }
    bool panInsteadOfMove() const { return m_panInsteadOfMove; }
    // The item turns with the knob and resizes with the corner squares (on by default). Without
    // them (a template layer that only pans its photo) a press takes only the quadrilateral and
    // the selection frame shows neither.
    void setHandles(bool on) { m_handles = on; }
    bool hasHandles() const { return m_handles; }

    // --- dragging ---
    // A press at p: decides the mode (knob, then corner squares 0..3, then the quadrilateral; only
    // the quadrilateral without handles),
    // takes the reference points and remembers p as press point and last pointer. False (mode
    // None) when the box is not hit.
    bool hit(const QPoint &p);
    // Pan mode: the drag is a move whatever part of the box was hit.
    void forceMoving();
    Mode mode() const { return m_mode; }
    int grabbedCorner() const { return m_corner; }
    // One step of the drag to q.
    void dragStep(const QPoint &q);
    // In pan mode, the pointer step of the last drag step.
    QPoint panStep() const { return m_panStep; }
    // Ends the drag: width, height, centre and unrotated points are rebuilt from the corners.
    void endDrag();
    // During and after a drag: the item's unrotated rectangle and angle as the box shows them.
    QRect currentRect() const;

    // The box lies beyond one edge band of a w x h image (all corners within 8 pixels of the
    // same edge or beyond it).
    bool isOffPage(const QSize &image) const;

private:
    void rebuild();      // unrotated and rotated points from centre, size and angle
    void rotatePoints(); // rotated points from the unrotated ones
    void rotateStep(const QPoint &q);
    void uniformResizeStep(const QPoint &q);
    void freeResizeStep(const QPoint &q);
    void followCorners(); // left-middle point and knob after the corners moved
    void sizeFromCorners(QPoint &centre, int &width, int &height) const;
    static QRect rectFrom(const QPoint &centre, int width, int height);

    QPoint m_centre;
    int m_width = 0;
    int m_height = 0;
    int m_diagonal = 0;
    int m_angle = 0;
    std::array<QPoint, 6> m_unrotated{};
    std::array<QPoint, 6> m_rotated{};
    std::array<QPoint, 6> m_reference{};
    Mode m_mode = Mode::None;
    int m_corner = -1;
    bool m_freeResize = false;
    bool m_panInsteadOfMove = false;
    bool m_handles = true;
    QPoint m_press;
    QPoint m_last;
    QPoint m_panStep;
    QPoint m_moved; // how far the box is shown moved in the current move drag
    double m_scale = 1.0;
};
