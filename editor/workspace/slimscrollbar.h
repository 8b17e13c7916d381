#pragma once
// The editor's slim vertical scroll bar: an up and a down area of 20 pixels with black
// triangles, and a thumb in the track between them. The arrows step by 1 and repeat while held,
// a click in the track moves by a page, and the thumb can be dragged. Every change made by the
// user is announced with scrolled(); the owner reads position().
#include <QTimer>
#include <QWidget>

class CSlimScrollBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kArrow = 20;    // height of the up and the down area
    static constexpr int kMinThumb = 10; // shortest thumb
    static constexpr int kFirstRepeatMs = 500;
    static constexpr int kRepeatMs = 100;

    explicit CSlimScrollBar(QWidget *parent = nullptr, int firstRepeatMs = kFirstRepeatMs, int repeatMs = kRepeatMs);

    // The highest position (negative counts as 0); a position beyond it is moved to it.
    void setRange(int range);
    int range() const { return m_range; }
    // Positions moved by a click in the track.
    void setPage(int page);
    int page() const { return m_page; }
    void setPosition(int position);
    int position() const { return m_position; }

    bool isDragging() const { return m_dragging; }
    // The thumb as drawn now.
    QRect thumbRect() const;

signals:
    void scrolled();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int trackLength() const;
    int thumbLength() const;
    int thumbTopFor(int position) const;
    void step();
    void moveTo(int position);

    int m_range = 0;
    int m_page = 1;
    int m_position = 0;
    int m_stepBy = 0; // -1 or +1 while an arrow is held
    bool m_dragging = false;
    int m_dragTop = 0;    // thumb top while dragging
    int m_grabOffset = 0; // pointer distance from the thumb top at the press
    int m_firstRepeatMs;
    int m_repeatMs;
    QTimer m_timer;
};
