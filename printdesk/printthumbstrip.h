#pragma once
// The thumbnail strip of the photo-print window: one cell of 120 x 100 with a 27-pixel caption
// row per print photo, as many per row as fit in steps of 124 pixels, two rows shown, scrolled by
// whole rows with a 20-pixel bar at the right. Thumbnails are made on the program's shared
// thumbnail loader (upright by their Exif orientation) and shown turned as their photo is; they
// are kept by file, so a copied photo shows its thumbnail at once and a deleted one loses none of
// the others. A click on a cell makes that photo current.
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QWidget>

class PrintPhotoDesk;
class QScrollBar;
class ThumbLoader;

class CPrintThumbStrip : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool allLoaded READ allLoaded) // for the tests of windows that hold the strip
public:
    static constexpr int kCellWidth = 120, kCellHeight = 100, kCaptionHeight = 27;
    static constexpr int kPitch = 124;    // across
    static constexpr int kRowPitch = 130; // down: cell, caption and a gap
    static constexpr int kShownRows = 2;
    static constexpr int kBarWidth = 20;
    static QSize cellSize() { return QSize(kCellWidth, kCellHeight); }

    // `workers`: threads of the shared thumbnail pool used at a time (0: all).
    CPrintThumbStrip(PrintPhotoDesk *desk, QWidget *parent = nullptr, int workers = 0);
    ~CPrintThumbStrip() override;

    // The photos of the desk changed: the strip follows, and starts making the thumbnails of
    // files it has none of.
    void refresh();
    bool isLoading() const;
    // Every listed file has its thumbnail made (or known to give none).
    bool allLoaded() const;
    QImage thumbnailOf(const QString &path) const { return m_thumbs.value(path); }

    int columns() const;
    int rows() const;
    int firstRow() const { return m_firstRow; }
    void setFirstRow(int row);
    void ensureVisible(int index);
    // The cell of photo i while it is shown, else null.
    QRect cellRect(int index) const;
    int hitTest(const QPoint &pos) const;
    QScrollBar *scrollBar() const { return m_bar; }

signals:
    void photoClicked(int index);
    // The thumbnails of the last start have all arrived.
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void syncBar();

    PrintPhotoDesk *m_desk;
    ThumbLoader *m_loader;
    QScrollBar *m_bar;
    QHash<QString, QImage> m_thumbs; // by file; a null image: the file gives none
    QSet<QString> m_loading;
    QStringList m_loadPaths;
    int m_firstRow = 0;
};
