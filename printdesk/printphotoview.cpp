#include "printphotoview.h"

#include "photocache.h"
#include "printphotodesk.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

CPrintPhotoView::CPrintPhotoView(PrintPhotoDesk *desk, QWidget *parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("photoview"));
}

void CPrintPhotoView::clear()
{
    m_path.clear();
    m_decoded = QImage();
    m_turned = QImage();
    m_sourceSize = QSize();
    m_angle = -1;
    m_placed = {};
    m_shown = false;
    m_dragging = false;
    update();
}

void CPrintPhotoView::showCurrent()
{
    const PrintPhotoEntry *p = m_desk->currentPhoto();
    if (!p) {
        clear();
        return;
    }
    // Decoded once per file and view size, large enough for either turn.
    const int side = std::max(width(), height());
    const QSize bound(side, side);
    if (p->srcfile != m_path || bound != m_decodedFor) {
        m_path = p->srcfile;
        m_decodedFor = bound;
        m_sourceSize = PhotoCache::imageSize(m_path);
        // The photo's aspect within the bound, never above its own size.
        QSize wanted = m_sourceSize;
        if (wanted.isValid() && (wanted.width() > side || wanted.height() > side))
            wanted = wanted.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        m_decoded = m_sourceSize.isValid() ? PhotoCache::decodeForShowing(m_path, wanted) : QImage();
        if (m_decoded.isNull())
            m_sourceSize = QSize();
        m_angle = -1;
    }
    if (p->angle != m_angle) {
        m_angle = p->angle;
        const int degrees = printlayout::clockwiseDegrees(m_angle);
        m_turned = degrees == 0 || m_decoded.isNull() ? m_decoded : m_decoded.transformed(QTransform().rotate(degrees));
    }
    const QSize shown = printlayout::turnedSize(m_sourceSize, m_angle);
    m_placed = m_desk->layOut(size(), shown);
    m_shown = true;
    update();
}

QRect CPrintPhotoView::frameRect() const
{
    return m_placed.frame.translated(m_placed.view.topLeft());
}

void CPrintPhotoView::paintEvent(QPaintEvent *)
{
    if (!m_shown)
        return;
    QPainter p(this);
    p.fillRect(m_placed.view, Qt::white);
    const QRect photo = m_placed.photo.translated(m_placed.view.topLeft());
    if (!m_turned.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(photo, m_turned);
    } else {
        p.setPen(Qt::darkGray);
        p.drawText(m_placed.view, Qt::AlignCenter, QStringLiteral("无法读取该照片"));
    }
    QPen pen(frameColor(), kFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The line lies inside the frame, so a frame as large as the view shows whole.
    p.drawRect(
        QRectF(frameRect()).adjusted(kFrameWidth / 2.0, kFrameWidth / 2.0, -kFrameWidth / 2.0, -kFrameWidth / 2.0));
}

void CPrintPhotoView::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    if (!m_shown || !m_placed.view.contains(pos))
        return;
    if (e->button() == Qt::RightButton) {
        emit nextRequested();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        m_last = pos;
    }
}

void CPrintPhotoView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragging || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = e->position().toPoint();
    const QPoint delta = pos - m_last;
    if (std::abs(delta.x()) < printlayout::kDragStep && std::abs(delta.y()) < printlayout::kDragStep)
        return;
    m_placed.frame = printlayout::moveFrame(m_placed.frame, delta, m_placed.view.size());
    m_desk->setFrame(m_placed.frame);
    m_last = pos;
    update();
    emit frameMoved();
}

void CPrintPhotoView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_dragging = false;
}

void CPrintPhotoView::resizeEvent(QResizeEvent *)
{
    if (m_shown)
        showCurrent();
}
