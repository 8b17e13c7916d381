#pragma once
// The thumbnail list of the photo panel and of every resource library: two rows of 60 x 60
// cells, thumbnails made in the background, and an item dragged out of the list by a
// translucent copy of its thumbnail. Released outside the list, the item is handed on with the
// thumbnail's top-left corner, the release point and the list's drop type, for the page to
// place it.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class CSlimScrollBar;
class ThumbLoader;

// The floating, translucent copy of a dragged thumbnail: always on top, white under the picture.
class CThumbDragWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAlpha = 138; // of 255

    explicit CThumbDragWnd(QWidget *parent = nullptr);
    // The picture shown (an empty cell shows a name instead).
    void setPicture(const QImage &picture, const QString &name);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_picture;
    QString m_name;
};

class CThumbList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCellWidth = 60, kCellHeight = 60;
    static constexpr int kPitch = 64;     // cell plus the gap between cells
    static constexpr int kLeft = 8;       // margin left of the first column
    static constexpr int kShownRows = 2;  // rows drawn at once
    static constexpr int kLineInset = 20; // the left line leaves this much at the top and bottom
    static QColor lineColor() { return QColor(170, 179, 179); }
    static QSize cellSize() { return QSize(kCellWidth, kCellHeight); }

    // `workers`: threads of the shared thumbnail pool this list decodes on at a time (0: all).
    explicit CThumbList(QWidget *parent = nullptr, int dropType = 1, int workers = 0);
    ~CThumbList() override;

    // The drop type handed on with a dragged item (1 photo, 2 frame, 3 mask, 4 stamp, 12, 13,
    // 15, 16 the background lists).
    void setDropType(int type) { m_dropType = type; }
    int dropType() const { return m_dropType; }

    // Adding: paths added after beginAdding() are compared with those listed before it.
    void beginAdding();
    // False when a path equal to it, without regard to case, was listed before this adding.
    bool addPath(const QString &path);
    // Starts making the thumbnails still missing (a running load is stopped first).
    void startLoading();
    void stopLoading();
    bool isLoading() const;
    // All paths and thumbnails go, the first row is 0.
    void clear();

    int count() const { return int(m_items.size()); }
    QString pathOf(int index) const;
    QStringList paths() const;
    // The item's thumbnail, null until it is made or when its file gives none; made at the device
    // pixels of the list's screen (its devicePixelRatio set), of thumbnailSize() in pixels.
    QImage thumbnail(int index) const;
    // The thumbnail's size in the cell: 60 x 60 until it is made or when there is none.
    QSize thumbnailSize(int index) const;
    bool isLoaded(int index) const;

    int columns() const { return m_columns; }
    // Rows of all items (the last one may be partly filled).
    int rows() const;
    int firstRow() const { return m_firstRow; }
    void setFirstRow(int row);
    // The item under a point of the list, -1 for none (margins, gaps past the last column, below
    // the two shown rows).
    int hitTest(const QPoint &pos) const;
    // The cell of an item while it is shown, in list coordinates; null otherwise.
    QRect cellRect(int index) const;
    // Where the item's thumbnail is drawn (centred in its cell); null when not shown.
    QRect thumbnailRect(int index) const;

    // The bar that scrolls this list: page 2, range rows - 2, its position the first row.
    void setScrollBar(CSlimScrollBar *bar);
    CSlimScrollBar *scrollBar() const { return m_bar; }

    int pressedItem() const { return m_pressed; }
    bool isDragging() const { return m_dragging; }
    CThumbDragWnd *dragWindow() const { return m_dragWnd; }

signals:
    // An item released outside the list: the dragged thumbnail's top-left corner and the release
    // point on the screen, the list's drop type and the item's file.
    void dropRequested(const QPoint &cornerGlobal, const QPoint &releaseGlobal, int dropType, const QString &path);
    // A thumbnail arrived (or its file gave none).
    void thumbnailReady(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Item
    {
        QString path;
        QImage thumb;
        enum State { Waiting, Loaded, Failed } state = Waiting;
    };
    void onThumbReady(int loadIndex, const QImage &image);
    void syncBar();
    void endDrag();

    QList<Item> m_items;
    QList<int> m_loading;  // item of each path of the running load
    qreal m_loadRatio = 1; // device pixels per pixel the running load decodes at
    ThumbLoader *m_loader;
    CThumbDragWnd *m_dragWnd;
    CSlimScrollBar *m_bar = nullptr;
    int m_dropType;
    int m_columns = 1;
    int m_firstRow = 0;
    int m_loadStart = 0; // items before this one were listed before the current adding
    int m_pressed = -1;
    bool m_dragging = false;
    QPoint m_grabOffset; // pointer position in the drag window at the press
};
