#include "printlayout.h"

#include <algorithm>
#include <cmath>

namespace printlayout {

QString numberText(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    QString text = QString::asprintf("%.3f", value);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString sizeText(float width, float height, int unit)
{
    const QString format = unit == 0 ? QStringLiteral("%1*%2(英寸)") : QStringLiteral("%1*%2(厘米)");
    return format.arg(numberText(width), numberText(height));
}

QString caption(float width, float height, int unit, int number, int operate)
{
    return QStringLiteral("%1-%2-%3")
        .arg(sizeText(width, height, unit))
        .arg(number)
        .arg(operate == 2 ? QStringLiteral("留白") : QStringLiteral("裁切"));
}

QString chooserTip(float x, float y)
{
    QString tip = QString::asprintf("%.2f*%.2f", double(x), double(y)) + QStringLiteral("(单位为英寸)");
    tip.remove(QLatin1String(".00"));
    return tip;
}

int chooserRows(int count)
{
    if (count < 15)
        return 3;
    if (count <= 45)
        return 5;
    return 6;
}

int chooserColumns(int count)
{
    if (count <= 0)
        return 0;
    const int rows = chooserRows(count);
    return (count + rows - 1) / rows;
}

QRect chooserCell(int index, int count)
{
    const int rows = chooserRows(count);
    return QRect(QPoint((index / rows) * kChooserCell.width(), (index % rows) * kChooserCell.height()), kChooserCell);
}

int chooserHit(const QPoint &pos, int count)
{
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int rows = chooserRows(count);
    const int column = pos.x() / kChooserCell.width();
    const int row = pos.y() / kChooserCell.height();
    if (row >= rows || column >= chooserColumns(count))
        return -1;
    const int index = column * rows + row;
    return index < count ? index : -1;
}

int clockwiseDegrees(int angle)
{
    switch (angle) {
    case 1:
        return 270;
    case 2:
        return 90;
    case 3:
        return 180;
    default:
        return 0;
    }
}

QSize turnedSize(const QSize &size, int angle)
{
    return angle == 1 || angle == 2 ? size.transposed() : size;
}

namespace {
// Whole pixels of a side computed in floating point: a hair below an integer is that integer.
int whole(double v)
{
    return int(std::floor(v + 1e-6));
}
} // namespace

QRect largestOfAspect(const QSize &area, double a, double b)
{
    if (area.isEmpty())
        return QRect();
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a) || !std::isfinite(b))
        return QRect(QPoint(0, 0), area);
    int w, h;
    if (double(area.width()) * b <= double(area.height()) * a) {
        w = area.width();
        h = std::clamp(whole(area.width() * b / a), 1, area.height());
    } else {
        h = area.height();
        w = std::clamp(whole(area.height() * a / b), 1, area.width());
    }
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

Placement place(const QSize &area, const QSize &photo, float sideA, float sideB, int operate)
{
    Placement p;
    const double L = std::max(sideA, sideB);
    const double S = std::min(sideA, sideB);
    const bool hasPrint = S > 0.0 && std::isfinite(L);
    const bool hasPhoto = !photo.isEmpty();
    const bool landscape = !hasPhoto || photo.width() > photo.height();

    if (operate == 2 && hasPrint)
        p.view = landscape ? largestOfAspect(area, L, S) : largestOfAspect(area, S, L);
    else if (hasPhoto)
        p.view = largestOfAspect(area, photo.width(), photo.height());
    else
        p.view = QRect(QPoint(0, 0), area);
    const QSize view = p.view.size();

    if (operate == 2) {
        p.frame = QRect(QPoint(0, 0), view);
        if (hasPhoto) {
            // The strips on both sides are equally wide: the drawn photo ends where the strip on
            // the far side begins, a pixel wider than the fitted width when the two differ.
            const QRect fitted = largestOfAspect(view, photo.width(), photo.height());
            p.photo = QRect(QPoint(fitted.left(), fitted.top()),
                            QPoint(view.width() - fitted.left() - 1, view.height() - fitted.top() - 1));
            p.rate = double(fitted.width()) / photo.width();
        } else {
            p.photo = QRect(QPoint(0, 0), view);
        }
    } else {
        p.photo = QRect(QPoint(0, 0), view);
        if (hasPrint)
            p.frame = view.width() > view.height() ? largestOfAspect(view, L, S) : largestOfAspect(view, S, L);
        else
            p.frame = QRect(QPoint(0, 0), view);
    }
    if (operate != 2 || !hasPhoto)
        p.rate = hasPhoto ? double(p.photo.width()) / photo.width() : 1.0;
    return p;
}

QRect moveFrame(const QRect &frame, const QPoint &delta, const QSize &view)
{
    QRect r = frame.translated(delta);
    if (r.left() < 0)
        r.moveLeft(0);
    else if (r.left() + r.width() > view.width())
        r.moveLeft(std::max(0, view.width() - r.width()));
    if (r.top() < 0)
        r.moveTop(0);
    else if (r.top() + r.height() > view.height())
        r.moveTop(std::max(0, view.height() - r.height()));
    return r;
}

} // namespace printlayout
