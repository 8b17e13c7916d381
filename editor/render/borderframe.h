#pragma once
// The border frame of a framed photo layer: tiles from the frame library, scaled to the screen,
// tiled along the edges and put into the corners.
#include <QImage>
#include <QSize>
#include <QString>

class BorderFrame
{
public:
    // purlpathname + purlid + "/", a doubled separator reduced to one.
    static QString tileFolder(const QString &purlpathname, const QString &purlid);

    // Loads the five tiles; missing ones stay empty. Returns true when the colour edge tile exists.
    bool load(const QString &purlpathname, const QString &purlid, double scaleX, double scaleY);
    // Same with images at hand (tests, copies). Order: "_1.jpg", "_2.jpg", "_1.bmp", "_2.bmp", "_3.bmp".
    void setTiles(const QImage &corner, const QImage &edge, const QImage &outlineCorner, const QImage &outlineEdge,
                  const QImage &innerCorner, double scaleX, double scaleY);
    void clear();

    bool hasEdge() const { return !m_edge.isNull(); }
    // Frame thickness t (x) and t' (y): the edge tile's width scaled by x and by y.
    int thicknessX() const { return m_tx; }
    int thicknessY() const { return m_ty; }

    // W x H colour frame: white, edge tiles along the four edges, corner tiles by the corner rule.
    QImage frameImage(const QSize &size) const;
    // W x H outline of the outer shape: white, "_2.bmp" edges, "_1.bmp" corners (plain white without tiles).
    QImage outlineImage(const QSize &size) const;
    // W x H ring mask: white, the inner rectangle black, the optional "_3.bmp" inner corners.
    QImage ringMask(const QSize &size) const;

    // Tiles `tile` (scaled size `scaled` = ew x eh) down the left edge, then turned 90 degrees
    // clockwise along the top, the right and the bottom edge. A zero scaled length tiles nothing.
    static void tileEdges(QImage &target, const QImage &tile, const QSize &scaled);
    // Corner rule: the tile at (0, 0), then turned clockwise at (W - cw, 0), (W - cw, H - ch - 2) and
    // (0, H - ch - 2), every draw of size cw x (ch + 2).
    static void drawCorners(QImage &target, const QImage &tile, const QSize &scaled);
    // Inner corners of the ring mask at the four corners, turned clockwise before each of the last three.
    static void drawInnerCorners(QImage &target, const QImage &tile, const QSize &scaled);

private:
    static QSize scaledSize(const QImage &img, double sx, double sy);
    QImage m_corner, m_edge, m_outlineCorner, m_outlineEdge, m_innerCorner;
    QSize m_cornerSize, m_edgeSize, m_outlineCornerSize, m_outlineEdgeSize, m_innerCornerSize;
    int m_tx = 0, m_ty = 0;
};
