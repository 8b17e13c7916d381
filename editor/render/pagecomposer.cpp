#include "pagecomposer.h"

#include "blend.h"
#include "photocache.h"
#include "renderlimits.h"
#include "spreaddecor.h"

#include <QFileInfo>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <functional>
#include <utility>

namespace {
// One piece of decoding work of a page; the size of its files stands for its cost.
struct DecodeJob
{
    qint64 bytes = 0;
    std::function<void()> run;
};

qint64 fileBytes(const QString &path)
{
    // A missing file has size 0 and so sorts behind the real work.
    return path.isEmpty() ? 0 : QFileInfo(path).size();
}

// A layer's pictures and photo: what its prepare() reads.
qint64 layerBytes(const CLayerView *v)
{
    // An estimate for sorting; companion pictures and border tiles are not counted.
    return fileBytes(v->photoPath()) + fileBytes(v->picturePath());
}

// Runs every job on the global pool in one map, the largest first, so that no thread is left
// with a large photo after the others have finished.
void runAll(QList<DecodeJob> jobs)
{
    // A single job runs on the calling thread, as there is nothing to share out.
    if (jobs.size() <= 1) {
        for (const DecodeJob &j : jobs)
            j.run();
        return;
    }
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const DecodeJob &a, const DecodeJob &b) { return a.bytes > b.bytes; });
    // Returns when all jobs are done, which is why jobs may refer to local variables of the
    // caller. They run at the same time, so each must write to its own target.
    QtConcurrent::blockingMap(QThreadPool::globalInstance(), jobs, [](const DecodeJob &j) { j.run(); });
}

QList<DecodeJob> layerJobs(const QList<CLayerView *> &layers)
{
    QList<DecodeJob> jobs;
    for (CLayerView *v : layers)
        if (v)
            jobs.append({layerBytes(v), [v] { v->prepare(); }});
    // The jobs hold plain pointers, so the views must outlive the run.
    return jobs;
}
} // namespace

QRgb CPageComposer::placeholderColor(int pageIndex)
{
    // Neighbouring pages get different greys: index 0 is the lighter one, index 1 the darker.
    return pageIndex % 2 == 0 ? qRgb(125, 125, 125) : qRgb(75, 75, 75);
}

DisplayScale CPageComposer::scaleFor(const QSize &picture, const QSize &canvas)
{
    DisplayScale s;
    if (picture.width() > 0 && picture.height() > 0) {
        // Screen pixels per template pixel, one figure per axis: a picture 3000 wide on a canvas
        // 750 wide gives 0.25. An empty picture leaves the default scale.
        s.x = double(float(canvas.width()) / float(picture.width()));
        s.y = double(float(canvas.height()) / float(picture.height()));
    }
    return s;
}

QImage CPageComposer::backgroundImage(const CPageRecord &page, const QSize &size, int pageIndex, DisplayScale *scale)
{
    // On this return `scale` is not written, so the caller's value stands.
    if (!renderlimits::imageSizeAllowed(size))
        return QImage();
    QSize picture;
    QImage img;
    if (!page.tpfile.isEmpty()) {
        // The size in the file's header, not that of the decoded image, defines the template
        // pixels.
        picture = PhotoCache::imageSize(page.tpfile);
        if (picture.isValid())
            img = PhotoCache::decodeScaled(page.tpfile, size);
    }
    // Reached for a page without a picture and for a header or data that cannot be read. The size
    // switches together with the image, so the scale fits what is really drawn.
    if (img.isNull()) {
        picture = placeholderSize();
        img = blend::filled(size.width(), size.height(), placeholderColor(pageIndex));
    }
    if (scale)
        *scale = scaleFor(picture, size);
    return img;
}

QImage CPageComposer::backgroundRecordImage(const CLayerRecord &record, const QSize &size)
{
    if (!renderlimits::imageSizeAllowed(size))
        return QImage();
    QImage img = PhotoCache::decodeScaled(backgroundRecordFile(record), size);
    if (img.isNull())
        img = blend::filled(size.width(), size.height(), 0xffffffffu);
    return img;
}

bool CPageComposer::backgroundShowsCopy(const CLayerRecord &record)
{
    return record.layerclass == LAYER_BGPHOTO && !record.bkfile.isEmpty() && !QFileInfo(record.bkfile).isFile() &&
           !CLayerView::standInFile(record.bkfile, record.uploadindex).isEmpty();
}

QString CPageComposer::backgroundRecordFile(const CLayerRecord &record)
{
    if (backgroundShowsCopy(record))
        return CLayerView::standInFile(record.bkfile, record.uploadindex);
    return record.bkfile.isEmpty() ? record.maskfile : record.bkfile;
}

// Gives the indexes of the views from back to front. Within a group the list runs from last to
// first, so index 0 ends up on top. Kinds photo, stamp, black stamp, art frame at 0 to 3 give the
// order 2, 3, 0, 1.
QList<int> CPageComposer::drawOrder(const QList<CLayerView *> &layers, bool hideFixed)
{
    QList<int> order;
    order.reserve(layers.size());
    auto group = [&](auto belongs) {
        for (int i = int(layers.size()) - 1; i >= 0; --i) {
            const CLayerView *v = layers.at(i);
            if (!v || !belongs(v->kind()) || (hideFixed && v->isFixed()))
                continue;
            order.append(i);
        }
    };
    group([](int k) { return k == LAYER_BLACKSTAMP; });
    group([](int k) { return k != LAYER_STAMP && k != LAYER_BLACKSTAMP; });
    group([](int k) { return k == LAYER_STAMP; });
    return order;
}

void CPageComposer::prepare(const QList<CLayerView *> &layers)
{
    runAll(layerJobs(layers));
}

namespace {
// Every layer in drawing order, the texts from the last index to 0, then the decoration, onto a
// canvas that holds the base.
void drawAll(QImage &canvas, const QList<CLayerView *> &layers, const QList<CTextView *> &texts, bool hideFixed,
             const SpreadDecoration *spread)
{
    if (canvas.isNull())
        return;
    for (CLayerView *v : layers)
        if (v)
            v->forgetBackground();
    // no layer keeps the canvas under it: a changed layer is drawn again from the base
    // (CPageComposer::redrawLayer), so a copy per layer would only hold memory
    const QRect whole = canvas.rect();
    for (int i : CPageComposer::drawOrder(layers, hideFixed))
        layers.at(i)->drawWithin(canvas, whole, false);
    for (int i = int(texts.size()) - 1; i >= 0; --i)
        if (texts.at(i))
            texts.at(i)->draw(canvas);
    if (spread)
        spreaddecor::decorate(canvas, spread->band, spread->leftPage, spread->shading);
}
} // namespace

void CPageComposer::compose(QImage &canvas, const QImage &base, const QList<CLayerView *> &layers,
                            const QList<CTextView *> &texts, bool hideFixed, const SpreadDecoration *spread)
{
    canvas = blend::toRgb32(base).copy();
    drawAll(canvas, layers, texts, hideFixed, spread);
}

QImage CPageComposer::composePage(CPageRecord &page, const QSize &size, int pageIndex, const SpreadDecoration *spread)
{
    CPageComposer c;
    c.load(&page, size, pageIndex);
    if (spread)
        c.setSpread(*spread);
    const bool hideFixed = page.background != nullptr;
    if (hideFixed && !page.backgroundImage.isNull()) {
        c.compose();
        return c.canvas();
    }
    // nothing is drawn again afterwards: the page's own background becomes the canvas instead of
    // being copied into one
    QImage canvas = blend::toRgb32(std::exchange(c.m_background, QImage()));
    drawAll(canvas, c.layerViews(), c.textViews(), hideFixed, spread ? &c.m_spread : nullptr);
    return canvas;
}

void CPageComposer::load(CPageRecord *page, const QSize &size, int pageIndex)
{
    m_page = page;
    m_origin = QPoint();
    m_layers.clear();
    m_texts.clear();
    m_canvas = QImage();
    m_background = QImage();
    if (!page || !renderlimits::imageSizeAllowed(size))
        return;
    // the display scales come from the picture's header; the views need them before decoding
    QSize picture = page->tpfile.isEmpty() ? QSize() : PhotoCache::imageSize(page->tpfile);
    if (!picture.isValid())
        picture = placeholderSize();
    m_scale = scaleFor(picture, size);
    auto buildViews = [&] {
        m_layers.clear();
        m_texts.clear();
        for (const auto &l : page->layers)
            m_layers.push_back(std::make_unique<CLayerView>(l.get(), m_scale));
        for (const auto &t : page->texts)
            m_texts.push_back(std::make_unique<CTextView>(t.get(), m_scale));
    };
    buildViews();

    // one pass over everything the page decodes: background, replaced background, layers
    QList<DecodeJob> jobs = layerJobs(layerViews());
    DisplayScale drawnScale;
    jobs.append(
        {fileBytes(page->tpfile), [&] { m_background = backgroundImage(*page, size, pageIndex, &drawnScale); }});
    const bool needReplaced =
        page->background && (page->backgroundImage.isNull() || page->backgroundImage.size() != size);
    QImage replaced;
    if (needReplaced) {
        const CLayerRecord *record = page->background.get();
        jobs.append({fileBytes(backgroundRecordFile(*record)),
                     [&, record] { replaced = backgroundRecordImage(*record, size); }});
    }
    runAll(std::move(jobs));
    if (needReplaced)
        page->backgroundImage = replaced;
    if (drawnScale.x != m_scale.x || drawnScale.y != m_scale.y) {
        // the picture's header was readable but its data not: the page is drawn on the
        // placeholder, with its scales
        m_scale = drawnScale;
        buildViews();
        prepare(layerViews());
    }
}

void CPageComposer::adopt(CPageRecord *page, const QImage &base, const DisplayScale &scale, const QPoint &origin)
{
    m_page = page;
    m_layers.clear();
    m_texts.clear();
    m_canvas = QImage();
    m_background = base;
    m_scale = scale;
    m_origin = origin;
    if (!page || base.isNull())
        return;
    for (const auto &l : page->layers)
        m_layers.push_back(std::make_unique<CLayerView>(l.get(), m_scale, m_origin));
    for (const auto &t : page->texts)
        m_texts.push_back(std::make_unique<CTextView>(t.get(), m_scale, m_origin));
    QList<DecodeJob> jobs = layerJobs(layerViews());
    const QSize size = base.size();
    const bool needReplaced =
        page->background && (page->backgroundImage.isNull() || page->backgroundImage.size() != size);
    QImage replaced;
    if (needReplaced) {
        const CLayerRecord *record = page->background.get();
        jobs.append({fileBytes(backgroundRecordFile(*record)),
                     [&, record] { replaced = backgroundRecordImage(*record, size); }});
    }
    runAll(std::move(jobs));
    if (needReplaced)
        page->backgroundImage = replaced;
}

namespace {
// A view list follows its record list: a view made for the record now at `index`, a view taken
// out, a view moved to the front.
template <class View, class Record>
View *insertView(std::vector<std::unique_ptr<View>> &views, int index, Record *record, const DisplayScale &scale,
                 const QPoint &origin)
{
    if (!record || index < 0 || index > int(views.size()))
        return nullptr;
    auto it = views.insert(views.begin() + index, std::make_unique<View>(record, scale, origin));
    return it->get();
}

template <class View> void removeView(std::vector<std::unique_ptr<View>> &views, int index)
{
    if (index >= 0 && index < int(views.size()))
        views.erase(views.begin() + index);
}

template <class View> void viewToFront(std::vector<std::unique_ptr<View>> &views, int index)
{
    // Moves one view to the front and keeps the order of the rest: index 2 of a, b, c, d gives c,
    // a, b, d. Index 0 is there already.
    if (index > 0 && index < int(views.size()))
        std::rotate(views.begin(), views.begin() + index, views.begin() + index + 1);
}
} // namespace

CLayerView *CPageComposer::insertLayerView(int index)
{
    return insertView(m_layers, index, m_page ? m_page->layer(index) : nullptr, m_scale, m_origin);
}

void CPageComposer::removeLayerView(int index)
{
    // Destroys the view and its saved canvas piece; the canvas itself still shows the layer until
    // it is composed or repainted.
    removeView(m_layers, index);
}

void CPageComposer::moveLayerViewToFront(int index)
{
    viewToFront(m_layers, index);
}

CTextView *CPageComposer::insertTextView(int index)
{
    return insertView(m_texts, index, m_page ? m_page->text(index) : nullptr, m_scale, m_origin);
}

void CPageComposer::removeTextView(int index)
{
    removeView(m_texts, index);
}

void CPageComposer::moveTextViewToFront(int index)
{
    viewToFront(m_texts, index);
}

// Repaints where a text was and where it is now. `before` is the reach it had prior to the change,
// which the view can no longer tell, so the caller has to note it first.
void CPageComposer::redrawText(int index, const QRect &before)
{
    if (index < 0 || index >= textViewCount() || m_canvas.isNull())
        return;
    const QRect page = m_canvas.rect();
    const QRect was = before & page;
    const QRect now = m_texts[size_t(index)]->reach() & page;
    if (was.intersects(now)) {
        recompose(was | now, nullptr);
    } else {
        if (!was.isEmpty())
            recompose(was, nullptr);
        if (!now.isEmpty())
            recompose(now, nullptr);
    }
}

const QImage &CPageComposer::base() const
{
    // While a replaced background's image is null, the page's own background is drawn instead.
    if (m_page && m_page->background && !m_page->backgroundImage.isNull())
        return m_page->backgroundImage;
    return m_background;
}

void CPageComposer::compose()
{
    // Depends on the page having a replaced background at all, not on its image being there.
    const bool hideFixed = m_page && m_page->background;
    compose(m_canvas, base(), layerViews(), textViews(), hideFixed, m_hasSpread ? &m_spread : nullptr);
}

void CPageComposer::redrawLayer(int index)
{
    if (index < 0 || index >= layerViewCount() || m_canvas.isNull())
        return;
    CLayerView *view = m_layers[size_t(index)].get();
    if (m_page && m_page->background && view->isFixed())
        return; // hidden while the page has a replaced background
    const QRect page = m_canvas.rect();
    // The rectangle of the last draw, since boundingRect() already has the new position.
    const QRect before = view->drawnRect() & page;
    const QRect now = view->drawable() ? view->boundingRect() & page : QRect();
    // one area when the two overlap (a drag step), else each on its own
    if (before.intersects(now)) {
        recompose(before | now, view);
    } else {
        // Two small areas cost less than their union: a 100 x 100 layer moved 1000 pixels to the
        // right repaints 20,000 pixels instead of 110,000.
        if (!before.isEmpty())
            recompose(before, view);
        if (!now.isEmpty())
            recompose(now, view);
    }
    if (now.isEmpty())
        view->drawWithin(m_canvas, QRect(), true); // off the page or not drawable: only its state follows
}

// Rebuilds one area of the canvas from the background up. Views that touch it are drawn again in
// the usual order, clipped to the area, so pixels outside stay as they are. The area must lie on
// the canvas, and `moved` may be null when no layer has changed.
void CPageComposer::recompose(const QRect &area, CLayerView *moved)
{
    {
        QPainter p(&m_canvas);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Wipes the area back to the bare background, so the old drawing is gone before anything
        // is blended again.
        p.drawImage(area.topLeft(), blend::toRgb32(base()), area);
    }
    const bool hideFixed = m_page && m_page->background;
    const QList<CLayerView *> layers = layerViews();
    for (int i : drawOrder(layers, hideFixed)) {
        CLayerView *v = layers.at(i);
        // the moved layer keeps the canvas under it when its whole rectangle is in this area
        const QRect onPage = v->boundingRect() & m_canvas.rect();
        // A saved piece is useful to redraw() only if all of it was rebuilt here. If the area
        // misses part of the layer, the canvas there still holds later layers and texts.
        const bool own = v == moved && !onPage.isEmpty() && area.contains(onPage);
        if (own || onPage.intersects(area))
            v->drawWithin(m_canvas, area, own);
    }
    for (int i = int(m_texts.size()) - 1; i >= 0; --i)
        m_texts[size_t(i)]->draw(m_canvas, area);
    // Limited to the area, because the rest of the canvas already carries the decoration.
    if (m_hasSpread)
        spreaddecor::decorate(m_canvas, m_spread.band, m_spread.leftPage, m_spread.shading, area);
}

// The pointers stay owned by the composer and end with load(), adopt() or the removal of a view,
// so the list should not be kept.
QList<CLayerView *> CPageComposer::layerViews() const
{
    QList<CLayerView *> out;
    out.reserve(qsizetype(m_layers.size()));
    for (const auto &v : m_layers)
        out.append(v.get());
    return out;
}

QList<CTextView *> CPageComposer::textViews() const
{
    QList<CTextView *> out;
    out.reserve(qsizetype(m_texts.size()));
    for (const auto &v : m_texts)
        out.append(v.get());
    return out;
}
