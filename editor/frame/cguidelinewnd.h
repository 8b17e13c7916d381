#pragma once
// Guide lines: translucent straight lines laid over the page as a visual aid. Each is a small
// frameless window, 20 pixels thick, with a tab at each end: one tab closes the line, the rest
// of it moves the line across its own direction. CGuideLines keeps the lines the editor made.
#include <QList>
#include <QPointer>
#include <QPolygon>
#include <QRect>
#include <QWidget>

class CGuideLineWnd : public QWidget
{
    Q_OBJECT
public:
    enum Kind { Vertical, Horizontal };
    static constexpr int kThickness = 20;
    static constexpr int kTab = 36;  // length of each end tab
    static constexpr int kSlant = 5; // length of the slanted join between tab and line
    static constexpr qreal kOpacity = 160.0 / 255.0;

    // A line of a kind over a rectangle in screen coordinates; shown by the caller.
    CGuideLineWnd(Kind kind, const QRect &screenRect, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The window shape: the two end tabs joined by a 2-pixel line (12 corners).
    static QPolygon shape(Kind kind, const QSize &size);
    // The tab that closes the line (left of a horizontal line, bottom of a vertical one), in
    // window coordinates.
    QRect closeArea() const;
    bool isMoving() const { return m_moving; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Kind m_kind;
    bool m_closing = false;
    bool m_moving = false;
    QPoint m_grab; // pointer position (global) minus window position at the press
};

class CGuideLines
{
public:
    CGuideLines() = default;
    CGuideLines(const CGuideLines &) = delete;
    CGuideLines &operator=(const CGuideLines &) = delete;
    ~CGuideLines();

    // Makes and shows a line over the frame whose display is `frameDisplaySize` and whose top
    // left corner is at `frameOrigin` on the screen: a vertical line down the middle from 40
    // pixels below the top to 180 above the bottom, or a horizontal line across the middle from
    // x 65 to the right edge.
    CGuideLineWnd *add(bool vertical, const QSize &frameDisplaySize, const QPoint &frameOrigin);
    // Closes every line still open and lets each window go once the event loop runs again.
    void closeAll();
    int count() const { return int(m_lines.size()); }
    QList<CGuideLineWnd *> windows() const;

    static QRect lineRect(bool vertical, const QSize &frameDisplaySize, const QPoint &frameOrigin);

private:
    QList<QPointer<CGuideLineWnd>> m_lines;
};
