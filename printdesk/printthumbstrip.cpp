#include "printthumbstrip.h"

#include "printlayout.h"
#include "printphotodesk.h"
#include "thumbnailer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTransform>
#include <QWheelEvent>

CPrintThumbStrip::CPrintThumbStrip(PrintPhotoDesk *desk, QWidget *parent, int workers)
    : QWidget(parent), m_desk(desk), m_loader(new ThumbLoader(this, workers)), m_bar(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("thumbstrip"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(pal);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(kShownRows);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) {
        m_firstRow = v;
        update();
    });
    connect(m_loader, &ThumbLoader::thumbReady, this, [this](int index, const QImage &image) {
        if (index < 0 || index >= m_loadPaths.size())
            return;
        const QString &path = m_loadPaths.at(index);
        m_thumbs.insert(path, image);
        m_loading.remove(path);
        update();
    });
    connect(m_loader, &ThumbLoader::finished, this, [this] {
        m_loading.clear();
        emit loadFinished();
    });
}

CPrintThumbStrip::~CPrintThumbStrip() = default;

void CPrintThumbStrip::refresh()
{
    // Files that no photo names any more are let go.
    QSet<QString> listed;
    for (const PrintPhotoEntry &p : m_desk->photos())
        listed.insert(p.srcfile);
    for (auto it = m_thumbs.begin(); it != m_thumbs.end();)
        it = listed.contains(it.key()) ? std::next(it) : m_thumbs.erase(it);
    QStringList missing;
    for (const PrintPhotoEntry &p : m_desk->photos())
        if (!m_thumbs.contains(p.srcfile) && !missing.contains(p.srcfile))
            missing.append(p.srcfile);
    if (!missing.isEmpty() && (!m_loader->isRunning() || missing != m_loadPaths)) {
        // A running load is stopped and restarted with whatever it had not delivered yet.
        m_loadPaths = missing;
        m_loading = QSet<QString>(missing.cbegin(), missing.cend());
        m_loader->start(m_loadPaths, cellSize());
    } else if (missing.isEmpty() && m_loader->isRunning()) {
        m_loader->stop();
        m_loading.clear();
        m_loadPaths.clear();
    }
    syncBar();
    update();
}

bool CPrintThumbStrip::isLoading() const
{
    return m_loader->isRunning();
}

bool CPrintThumbStrip::allLoaded() const
{
    for (const PrintPhotoEntry &p : m_desk->photos())
        if (!m_thumbs.contains(p.srcfile))
            return false;
    return true;
}

int CPrintThumbStrip::columns() const
{
    return std::max(1, (width() - kBarWidth) / kPitch);
}

int CPrintThumbStrip::rows() const
{
    return (m_desk->count() + columns() - 1) / columns();
}

void CPrintThumbStrip::setFirstRow(int row)
{
    row = std::clamp(row, 0, std::max(0, rows() - kShownRows));
    m_bar->setValue(row);
    m_firstRow = row;
    update();
}

void CPrintThumbStrip::ensureVisible(int index)
{
    if (index < 0)
        return;
    const int row = index / columns();
    if (row < m_firstRow)
        setFirstRow(row);
    else if (row >= m_firstRow + kShownRows)
        setFirstRow(row - kShownRows + 1);
}

QRect CPrintThumbStrip::cellRect(int index) const
{
    const int row = index / columns() - m_firstRow;
    if (index < 0 || index >= m_desk->count() || row < 0 || row >= kShownRows)
        return QRect();
    const int column = index % columns();
    return QRect(4 + column * kPitch, 3 + row * kRowPitch, kCellWidth, kCellHeight + kCaptionHeight);
}

int CPrintThumbStrip::hitTest(const QPoint &pos) const
{
    const int first = m_firstRow * columns();
    for (int i = first; i < std::min(m_desk->count(), first + kShownRows * columns()); ++i)
        if (cellRect(i).contains(pos))
            return i;
    return -1;
}

void CPrintThumbStrip::syncBar()
{
    m_bar->setRange(0, std::max(0, rows() - kShownRows));
    if (m_firstRow > m_bar->maximum())
        setFirstRow(m_bar->maximum());
}

void CPrintThumbStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(10);
    p.setFont(font);
    const QList<PrintPhotoEntry> &photos = m_desk->photos();
    const int first = m_firstRow * columns();
    for (int i = first; i < std::min(int(photos.size()), first + kShownRows * columns()); ++i) {
        const QRect cell = cellRect(i);
        const QRect pic(cell.topLeft(), cellSize());
        p.fillRect(pic, Qt::white);
        const PrintPhotoEntry &photo = photos.at(i);
        const QImage thumb = m_thumbs.value(photo.srcfile);
        if (!thumb.isNull()) {
            const int degrees = printlayout::clockwiseDegrees(photo.angle);
            const QImage turned = degrees ? thumb.transformed(QTransform().rotate(degrees)) : thumb;
            const QSize fit = Thumbnailer::fitSize(turned.size(), cellSize());
            const QRect at(pic.left() + (kCellWidth - fit.width()) / 2, pic.top() + (kCellHeight - fit.height()) / 2,
                           fit.width(), fit.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(at, turned);
        } else if (m_thumbs.contains(photo.srcfile)) {
            p.setPen(Qt::gray);
            p.drawText(pic, Qt::AlignCenter, QStringLiteral("?"));
        }
        p.setPen(i == m_desk->current() ? QPen(QColor(253, 182, 8), 3) : QPen(QColor(170, 170, 170), 1));
        p.drawRect(pic.adjusted(0, 0, -1, -1));
        p.setPen(Qt::red);
        const QRect captionRect(cell.left(), pic.bottom() + 1, kCellWidth, kCaptionHeight);
        p.drawText(captionRect, Qt::AlignCenter,
                   printlayout::caption(photo.SizeW, photo.SizeH, photo.unit, photo.number, photo.operate));
    }
}

void CPrintThumbStrip::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int hit = hitTest(e->position().toPoint());
    if (hit >= 0)
        emit photoClicked(hit);
}

void CPrintThumbStrip::wheelEvent(QWheelEvent *e)
{
    setFirstRow(m_firstRow + (e->angleDelta().y() < 0 ? 1 : -1));
}

void CPrintThumbStrip::resizeEvent(QResizeEvent *)
{
    m_bar->setGeometry(width() - kBarWidth, 0, kBarWidth, height());
    syncBar();
}
