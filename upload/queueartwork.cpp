#include "queueartwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// An upward arrow over a tray: the sign of sending.
void drawSendSign(QPainter &p, const QRectF &box, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath arrow;
    arrow.moveTo(box.left() + w * 0.5, box.top());
    arrow.lineTo(box.left() + w * 0.9, box.top() + h * 0.45);
    arrow.lineTo(box.left() + w * 0.64, box.top() + h * 0.45);
    arrow.lineTo(box.left() + w * 0.64, box.top() + h * 0.75);
    arrow.lineTo(box.left() + w * 0.36, box.top() + h * 0.75);
    arrow.lineTo(box.left() + w * 0.36, box.top() + h * 0.45);
    arrow.lineTo(box.left() + w * 0.1, box.top() + h * 0.45);
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.drawRoundedRect(QRectF(box.left(), box.top() + h * 0.84, w, h * 0.16), 1.5, 1.5);
    p.restore();
}

} // namespace

namespace queueartwork {

QImage titleBar()
{
    QImage img(400, 30, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 30);
    g.setColorAt(0.0, QColor(244, 238, 255));
    g.setColorAt(0.55, QColor(214, 198, 246));
    g.setColorAt(1.0, QColor(176, 150, 230));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(0, 0, 399, 0);
    p.setPen(QColor(120, 80, 200));
    p.drawLine(0, 29, 399, 29);
    drawSendSign(p, QRectF(8, 5, 18, 20), QColor(138, 15, 246));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(70, 20, 150));
    p.drawText(QRect(34, 0, 360, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("后台上传"));
    return img;
}

QImage tab()
{
    QImage img(88, 57, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 57);
    g.setColorAt(0.0, QColor(250, 246, 255));
    g.setColorAt(1.0, QColor(206, 188, 244));
    p.setBrush(g);
    p.setPen(QColor(138, 15, 246));
    p.drawRoundedRect(QRectF(0.5, 0.5, 87, 56), 6, 6);
    drawSendSign(p, QRectF(36, 4, 16, 16), QColor(241, 128, 0));
    return img;
}

} // namespace queueartwork
