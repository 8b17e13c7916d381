#include "placementbox.h"

#include "renderlimits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

int clampedRound(double v)
{
    if (std::isnan(v))
        return 0;
    return renderlimits::clampCoordinate(std::llround(std::clamp(v, -1e12, 1e12)));
}

int clampedTrunc(double v)
{
    if (std::isnan(v))
        return 0;
    return renderlimits::clampCoordinate(qint64(std::clamp(v, -1e12, 1e12)));
}

double distance(const QPoint &a, const QPoint &b)
{
    return std::hypot(double(a.x()) - b.x(), double(a.y()) - b.y());
}

// p turned about c by angle degrees, clockwise on screen (y grows downwards).
QPoint turned(const QPoint &p, const QPoint &c, int angle)
{
    if (angle % 360 == 0)
        return p;
    const double a = angle * kDegree, cs = std::cos(a), sn = std::sin(a);
    const double dx = double(p.x()) - c.x(), dy = double(p.y()) - c.y();
    return {clampedRound(c.x() + dx * cs - dy * sn), clampedRound(c.y() + dx * sn + dy * cs)};
}

// The direction of p seen from c in whole degrees, counter-clockwise on screen from the ray to the
// right: the angle between the rays to p and to (c.x + 20, c.y) by the law of cosines, and 360
// minus that for a point below the centre. -1 for the centre itself, which has no direction.
int direction(const QPoint &c, const QPoint &p)
{
    const QPoint right(c.x() + 20, c.y());
    const double a = distance(c, p), b = 20.0, s = distance(right, p);
    if (a < 1e-9)
        return -1;
    const double cosine = std::clamp((a * a + b * b - s * s) / (2.0 * a * b), -1.0, 1.0);
    int deg = int(std::lround(std::acos(cosine) / kDegree));
    if (p.y() > c.y())
        deg = 360 - deg;
    return deg;
}

// Rounded down, as the centre of a box built from a rectangle is its left plus half its width.
QPoint midpoint(const QPoint &a, const QPoint &b)
{
    return {clampedRound(std::floor((double(a.x()) + b.x()) / 2.0)),
            clampedRound(std::floor((double(a.y()) + b.y()) / 2.0))};
}

// Where a corner lies on the unrotated box: (0, 0) left top, (1, 0) right top, ...
constexpr int kCornerX[4] = {0, 1, 1, 0};
constexpr int kCornerY[4] = {0, 0, 1, 1};

} // namespace

void CPlacementBox::set(const QRect &rect, int angle)
{
    m_width = std::clamp(rect.width(), 0, renderlimits::kMaxCoordinate);
    m_height = std::clamp(rect.height(), 0, renderlimits::kMaxCoordinate);
    m_centre = QPoint(renderlimits::clampCoordinate(qint64(rect.left()) + m_width / 2),
                      renderlimits::clampCoordinate(qint64(rect.top()) + m_height / 2));
    m_angle = angle;
    m_mode = Mode::None;
    m_corner = -1;
    m_moved = QPoint();
    m_panStep = QPoint();
    m_scale = 1.0;
    rebuild();
    m_diagonal = int(distance(m_rotated[Corner0], m_rotated[Corner2]));
    m_reference = m_rotated;
}

QRect CPlacementBox::rect() const
{
    return rectFrom(m_centre, m_width, m_height);
}

QRect CPlacementBox::rectFrom(const QPoint &centre, int width, int height)
{
    // left = centre - width / 2 + 0.5 rounded down; right = left + width
    const int left = clampedRound(std::floor(centre.x() - width / 2.0 + 0.5));
    const int top = clampedRound(std::floor(centre.y() - height / 2.0 + 0.5));
    return QRect(left, top, width, height);
}

QPolygon CPlacementBox::quad() const
{
    QPolygon poly(4);
    for (int i = 0; i < 4; ++i)
        poly[i] = m_rotated[i];
    return poly;
}

QRect CPlacementBox::cornerSquare(int corner) const
{
    if (corner < 0 || corner > 3)
        return {};
    const QPoint &c = m_rotated[corner];
    return QRect(c.x() - kCornerSquare / 2, c.y() - kCornerSquare / 2, kCornerSquare, kCornerSquare);
}

QRect CPlacementBox::frameBounds() const
{
    QRect r = quad().boundingRect();
    for (int i = 0; i < 4; ++i)
        r |= cornerSquare(i);
    const QPoint &k = m_rotated[Knob];
    r |= QRect(k.x() - kKnobRadius, k.y() - kKnobRadius, 2 * kKnobRadius + 1, 2 * kKnobRadius + 1);
    // the outline pen and antialiasing reach a pixel beyond the geometry
    return r.adjusted(-2, -2, 2, 2);
}

bool CPlacementBox::hit(const QPoint &p)
{
    m_press = p;
    m_last = p;
    m_moved = QPoint();
    m_panStep = QPoint();
    m_reference = m_rotated;
    m_scale = 1.0;
    m_corner = -1;
    m_mode = Mode::None;

    const QPoint &knob = m_rotated[Knob];
    const qint64 kx = qint64(p.x()) - knob.x(), ky = qint64(p.y()) - knob.y();
    if (m_handles && kx * kx + ky * ky <= qint64(kKnobRadius) * kKnobRadius) {
        m_mode = Mode::Rotating;
        return true;
    }
    for (int i = 0; i < 4 && m_handles; ++i) {
        if (cornerSquare(i).contains(p)) {
            m_mode = Mode::Resizing;
            m_corner = i;
            m_diagonal = int(distance(m_rotated[Corner0], m_rotated[Corner2]));
            return true;
        }
    }
    if (quad().containsPoint(p, Qt::OddEvenFill)) {
        m_mode = Mode::Moving;
        return true;
    }
    return false;
}

void CPlacementBox::forceMoving()
{
    m_mode = Mode::Moving;
    m_corner = -1;
}

void CPlacementBox::dragStep(const QPoint &q)
{
    switch (m_mode) {
    case Mode::None:
        return;
    case Mode::Rotating:
        rotateStep(q);
        break;
    case Mode::Resizing:
        if (m_freeResize)
            freeResizeStep(q);
        else
            uniformResizeStep(q);
        break;
    case Mode::Moving:
        if (m_panInsteadOfMove) {
            m_panStep = q - m_last;
        } else {
            m_moved = q - m_press;
            for (int i = 0; i < 6; ++i)
                m_rotated[i] = m_reference[i] + m_moved;
        }
        break;
    }
    m_last = q;
}

void CPlacementBox::rotateStep(const QPoint &q)
{
    const int from = direction(m_centre, m_last), to = direction(m_centre, q);
    if (from < 0 || to < 0)
        return; // a pointer on the centre gives no direction to turn by
    int d = to - from;
    if (d < 0)
        d += 360;
    // counter-clockwise pointer movement of d degrees turns the box back by d; beyond half a turn
    // the movement is taken as clockwise
    m_angle += d <= 180 ? -d : 360 - d;
    rotatePoints();
}

void CPlacementBox::uniformResizeStep(const QPoint &q)
{
    if (m_corner < 0 || m_diagonal <= 0)
        return;
    const QPoint k = m_reference[m_corner];
    const QPoint o = m_reference[(m_corner + 2) % 4];
    const double ok = distance(o, k);
    if (ok < 1e-9)
        return;
    // The pointer projected on the diagonal through the grabbed corner, measured from the opposite
    // corner: half the diagonal plus |Cq| cos(angle KCq). Measured from O rather than from the
    // centre, which for odd sizes lies half a pixel off the diagonal's middle.
    const double projection =
        ((double(q.x()) - o.x()) * (double(k.x()) - o.x()) + (double(q.y()) - o.y()) * (double(k.y()) - o.y())) / ok;
    m_scale = projection / m_diagonal;
    const int opposite = (m_corner + 2) % 4;
    for (int i = 0; i < 4; ++i) {
        const QPoint &r = m_reference[i];
        if (i == opposite) {
            m_rotated[i] = o;
            continue;
        }
        m_rotated[i] = QPoint(renderlimits::clampCoordinate(qint64(o.x()) + clampedTrunc((r.x() - o.x()) * m_scale)),
                              renderlimits::clampCoordinate(qint64(o.y()) + clampedTrunc((r.y() - o.y()) * m_scale)));
    }
    followCorners();
}

void CPlacementBox::freeResizeStep(const QPoint &q)
{
    if (m_corner < 0)
        return;
    const QPoint o = m_reference[(m_corner + 2) % 4];
    const double a = m_angle * kDegree;
    const double ux = std::cos(a), uy = std::sin(a); // the box's own x axis on screen
    const double vx = -uy, vy = ux;                  // and its y axis
    const double dx = double(q.x()) - o.x(), dy = double(q.y()) - o.y();
    const double du = dx * ux + dy * uy, dv = dx * vx + dy * vy;
    const int opposite = (m_corner + 2) % 4;
    for (int i = 0; i < 4; ++i) {
        if (i == opposite) {
            m_rotated[i] = o;
        } else if (i == m_corner) {
            m_rotated[i] = q;
        } else {
            // a neighbour shares one side with the grabbed corner and the other with the opposite one
            const double su = kCornerX[i] == kCornerX[m_corner] ? du : 0.0;
            const double sv = kCornerY[i] == kCornerY[m_corner] ? dv : 0.0;
            m_rotated[i] = QPoint(clampedRound(o.x() + su * ux + sv * vx), clampedRound(o.y() + su * uy + sv * vy));
        }
    }
    followCorners();
}

void CPlacementBox::followCorners()
{
    m_rotated[LeftMiddle] = midpoint(m_rotated[Corner0], m_rotated[Corner3]);
    // the knob keeps its place beside the middle of the right side
    const double sx = (double(m_rotated[Corner1].x()) + m_rotated[Corner2].x()) -
                      (double(m_reference[Corner1].x()) + m_reference[Corner2].x());
    const double sy = (double(m_rotated[Corner1].y()) + m_rotated[Corner2].y()) -
                      (double(m_reference[Corner1].y()) + m_reference[Corner2].y());
    m_rotated[Knob] =
        QPoint(clampedRound(m_reference[Knob].x() + sx / 2.0), clampedRound(m_reference[Knob].y() + sy / 2.0));
}

void CPlacementBox::sizeFromCorners(QPoint &centre, int &width, int &height) const
{
    width = clampedRound(distance(m_rotated[Corner0], m_rotated[Corner1]));
    height = clampedRound(distance(m_rotated[Corner1], m_rotated[Corner2]));
    centre = midpoint(m_rotated[Corner0], m_rotated[Corner2]);
}

void CPlacementBox::endDrag()
{
    switch (m_mode) {
    case Mode::None:
        break;
    case Mode::Rotating:
        break;
    case Mode::Resizing:
        sizeFromCorners(m_centre, m_width, m_height);
        rebuild();
        break;
    case Mode::Moving:
        // only what the box was shown moved by; a pan leaves it where it is
        m_centre += m_moved;
        for (QPoint &p : m_unrotated)
            p += m_moved;
        break;
    }
    m_diagonal = int(distance(m_rotated[Corner0], m_rotated[Corner2]));
    m_reference = m_rotated;
    m_moved = QPoint();
    m_mode = Mode::None;
    m_corner = -1;
}

QRect CPlacementBox::currentRect() const
{
    switch (m_mode) {
    case Mode::Resizing: {
        QPoint c;
        int w = 0, h = 0;
        sizeFromCorners(c, w, h);
        return rectFrom(c, w, h);
    }
    case Mode::Moving:
        return rect().translated(m_moved);
    default:
        return rect();
    }
}

bool CPlacementBox::isOffPage(const QSize &image) const
{
    const int w = image.width(), h = image.height(), m = kOffPageMargin;
    for (int i = 0; i < 4; ++i) {
        const QPoint &c = m_rotated[i];
        if (c.x() > m && c.y() > m && c.x() < w - m && c.y() < h - m)
            return false;
    }
    int xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        const QPoint &c = m_rotated[i];
        xs[i] = c.x() < m + 1 ? 0 : c.x() >= w - m ? w : c.x();
        ys[i] = c.y() < m + 1 ? 0 : c.y() >= h - m ? h : c.y();
    }
    const bool sameX = xs[0] == xs[1] && xs[1] == xs[2] && xs[2] == xs[3];
    const bool sameY = ys[0] == ys[1] && ys[1] == ys[2] && ys[2] == ys[3];
    return sameX || sameY;
}

void CPlacementBox::rebuild()
{
    const QRect r = rect();
    const int left = r.left(), top = r.top();
    const int right = renderlimits::clampCoordinate(qint64(left) + m_width);
    const int bottom = renderlimits::clampCoordinate(qint64(top) + m_height);
    m_unrotated[Corner0] = QPoint(left, top);
    m_unrotated[Corner1] = QPoint(right, top);
    m_unrotated[Corner2] = QPoint(right, bottom);
    m_unrotated[Corner3] = QPoint(left, bottom);
    m_unrotated[LeftMiddle] = QPoint(left, m_centre.y());
    m_unrotated[Knob] = QPoint(renderlimits::clampCoordinate(qint64(right) + kKnobDistance), m_centre.y());
    rotatePoints();
}

void CPlacementBox::rotatePoints()
{
    for (int i = 0; i < 6; ++i)
        m_rotated[i] = turned(m_unrotated[i], m_centre, m_angle);
}
