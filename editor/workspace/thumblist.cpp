#include "thumblist.h"

#include "photocache.h"
#include "slimscrollbar.h"
#include "thumbnailer.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

QFont nameFont()
{
    QFont f;
    f.setPixelSize(10);
    return f;
}

// An item without picture: a thin frame and the file's name, so the customer sees which file
// it is while it loads or when it cannot be shown.
void drawEmptyCell(QPainter &p, const QRect &cell, const QString &path)
{
    p.setPen(CThumbList::lineColor());
    // A one-pixel pen draws the right and bottom edges just past the rectangle, so it is shrunk by
    // one to stay inside the cell.
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    p.setFont(nameFont());
    p.setPen(QColor(110, 110, 110));
    const QRect text = cell.adjusted(3, 3, -3, -3);
    const QString name = QFileInfo(path).fileName();
    // The name may wrap over about three lines, so it is elided to three times the text width: a
    // 60 pixel cell leaves 54, giving 162. Eliding in the middle keeps the start of the name and
    // its extension.
    p.drawText(text, Qt::AlignCenter | Qt::TextWrapAnywhere,
               p.fontMetrics().elidedText(name, Qt::ElideMiddle, text.width() * 3));
}

} // namespace

CThumbDragWnd::CThumbDragWnd(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("thumbDragWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window lies under the pointer during the whole drag, so it must let mouse events
    // through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowOpacity(kAlpha / 255.0);
}

void CThumbDragWnd::setPicture(const QImage &picture, const QString &name)
{
    m_picture = picture;
    m_name = name;
    update();
}

void CThumbDragWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_picture.isNull()) {
        drawEmptyCell(p, rect(), m_name);
        return;
    }
    const QSize s = m_picture.deviceIndependentSize().toSize();
    p.drawImage((width() - s.width()) / 2, (height() - s.height()) / 2, m_picture);
}

// The loader and the drag window are children of the list and go with it. The drag window is still
// a top-level window, so it is placed in screen coordinates.
CThumbList::CThumbList(QWidget *parent, int dropType, int workers)
    : QWidget(parent), m_loader(new ThumbLoader(this, workers)), m_dragWnd(new CThumbDragWnd(this)),
      m_dropType(dropType)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    connect(m_loader, &ThumbLoader::thumbReady, this, &CThumbList::onThumbReady);
}

CThumbList::~CThumbList()
{
    // The loader itself is deleted later, by the base class, when m_items and m_loading are
    // already gone; it has to be stopped while they still exist.
    m_loader->stop();
}

void CThumbList::beginAdding()
{
    m_loadStart = count();
}

bool CThumbList::addPath(const QString &path)
{
    // Only items before m_loadStart are compared, so a path given twice within one adding is
    // listed twice. With m_loadStart at 0, as after clear(), nothing is refused.
    for (int i = 0; i < m_loadStart; ++i)
        if (m_items[i].path.compare(path, Qt::CaseInsensitive) == 0)
            return false;
    m_items.append({path, QImage(), Item::Waiting});
    update();
    return true;
}

void CThumbList::startLoading()
{
    // The paths of a load stay as they are while it runs: the loader has its own copy, and an
    // owner adds or clears only between stop and start (clear() stops it itself).
    m_loader->stop();
    m_loading.clear();
    QStringList files;
    for (int i = 0; i < count(); ++i)
        if (m_items[i].state == Item::Waiting) {
            m_loading.append(i);
            files.append(m_items[i].path);
        }
    // On a dense screen the thumbnails are decoded at its device pixels.
    m_loadRatio = std::max(devicePixelRatioF(), qreal(1));
    const QSize cell = cellSize();
    m_loader->start(
        files, m_loadRatio > 1 ? QSize(qRound(cell.width() * m_loadRatio), qRound(cell.height() * m_loadRatio)) : cell);
    syncBar();
}

void CThumbList::stopLoading()
{
    m_loader->stop();
    // With the map empty, a result that still arrives fails the range check in onThumbReady() and
    // is dropped.
    m_loading.clear();
}

bool CThumbList::isLoading() const
{
    return m_loader->isRunning();
}

void CThumbList::clear()
{
    stopLoading();
    endDrag();
    m_items.clear();
    m_loadStart = 0;
    m_firstRow = 0;
    m_pressed = -1;
    if (m_bar) {
        m_bar->setRange(0);
        m_bar->setPosition(0);
    }
    update();
}

QString CThumbList::pathOf(int index) const
{
    return index >= 0 && index < count() ? m_items[index].path : QString();
}

QStringList CThumbList::paths() const
{
    QStringList out;
    for (const Item &item : m_items)
        out.append(item.path);
    return out;
}

QImage CThumbList::thumbnail(int index) const
{
    return index >= 0 && index < count() ? m_items[index].thumb : QImage();
}

QSize CThumbList::thumbnailSize(int index) const
{
    const QImage t = thumbnail(index);
    return t.isNull() ? cellSize() : t.deviceIndependentSize().toSize();
}

bool CThumbList::isLoaded(int index) const
{
    // A failed item counts as loaded too: the question is whether its result has come, not whether
    // there is a picture.
    return index >= 0 && index < count() && m_items[index].state != Item::Waiting;
}

int CThumbList::rows() const
{
    // Rounds up so that a partly filled row counts: 9 items in 4 columns give (9 + 3) / 4 = 3
    // rows.
    return (count() + m_columns - 1) / m_columns;
}

void CThumbList::setFirstRow(int row)
{
    // The row is taken as given, without a range check, and the bar is not moved; callers pass a
    // row that is already in range.
    m_firstRow = row;
    update();
}

int CThumbList::hitTest(const QPoint &pos) const
{
    const int x = pos.x(), y = pos.y();
    if (x < kLeft || x >= m_columns * kPitch || y < 0 || y >= kShownRows * kCellHeight + kLeft)
        return -1;
    // Each cell owns the gap to its right and below it. With 4 columns and first row 1, the point
    // (80, 70) gives row 1 + 70 / 64 = 2 and column 72 / 64 = 1, so item 9.
    const int item = (m_firstRow + y / kPitch) * m_columns + (x - kLeft) / kPitch;
    return item < count() ? item : -1;
}

QRect CThumbList::cellRect(int index) const
{
    if (index < 0 || index >= count())
        return QRect();
    const int row = index / m_columns - m_firstRow;
    if (row < 0 || row >= kShownRows)
        return QRect();
    // The inverse of hitTest(): with 4 columns and first row 1, item 9 is in shown row 1, column
    // 1, so its cell starts at (72, 64).
    return QRect(kLeft + index % m_columns * kPitch, row * kPitch, kCellWidth, kCellHeight);
}

QRect CThumbList::thumbnailRect(int index) const
{
    const QRect cell = cellRect(index);
    if (cell.isNull())
        return cell;
    const QSize s = thumbnailSize(index);
    return QRect(cell.x() + (kCellWidth - s.width()) / 2, cell.y() + (kCellHeight - s.height()) / 2, s.width(),
                 s.height());
}

void CThumbList::setScrollBar(CSlimScrollBar *bar)
{
    // Drops both connections made below, so the former bar can neither scroll this list nor reset
    // m_bar when it is destroyed.
    if (m_bar)
        disconnect(m_bar, nullptr, this, nullptr);
    m_bar = bar;
    if (!m_bar)
        return;
    m_bar->setPage(kShownRows);
    connect(m_bar, &CSlimScrollBar::scrolled, this, [this] { setFirstRow(m_bar->position()); });
    // The bar is not owned here and may go first; the pointer must not outlive it.
    connect(m_bar, &QObject::destroyed, this, [this] { m_bar = nullptr; });
    syncBar();
}

void CThumbList::syncBar()
{
    if (!m_bar)
        return;
    m_bar->setRange(rows() - kShownRows);
    // The bar leads: if its position differs from the first row once the range is set, the list
    // follows it.
    if (m_bar->position() != m_firstRow)
        setFirstRow(m_bar->position());
}

void CThumbList::onThumbReady(int loadIndex, const QImage &image)
{
    if (loadIndex < 0 || loadIndex >= m_loading.size())
        return;
    const int index = m_loading[loadIndex];
    if (index >= count())
        return;
    Item &item = m_items[index];
    item.thumb = image;
    if (m_loadRatio > 1 && !image.isNull()) {
        // The thumbnail keeps the size in pixels it has on any screen: the photo's own shape
        // fitted into the cell, drawn with `m_loadRatio` device pixels to a pixel.
        QSize own = PhotoCache::imageSize(item.path);
        if (!own.isValid())
            own = image.size();
        const QSize shown = Thumbnailer::fitSize(own, cellSize());
        const QSize device(qRound(shown.width() * m_loadRatio), qRound(shown.height() * m_loadRatio));
        if (image.size() != device)
            item.thumb = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        item.thumb.setDevicePixelRatio(m_loadRatio);
    }
    item.state = image.isNull() ? Item::Failed : Item::Loaded;
    const QRect cell = cellRect(index);
    if (!cell.isNull())
        update(cell);
    emit thumbnailReady(index);
}

void CThumbList::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setPen(lineColor());
    p.drawLine(0, kLineInset, 0, height() - kLineInset);
    p.drawLine(width() - 1, 0, width() - 1, height());

    const int first = m_firstRow * m_columns;
    // The last row may be partly filled: 9 items, 4 columns and first row 1 draw items 4 to 8.
    const int last = std::min(count(), (m_firstRow + kShownRows) * m_columns) - 1;
    for (int i = std::max(0, first); i <= last; ++i) {
        const QRect cell = cellRect(i);
        // The cell is widened by two pixels because the frame of the pressed item lies outside it;
        // without this a repaint could miss the frame.
        if (!event->rect().intersects(cell.adjusted(-2, -2, 2, 2)))
            continue;
        const Item &item = m_items[i];
        if (item.thumb.isNull())
            drawEmptyCell(p, cell, item.path);
        else
            p.drawImage(thumbnailRect(i).topLeft(), item.thumb);
        if (i == m_pressed) {
            p.setPen(QColor(51, 153, 255));
            p.drawRect(cell.adjusted(-2, -2, 1, 1));
        }
    }
}

void CThumbList::resizeEvent(QResizeEvent *)
{
    // At least one column, since rows(), hitTest() and cellRect() depend on it and two of them
    // divide by it.
    m_columns = std::max(1, width() / kPitch);
    syncBar();
}

void CThumbList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int item = hitTest(event->position().toPoint());
    if (item < 0)
        return;
    const int before = m_pressed;
    m_pressed = item;
    // Repaints the former and the new pressed cell, frames included, so that only one frame
    // remains.
    update(cellRect(before).adjusted(-2, -2, 2, 2));
    update(cellRect(item).adjusted(-2, -2, 2, 2));

    // The copy lies exactly over the thumbnail and keeps the offset at which it was grabbed.
    const QRect thumb = thumbnailRect(item);
    const QPoint corner = mapToGlobal(thumb.topLeft());
    m_dragWnd->setPicture(m_items[item].thumb, m_items[item].path);
    m_dragWnd->setGeometry(QRect(corner, thumb.size()));
    m_grabOffset = event->globalPosition().toPoint() - corner;
    m_dragging = true;
    m_dragWnd->show();
}

void CThumbList::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragWnd->move(event->globalPosition().toPoint() - m_grabOffset);
}

void CThumbList::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    const QPoint release = event->globalPosition().toPoint();
    m_dragWnd->move(release - m_grabOffset);
    // The corner is read and the drag window hidden before the signal goes out, so receivers run
    // with the drag already over. m_pressed stays set, which keeps the item framed and its path
    // available below.
    const QPoint corner = m_dragWnd->geometry().topLeft();
    endDrag();
    if (rect().contains(event->position().toPoint()))
        return; // put back: nothing to hand on
    const QString path = pathOf(m_pressed);
    if (!path.isEmpty())
        emit dropRequested(corner, release, m_dropType, path);
}

void CThumbList::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120; smaller deltas give no step. Turning up is positive and lowers the
    // first row. With 5 rows the result is held between 0 and 3.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    const int row = std::clamp(m_firstRow - steps, 0, std::max(0, rows() - kShownRows));
    if (m_bar)
        m_bar->setPosition(row);
    // Set here as well, so the wheel also works without a bar.
    setFirstRow(row);
    event->accept();
}

void CThumbList::hideEvent(QHideEvent *)
{
    // Hiding the list cancels a drag without a drop: a later release finds m_dragging false.
    endDrag();
}

void CThumbList::endDrag()
{
    m_dragging = false;
    m_dragWnd->hide();
}
