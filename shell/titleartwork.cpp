/*
 * Paints the title strip's images in memory, so no picture files are needed. The tile is opaque
 * because it forms the background, while the logo and buttons start out transparent and are laid
 * over it. Both buttons begin with the same face and add their own white sign.
 */
#include "titleartwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace titleartwork {

QImage tile()
{
    QImage img(80, 30, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 30);
    g.setColorAt(0.0, QColor(104, 104, 110));
    g.setColorAt(0.5, QColor(72, 72, 78));
    g.setColorAt(1.0, QColor(46, 46, 50));
    p.fillRect(img.rect(), g);
    // The light top row and dark bottom row go over the gradient, so they must be drawn after the
    // fill.
    p.setPen(QColor(130, 130, 136));
    p.drawLine(0, 0, 79, 0);
    p.setPen(QColor(30, 30, 32));
    p.drawLine(0, 29, 79, 29);
    return img;
}

QImage logo()
{
    QImage img(37, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // An aperture: an orange disc with a light lens.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(241, 128, 0));
    // The three discs share the centre (17, 15) and shrink from 24 to 12 to 6 pixels, so the
    // largest has to be drawn first.
    p.drawEllipse(QRectF(5, 3, 24, 24));
    p.setBrush(QColor(255, 236, 200));
    p.drawEllipse(QRectF(11, 9, 12, 12));
    p.setBrush(QColor(138, 15, 246));
    p.drawEllipse(QRectF(14, 12, 6, 6));
    return img;
}

namespace {
QImage buttonFace()
{
    QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 24);
    g.setColorAt(0, QColor(150, 150, 158));
    g.setColorAt(1, QColor(70, 70, 76));
    p.setBrush(g);
    p.setPen(QColor(200, 200, 205));
    // The half-pixel offset centres the one-pixel outline on pixels 0 and 23, which keeps the
    // straight edges sharp and inside the 24-pixel image.
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
    return img;
}
} // namespace

QImage closeButton()
{
    QImage img = buttonFace();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(17, 17));
    p.drawLine(QPointF(17, 7), QPointF(7, 17));
    return img;
}

QImage minimizeButton()
{
    QImage img = buttonFace();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 16), QPointF(17, 16));
    return img;
}

} // namespace titleartwork
