/*
 * Paints the colour frame, the outline and the ring mask of a framed layer from a handful of small
 * tiles on white images. The tiles must be set first, by loading or directly; that step also fixes
 * their scaled sizes and the frame thickness, which the const image methods then only read. One
 * edge tile and one corner tile serve all four sides by clockwise quarter turns. Edges are painted
 * before corners, so the corners cover the places where the edges meet.
 */
#include "borderframe.h"

#include "blend.h"
#include "photocache.h"
#include "renderlimits.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

// Backslashes are turned first, so that a mixed pair such as "\/" is also seen as doubled. The
// loop is needed because one pass only shortens a longer run: "////" becomes "//" and then "/".
QString BorderFrame::tileFolder(const QString &purlpathname, const QString &purlid)
{
    QString folder = purlpathname + purlid + QLatin1Char('/');
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    return folder;
}

QSize BorderFrame::scaledSize(const QImage &img, double sx, double sy)
{
    // The invalid size (-1 x -1) is what makes the drawing functions skip a missing tile.
    if (img.isNull())
        return QSize();
    const double limit = renderlimits::kMaxCoordinate;
    return QSize(int(renderlimits::clampFinite(img.width() * sx + 0.5, limit)),
                 int(renderlimits::clampFinite(img.height() * sy + 0.5, limit)));
}

bool BorderFrame::load(const QString &purlpathname, const QString &purlid, double scaleX, double scaleY)
{
    // Clearing comes before the check of the id, so a failed load does not leave the tiles of the
    // previous frame behind.
    clear();
    if (purlid.isEmpty())
        return false;
    // The id names both the folder and the files: "frames/" with id "7" leads to
    // "frames/7/7_1.jpg".
    const QString base = tileFolder(purlpathname, purlid) + purlid;
    setTiles(PhotoCache::loadPicture(base + QStringLiteral("_1.jpg")),
             PhotoCache::loadPicture(base + QStringLiteral("_2.jpg")),
             PhotoCache::loadPicture(base + QStringLiteral("_1.bmp")),
             PhotoCache::loadPicture(base + QStringLiteral("_2.bmp")),
             PhotoCache::loadPicture(base + QStringLiteral("_3.bmp")), scaleX, scaleY);
    return hasEdge();
}

void BorderFrame::setTiles(const QImage &corner, const QImage &edge, const QImage &outlineCorner,
                           const QImage &outlineEdge, const QImage &innerCorner, double scaleX, double scaleY)
{
    // a tile whose scaled copy would be larger than a screen image is left out, as a missing one
    // (the corner rule draws it two rows higher)
    auto usable = [](const QImage &tile, double sx, double sy) {
        const QSize s = scaledSize(tile, sx, sy);
        return renderlimits::imageSizeAllowed(QSize(std::max(s.width(), 1), std::max(s.height(), 1) + 2)) ? tile
                                                                                                          : QImage();
    };
    m_corner = usable(corner, scaleX, scaleY);
    m_edge = usable(edge, scaleX, scaleY);
    m_outlineCorner = usable(outlineCorner, scaleX, scaleY);
    m_outlineEdge = usable(outlineEdge, scaleX, scaleY);
    m_innerCorner = usable(innerCorner, scaleX, scaleY);
    // Sizes are taken from the filtered members, so a tile that was left out gets an invalid size
    // and is skipped like a missing one.
    m_cornerSize = scaledSize(m_corner, scaleX, scaleY);
    m_edgeSize = scaledSize(m_edge, scaleX, scaleY);
    m_outlineCornerSize = scaledSize(m_outlineCorner, scaleX, scaleY);
    m_outlineEdgeSize = scaledSize(m_outlineEdge, scaleX, scaleY);
    m_innerCornerSize = scaledSize(m_innerCorner, scaleX, scaleY);
    // Without an edge tile the thickness has to be 0, as the invalid size would give -1.
    m_tx = m_edge.isNull() ? 0 : m_edgeSize.width();
    // The tile's width is used here too, because a quarter turn makes it the vertical measure. A
    // tile 20 wide with scales 0.5 and 0.8 gives a thickness of 10 in x and 16 in y.
    m_ty = m_edge.isNull()
               ? 0
               : int(renderlimits::clampFinite(m_edge.width() * scaleY + 0.5, renderlimits::kMaxCoordinate));
}

void BorderFrame::clear()
{
    *this = BorderFrame();
}

static QImage turned(const QImage &img, int quarterTurns)
{
    if (quarterTurns % 4 == 0)
        return img;
    return img.transformed(QTransform().rotate(90.0 * quarterTurns));
}

void BorderFrame::tileEdges(QImage &target, const QImage &tile, const QSize &scaled)
{
    const int ew = scaled.width(), eh = scaled.height();
    if (tile.isNull() || ew <= 0 || eh <= 0 || target.isNull())
        return;
    const int W = target.width(), H = target.height();
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // pre-scaled copies so every tile is a plain blit
    const QImage left = tile.scaled(ew, eh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // An odd number of quarter turns swaps the tile's sides, so top and bottom are scaled to eh x
    // ew.
    const QImage top = turned(tile, 1).scaled(eh, ew, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage right = turned(tile, 2).scaled(ew, eh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage bottom = turned(tile, 3).scaled(eh, ew, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The extra tile covers the remainder: a height of 100 with eh = 30 takes 4 tiles, at 0, 30,
    // 60 and 90, and the image border cuts the last one.
    const int down = H / eh + 1, across = W / eh + 1;
    for (int i = 0; i < down; ++i)
        p.drawImage(0, i * eh, left);
    for (int i = 0; i < across; ++i)
        p.drawImage(i * eh, 0, top);
    for (int i = 0; i < down; ++i)
        p.drawImage(W - ew, i * eh, right);
    for (int i = 0; i < across; ++i)
        p.drawImage(i * eh, H - ew, bottom);
}

void BorderFrame::drawCorners(QImage &target, const QImage &tile, const QSize &scaled)
{
    const int cw = scaled.width(), ch = scaled.height();
    if (tile.isNull() || cw <= 0 || ch + 2 <= 0 || target.isNull())
        return;
    const int W = target.width(), H = target.height();
    // The lower corners start two rows higher because each tile is drawn ch + 2 high, so they end
    // exactly at the bottom border.
    const QPoint at[4] = {{0, 0}, {W - cw, 0}, {W - cw, H - ch - 2}, {0, H - ch - 2}};
    QPainter p(&target);
    for (int i = 0; i < 4; ++i)
        p.drawImage(at[i], turned(tile, i).scaled(cw, ch + 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void BorderFrame::drawInnerCorners(QImage &target, const QImage &tile, const QSize &scaled)
{
    const int cw = scaled.width(), ch = scaled.height();
    if (tile.isNull() || cw <= 0 || ch <= 0 || target.isNull())
        return;
    const int W = target.width(), H = target.height();
    const QPoint at[4] = {{0, 0}, {W - cw, 0}, {W - cw, H - ch}, {0, H - ch}};
    QPainter p(&target);
    for (int i = 0; i < 4; ++i)
        p.drawImage(at[i], turned(tile, i).scaled(cw, ch, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage BorderFrame::frameImage(const QSize &size) const
{
    QImage img = blend::filled(size.width(), size.height(), 0xffffffff);
    tileEdges(img, m_edge, m_edgeSize);
    drawCorners(img, m_corner, m_cornerSize);
    return img;
}

QImage BorderFrame::outlineImage(const QSize &size) const
{
    QImage img = blend::filled(size.width(), size.height(), 0xffffffff);
    tileEdges(img, m_outlineEdge, m_outlineEdgeSize);
    drawCorners(img, m_outlineCorner, m_outlineCornerSize);
    return img;
}

// White marks the frame and black the photo, matching ringMix, where 0 takes the photo. With a
// width of 100 and a thickness of 10 the black part is 80 wide; with thickness 0 it fills the
// whole image.
QImage BorderFrame::ringMask(const QSize &size) const
{
    QImage img = blend::filled(size.width(), size.height(), 0xffffffff);
    const int W = size.width(), H = size.height();
    // a frame thicker than half the layer leaves no interior (QPainter would fill the
    // negative-sized rectangle normalised)
    if (W - 2 * m_tx > 0 && H - 2 * m_ty > 0) {
        QPainter p(&img);
        p.fillRect(QRect(m_tx, m_ty, W - 2 * m_tx, H - 2 * m_ty), Qt::black);
    }
    // Painted after the black interior, so that corner tiles reaching into it stay visible.
    drawInnerCorners(img, m_innerCorner, m_innerCornerSize);
    return img;
}
