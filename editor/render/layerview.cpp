#include "layerview.h"

#include "blend.h"
#include "layerrules.h"
#include "renderlimits.h"
#include "textlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

using namespace layerrules;

namespace {
constexpr QRgb kBlack = 0xff000000u;
constexpr QRgb kWhite = 0xffffffffu;

// A rectangle from a record or a window, with every coordinate within the range that
// arithmetic on it survives.
QRect saneRect(qint64 left, qint64 top, qint64 right, qint64 bottom)
{
    using renderlimits::clampCoordinate;
    // The edges are clamped before the size is taken, so the subtraction works on limited numbers.
    // Reversed edges give a negative size, which drawable() later refuses.
    const int l = clampCoordinate(left), t = clampCoordinate(top);
    return QRect(l, t, clampCoordinate(right) - l, clampCoordinate(bottom) - t);
}

// Draws `src` (already at `size`, or scaled by the painter) with the centred-rotation convention.
void drawCentred(QImage &target, const QImage &src, const QSize &size, int angle, const QPoint &shift = QPoint())
{
    if (src.isNull() || size.isEmpty() || target.isNull())
        return;
    QPainter p(&target);
    if (angle % 360 == 0 && src.size() == size) {
        // an exact blit: same pixels as the transformed draw, without resampling
        const QRect r = sourceRect(size);
        // The target's middle plus the source's offset from it: a 140 wide source on a 100 wide
        // target starts at 50 - 70 = -20, so 20 pixels are cut off on either side.
        p.drawImage(QPoint(target.width() / 2 + shift.x() + r.left(), target.height() / 2 + shift.y() + r.top()), src);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(centredTransform(target.size(), angle, shift));
    p.drawImage(sourceRect(size), src);
}
} // namespace

CLayerView::CLayerView(CLayerRecord *record, const DisplayScale &scale, const QPoint &origin)
    : m_record(record), m_scale(scale), m_origin(origin)
{
    if (!record)
        return;
    m_kind = record->layerclass;
    m_maskfile = record->maskfile;
    m_purlid = record->purlid;
    m_purlpathname = record->purlpathname;
    m_bkfile = record->bkfile;
    m_zoom = (std::isfinite(record->zoomrate) && record->zoomrate > 0.0f)
                 ? std::clamp(record->zoomrate, renderlimits::kMinZoom, renderlimits::kMaxZoom)
                 : 1.0f;
    m_state = stateFromAngle(record->photoangle);
    m_photoAngle = stateAngle(m_state);
    setShift(QPoint(coords::toView(record->offsetx, scale.x), coords::toView(record->offsety, scale.y)));
    const PixRect r = coords::toView(record->oposrect, scale);
    setGeometry(saneRect(qint64(r.left) - origin.x(), qint64(r.top) - origin.y(), qint64(r.right) - origin.x(),
                         qint64(r.bottom) - origin.y()),
                record->anglenum);
    m_builtBox = m_box;
    m_builtShift = m_shift;
}

void CLayerView::setGeometry(const QRect &box, int angle)
{
    // QRect::right() is one less than left + width, so the outer edges are computed from the
    // sizes, in 64 bits because the sum may not fit an int.
    m_box = saneRect(box.left(), box.top(), qint64(box.left()) + box.width(), qint64(box.top()) + box.height());
    // the same turn modulo 360; only absurd angles are reduced, so a record's angle comes back as it was
    m_angle = (angle > 3600 || angle < -3600) ? angle % 360 : angle;
    // Derived here and nowhere else; setBox() and setAngle() both come through this method, which
    // keeps the rectangle in step with box and angle.
    m_bounding = layerrules::boundingRect(m_box, m_angle);
}

bool CLayerView::drawable() const
{
    // The limit is tested on the bounding rectangle, not the box, because the working images have
    // its size: a long thin box turned by 45 degrees needs a far larger image than its own area.
    return m_box.width() > 0 && m_box.height() > 0 && renderlimits::imageSizeAllowed(m_bounding.size());
}

void CLayerView::setShift(const QPoint &shift)
{
    m_shift = QPoint(renderlimits::clampCoordinate(shift.x()), renderlimits::clampCoordinate(shift.y()));
}

void CLayerView::pan(int dx, int dy)
{
    // Added in 64 bits, since shift plus step could overflow an int before the clamp sees it.
    m_shift = QPoint(renderlimits::clampCoordinate(qint64(m_shift.x()) + dx),
                     renderlimits::clampCoordinate(qint64(m_shift.y()) + dy));
}

bool CLayerView::dressed() const
{
    // The counterpart of isFixed(): both need reservation 1, and resmodif then decides between a
    // dressed layer and a fixed one.
    return m_record && m_record->reservation == 1 && m_record->resmodif == 1;
}

void CLayerView::loadPictures()
{
    m_picturesLoaded = true;
    m_cache = Cache();
    m_prepared = PreparedContent();
    m_picture.set(QImage());
    m_overlay.set(QImage());
    m_mask.set(QImage());
    m_frame.clear();
    if (m_kind == LAYER_PHOTO) {
        m_frame.load(m_purlpathname, m_purlid, m_scale.x, m_scale.y);
    } else {
        m_picture.load(m_maskfile);
    }
    if (m_kind == LAYER_STAMP || m_kind == LAYER_BLACKSTAMP) {
        m_overlay.set(m_picture.image()); // a stamp is its own overlay
        return;
    }
    if (!dressed())
        return;
    m_overlay.load(overlayPictureName(m_kind, m_maskfile));
    const QString maskName = maskPictureName(m_kind, m_maskfile);
    if (maskName == m_maskfile && m_kind != LAYER_PHOTO)
        m_mask.set(m_picture.image());
    else
        m_mask.load(maskName);
}

void CLayerView::setPicture(const QString &maskfile)
{
    m_maskfile = maskfile;
    loadPictures();
}

void CLayerView::setBorderFrame(const QString &purlid, const QString &purlpathname)
{
    m_purlid = purlid;
    m_purlpathname = purlpathname;
    // Before the first load the new names are enough, as loadPictures() will read them later.
    if (m_picturesLoaded)
        loadPictures();
}

void CLayerView::takePictureAspect()
{
    if (!m_picturesLoaded)
        loadPictures();
    setBox(pictureAspect(m_box, m_picture.size()));
}

void CLayerView::setPhoto(const QString &bkfile, bool asNewLayer)
{
    m_bkfile = bkfile;
    m_standIn = m_standInFromPicture = false;
    m_standInPicture = QImage();
    m_prepared = PreparedContent();
    m_shift = QPoint();
    m_zoom = 1.0f;
    m_state = 0;
    m_photoAngle = 0;
    m_photoImage = QImage();
    m_source = QSize();
    m_fit = Fit::Due;
    if (asNewLayer && m_kind == LAYER_PHOTO) {
        setBox(newPhotoLayerBox(m_box.topLeft(), m_scale.x, m_scale.y, m_photo.sourceSize(bkfile)));
        m_fit = Fit::Stretch;
    }
}

void CLayerView::clearPhoto()
{
    m_bkfile.clear();
    m_standIn = m_standInFromPicture = false;
    m_standInPicture = QImage();
    m_prepared = PreparedContent();
    m_photoImage = QImage();
    m_source = QSize();
    m_fitted = m_drawn = QSize();
    m_fit = Fit::Due;
}

void CLayerView::refit()
{
    if (!hasPhoto()) {
        m_fitted = m_drawn = QSize();
        m_source = QSize();
        return;
    }
    m_source = m_photo.sourceSize(m_bkfile);
    m_standIn = m_standInFromPicture = false;
    if (!m_source.isValid() && m_photo.status() == PhotoCache::Status::NoFile && m_record) {
        const QString standIn = standInFile(m_bkfile, m_record->uploadindex);
        if (!standIn.isEmpty()) {
            m_source = m_photo.sourceSize(standIn);
            m_standIn = m_source.isValid();
        }
        if (!m_standIn && !m_standInPicture.isNull()) {
            m_source = QSize();
            m_standIn = m_standInFromPicture = true;
        }
    }
    const int W = m_box.width(), H = m_box.height();
    if (m_kind == LAYER_PHOTO) {
        // a framed photo keeps its size once fitted (moves and resizes leave it)
        const int t = m_frame.thicknessX(), t2 = m_frame.thicknessY();
        if (m_fit == Fit::Stretch) {
            m_fitted = m_drawn = QSize(W - 2 * t + 4, H - 2 * t + 4);
        } else if (m_fit == Fit::Due) {
            m_fitted = coverFit(m_source, QSize(W - 2 * t + 4, H - 2 * t2 + 4));
            m_drawn = zoomedSize(m_fitted, m_zoom);
        }
        m_fit = Fit::Keep;
        return;
    }
    m_fitted = coverFit(m_source, QSize(W, H));
    m_drawn = zoomedSize(m_fitted, m_zoom);
}

double CLayerView::printResolution(const QSizeF &productInches, const QSize &templatePage) const
{
    // The sizes used below date from the last refit(), so the figure is meaningful once
    // preparePhoto() has decoded the photo.
    if (!hasPhoto() || m_photoImage.isNull())
        return 0.0;
    // a framed photo is not turned inside its frame
    const bool quarter = m_kind != LAYER_PHOTO && (m_photoAngle == 90 || m_photoAngle == -90);
    return layerrules::printResolution(m_source, m_drawn, m_box, m_shift, quarter, m_scale.x, m_scale.y, productInches,
                                       templatePage);
}

void CLayerView::preparePhoto()
{
    if (m_kind == LAYER_PHOTO && !m_picturesLoaded)
        loadPictures(); // the fit needs the frame thickness
    refit();
    if (!hasPhoto() || m_standInFromPicture || m_drawn.width() <= 0 || m_drawn.height() <= 0) {
        m_photoImage = QImage();
        return;
    }
    m_photoImage = m_photo.photo(m_standIn ? standInFile(m_bkfile, m_record->uploadindex) : m_bkfile, m_drawn);
}

QString CLayerView::standInFile(const QString &bkfile, int uploadIndex)
{
    if (uploadIndex < 0 || bkfile.isEmpty())
        return QString();
    const QFileInfo backup(bkfile);
    QDir folder = backup.dir();
    if (folder.dirName().compare(QLatin1String("photobk"), Qt::CaseInsensitive) != 0 || !folder.cdUp())
        return QString();
    const QString copy = folder.filePath(QStringLiteral("photo/%1.jpg").arg(uploadIndex));
    return QFileInfo(copy).isFile() ? copy : QString();
}

void CLayerView::setStandInPicture(const QImage &picture)
{
    m_standInPicture = picture;
    m_prepared = PreparedContent();
}

void CLayerView::prepare()
{
    if (!m_picturesLoaded)
        loadPictures();
    preparePhoto();
    // A page prepares its layers on several threads at once: a content that needs nothing of the
    // canvas is drawn here too, so that composing the page only blends it.
    m_prepared = PreparedContent();
    if (!contentNeedsCanvas() && drawable()) {
        PreparedContent ready = contentState();
        ready.content = buildContent(QImage());
        m_prepared = std::move(ready);
    }
}

bool CLayerView::contentNeedsCanvas() const
{
    return m_kind == LAYER_STAMP || m_kind == LAYER_BLACKSTAMP || m_kind == LAYER_ARTFRAME;
}

CLayerView::PreparedContent CLayerView::contentState() const
{
    PreparedContent s;
    s.box = m_box.size();
    s.bounding = m_bounding.size();
    s.drawn = m_drawn;
    s.angle = m_angle;
    s.photoAngle = m_photoAngle;
    s.shift = m_shift;
    s.photoKey = hasPhoto() ? m_photoImage.cacheKey() : 0;
    return s;
}

void CLayerView::zoomIn()
{
    m_zoom = layerrules::zoomIn(m_zoom);
    // The size is updated here because refit() leaves a framed photo's size alone. The decoded
    // image keeps its old resolution until the next preparePhoto().
    m_drawn = zoomedSize(m_fitted, m_zoom);
}

void CLayerView::zoomOut()
{
    m_zoom = layerrules::zoomOut(m_zoom);
    m_drawn = zoomedSize(m_fitted, m_zoom);
}

void CLayerView::turnLeft()
{
    // The state advances for all kinds; the kind decides whether its angle goes to the layer or to
    // the photo.
    m_state = layerrules::turnLeft(m_state);
    if (turnsWholeLayer(m_kind)) {
        // The angle replaces the old one instead of adding to it: a layer at 30 degrees whose new
        // state is 1 ends at -90, not at -60.
        setAngle(stateAngle(m_state));
        m_photoAngle = 0;
    } else {
        m_photoAngle = stateAngle(m_state);
    }
}

void CLayerView::turnRight()
{
    m_state = layerrules::turnRight(m_state);
    if (turnsWholeLayer(m_kind)) {
        setAngle(stateAngle(m_state));
        m_photoAngle = 0;
    } else {
        m_photoAngle = stateAngle(m_state);
    }
}

QImage CLayerView::photoImage(int angle, QRgb fill) const
{
    // The fill shows wherever the shifted or turned photo does not reach.
    QImage img = blend::filled(m_bounding.width(), m_bounding.height(), fill);
    drawCentred(img, m_photoImage, m_drawn, angle, m_shift);
    return img;
}

// Draws a picture already scaled to the box into an image of the bounding size, turned by the
// layer's angle. The corners outside the turned box keep the fill, or stay transparent; a null
// picture leaves the whole image that way.
QImage CLayerView::rotatedPicture(const QImage &picture, QRgb fill, bool opaque) const
{
    const QSize bb = m_bounding.size();
    QImage img;
    if (opaque) {
        img = blend::filled(bb.width(), bb.height(), fill);
    } else {
        img = QImage(bb, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before a partial draw.
        img.fill(Qt::transparent);
    }
    drawCentred(img, picture, m_box.size(), m_angle);
    return img;
}

void CLayerView::validateCache()
{
    if (m_cache.valid(m_box.size(), m_bounding.size(), m_angle))
        return;
    m_cache = Cache();
    m_cache.box = m_box.size();
    m_cache.bounding = m_bounding.size();
    m_cache.angle = m_angle;
    const QSize wh = m_box.size();
    // masks are kept at one byte a pixel: the blends read one value of each pixel
    switch (m_kind) {
    case LAYER_STAMP:
    case LAYER_BLACKSTAMP:
        m_cache.overlay = rotatedPicture(m_overlay.scaled(wh), 0, false);
        break;
    case LAYER_ARTFRAME:
        m_cache.overlay = rotatedPicture(m_overlay.scaled(wh), 0, false);
        m_cache.mask = blend::maskBytes(rotatedPicture(m_mask.scaled(wh), kBlack, true));
        break;
    case LAYER_PHOTO: {
        QImage frame = m_frame.frameImage(wh), ring = m_frame.ringMask(wh), outline = m_frame.outlineImage(wh);
        m_cache.frame = rotatedPicture(frame, kWhite, true);
        m_cache.ring = blend::maskBytes(rotatedPicture(ring, kWhite, true));
        m_cache.shape = blend::maskBytes(rotatedPicture(outline, kBlack, true));
        break;
    }
    default:
        m_cache.shape = blend::maskBytes(rotatedPicture(m_picture.scaled(wh), kBlack, true));
        break;
    }
    if (m_kind != LAYER_STAMP && m_kind != LAYER_BLACKSTAMP && m_kind != LAYER_ARTFRAME && dressed() &&
        !m_mask.isNull()) {
        m_cache.overlay = rotatedPicture(m_overlay.scaled(wh), kBlack, true);
        m_cache.mask = blend::maskBytes(rotatedPicture(m_mask.scaled(wh), kBlack, true));
    }
    // the pictures' copies at the box size served only to build these: a turn builds them again
    m_picture.dropScaled();
    m_overlay.dropScaled();
    m_mask.dropScaled();
}

const QImage &CLayerView::shapeMask()
{
    validateCache();
    return m_cache.shape;
}

QImage CLayerView::buildContent(const QImage &background)
{
    validateCache();
    if (m_standInFromPicture && m_kind != LAYER_STAMP && m_kind != LAYER_BLACKSTAMP) {
        // The picture already holds the layer as it was drawn (mask, frame and dressing): it takes
        // the place of the whole content, inside the layer's shape.
        const QImage picture =
            m_standInPicture.size() == m_bounding.size()
                ? m_standInPicture
                : m_standInPicture.scaled(m_bounding.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return blend::toRgb32(picture).copy();
    }
    QImage content;
    switch (m_kind) {
    case LAYER_STAMP:
    case LAYER_BLACKSTAMP: {
        content = blend::toRgb32(background).copy();
        QPainter p(&content);
        p.drawImage(0, 0, m_cache.overlay);
        return content;
    }
    case LAYER_ARTFRAME: {
        content = blend::toRgb32(background).copy();
        {
            QPainter p(&content);
            p.drawImage(0, 0, m_cache.overlay);
        }
        if (hasPhoto() && !m_photoImage.isNull()) {
            const QImage photo = photoImage(m_angle + m_photoAngle, kWhite);
            blend::mix(content, photo, content, m_cache.mask); // white mask shows the photo
        }
        return content;
    }
    case LAYER_PHOTO:
        if (!hasPhoto()) {
            content = m_cache.frame.copy();
        } else {
            const QImage photo = photoImage(m_angle, kWhite); // the photo angle is not applied to framed photos
            content = blend::filled(m_bounding.width(), m_bounding.height(), kWhite);
            blend::ringMix(content, m_cache.frame, photo, m_cache.ring);
        }
        break;
    default:
        content = photoImage(m_angle + m_photoAngle, kWhite);
        break;
    }
    if (!m_cache.mask.isNull())
        blend::mix(content, content, m_cache.overlay, m_cache.mask); // dressing
    return content;
}

const QString &CLayerView::hintText()
{
    static const QString text = QStringLiteral("双击或者拖入照片");
    return text;
}

void CLayerView::drawHint(QImage &img) const
{
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(textlayout::makeFont(QStringLiteral("宋体"), 12, 100, false, false, &img));
    p.setPen(QColor(0, 0, 0));
    // The hint starts 6 pixels above the middle: at y = 94 in an image 200 high.
    const int bw = img.width(), bh = img.height();
    // a layer narrower than the hint breaks it onto further lines, as the layout rectangle asks
    p.drawText(QRect(0, bh / 2 - 6, bw, bh), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, hintText());
}

qint64 CLayerView::workingBytes() const
{
    qint64 bytes = m_result.sizeInBytes() + m_background.sizeInBytes() + m_prepared.content.sizeInBytes();
    for (const QImage *img : {&m_cache.shape, &m_cache.overlay, &m_cache.mask, &m_cache.frame, &m_cache.ring})
        bytes += img->sizeInBytes();
    for (const ScaledPicture *picture : {&m_picture, &m_overlay, &m_mask})
        bytes += picture->scaledBytes();
    return bytes;
}

void CLayerView::forgetBackground()
{
    m_hasBackground = false;
    m_background = QImage();
    m_backgroundRect = QRect();
}

void CLayerView::render(QImage &canvas)
{
    // The canvas is new, so putting the old saved piece back would paint outdated pixels onto it.
    forgetBackground();
    redraw(canvas);
}

const QImage &CLayerView::drawOver(const QImage &background)
{
    if (!m_picturesLoaded)
        loadPictures();
    preparePhoto();

    const QImage bg = blend::toRgb32(background);
    QImage content;
    const PreparedContent now = contentState();
    const PreparedContent &ready = m_prepared;
    if (!ready.content.isNull() && ready.box == now.box && ready.bounding == now.bounding && ready.drawn == now.drawn &&
        ready.angle == now.angle && ready.photoAngle == now.photoAngle && ready.shift == now.shift &&
        ready.photoKey == now.photoKey)
        content = ready.content;
    else
        content = buildContent(bg);
    m_prepared = PreparedContent(); // used once: any later draw builds its own
    // the content becomes the result: the shape blends the canvas into it in place
    if (m_kind != LAYER_STAMP && m_kind != LAYER_BLACKSTAMP && m_kind != LAYER_ARTFRAME)
        blend::mix(content, content, bg, shapeMask());
    m_result = content;
    if (m_kind != LAYER_STAMP && m_kind != LAYER_BLACKSTAMP && !hasPhoto())
        drawHint(m_result);
    return m_result;
}

void CLayerView::redraw(QImage &canvas)
{
    if (canvas.isNull())
        return;
    QPainter p(&canvas);
    // Source mode replaces the pixels instead of blending them with what is there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Restored before the new copy is taken, otherwise the layer's old image would become part of
    // its own background.
    if (m_hasBackground)
        p.drawImage(m_backgroundRect.topLeft(), m_background);
    m_drawnRect = QRect();
    if (!drawable()) {
        // QImage::copy() of a 0 x 0 rectangle is the whole canvas: keep nothing for a box of no size
        forgetBackground();
        m_result = QImage();
        return;
    }
    m_backgroundRect = m_bounding;
    // Where the rectangle hangs over the canvas edge, copy() fills the missing part with zero
    // pixels, and drawing it back is clipped.
    m_background = canvas.copy(m_bounding);
    m_hasBackground = true;
    p.drawImage(m_bounding.topLeft(), drawOver(m_background));
    m_drawnRect = m_bounding;
}

void CLayerView::drawWithin(QImage &canvas, const QRect &area, bool keepBackground)
{
    if (keepBackground)
        forgetBackground();
    m_drawnRect = QRect();
    if (canvas.isNull() || !drawable()) {
        m_result = QImage();
        return;
    }
    // Recorded even when the area misses the layer, so that redrawLayer() knows which rectangle to
    // clear later.
    m_drawnRect = m_bounding;
    if (!m_bounding.intersects(area))
        return;
    // Outside the area this copy may already show later layers; the clip below keeps that part of
    // the result off the canvas.
    const QImage under = canvas.copy(m_bounding);
    if (keepBackground) {
        m_background = under;
        m_backgroundRect = m_bounding;
        m_hasBackground = true;
    }
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRect(area);
    p.drawImage(m_bounding.topLeft(), drawOver(under));
}

LayerViewValues CLayerView::values() const
{
    LayerViewValues v;
    v.angle = m_angle;
    v.photoangle = m_photoAngle;
    v.zoomrate = m_zoom;
    v.bkfile = m_bkfile;
    v.purlid = m_purlid;
    v.purlpathname = m_purlpathname;
    v.maskfile = m_maskfile;
    v.shift = m_shift;
    v.box = PixRect::fromQRect(m_box);
    return v;
}

void CLayerView::copyBack() const
{
    // without display scales (a page never laid out) every position would come back as 0
    if (!m_record || !(m_scale.x > 0) || !(m_scale.y > 0))
        return;
    LayerViewValues v = values();
    v.box = PixRect::fromQRect(m_box.translated(m_origin));
    const PixRect rect = m_record->oposrect;
    const QPoint shift(m_record->offsetx, m_record->offsety);
    m_record->copyBack(v, m_scale);
    // What the view has not changed keeps the record's value: converted there and back at another
    // display size it could come back a pixel off, and a page only shown would move its items.
    if (m_box == m_builtBox)
        m_record->oposrect = rect;
    else
        m_builtBox = m_box;
    if (m_shift == m_builtShift) {
        m_record->offsetx = shift.x();
        m_record->offsety = shift.y();
    } else {
        m_builtShift = m_shift;
    }
}
