#pragma once
// The photo view of the photo-print window: the current photo in its view, white where the print
// is larger than the photo, and the crop frame as a 2-pixel line, dragged with the left button.
// A right click asks for the next photo.
#include "printlayout.h"

#include <QImage>
#include <QWidget>

class PrintPhotoDesk;

class CPrintPhotoView : public QWidget
{
    Q_OBJECT
public:
    static QColor frameColor() { return QColor(253, 182, 8); }
    static constexpr int kFrameWidth = 2;

    CPrintPhotoView(PrintPhotoDesk *desk, QWidget *parent = nullptr);

    // Shows the desk's current photo anew: decoded when its file or the view size changed,
    // turned, laid out; an empty crop frame is placed.
    void showCurrent();
    void clear();

    const printlayout::Placement &placement() const { return m_placed; }
    // The crop frame and the view in this widget's coordinates.
    QRect frameRect() const;
    QRect viewRect() const { return m_placed.view; }
    // The photo as drawn (turned, at its decoded size); null when there is none or it is unreadable.
    const QImage &picture() const { return m_turned; }
    bool isDragging() const { return m_dragging; }

signals:
    void nextRequested();
    void frameMoved();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    PrintPhotoDesk *m_desk;
    QString m_path;     // file of m_decoded
    QSize m_decodedFor; // the size it was decoded for
    QImage m_decoded;   // upright as its Exif orientation says, not yet turned
    QSize m_sourceSize; // the photo's own size, upright
    int m_angle = -1;   // turn of m_turned
    QImage m_turned;
    printlayout::Placement m_placed;
    bool m_shown = false;
    bool m_dragging = false;
    QPoint m_last;
};
