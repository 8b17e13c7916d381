#include "pagecomposer.h"

#include "blend.h"
#include "photocache.h"
#include "spreaddecor.h"

#include <QFuture>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

QRgb CPageComposer::placeholderColor(int pageIndex)
{
    return pageIndex % 2 == 0 ? qRgb(125, 125, 125) : qRgb(75, 75, 75);
}

DisplayScale CPageComposer::scaleFor(const QSize &picture, const QSize &canvas)
{
    DisplayScale s;
    if (picture.width() > 0 && picture.height() > 0) {
        s.x = double(float(canvas.width()) / float(picture.width()));
        s.y = double(float(canvas.height()) / float(picture.height()));
    }
    return s;
}

QImage CPageComposer::backgroundImage(const CPageRecord &page, const QSize &size, int pageIndex, DisplayScale *scale)
{
    QSize picture;
    QImage img;
    if (!page.tpfile.isEmpty()) {
        picture = PhotoCache::imageSize(page.tpfile);
        if (picture.isValid())
            img = PhotoCache::decodeScaled(page.tpfile, size);
    }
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
    const QString path = record.bkfile.isEmpty() ? record.maskfile : record.bkfile;
    QImage img = PhotoCache::decodeScaled(path, size);
    if (img.isNull())
        img = blend::filled(size.width(), size.height(), 0xffffffffu);
    return img;
}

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
    QList<CLayerView *> work;
    for (CLayerView *v : layers)
        if (v)
            work.append(v);
    if (work.size() <= 1) {
        for (CLayerView *v : work)
            v->prepare();
        return;
    }
    QtConcurrent::blockingMap(work, [](CLayerView *v) { v->prepare(); });
}

void CPageComposer::compose(QImage &canvas, const QImage &base, const QList<CLayerView *> &layers,
                            const QList<CTextView *> &texts, bool hideFixed, const SpreadDecoration *spread)
{
    canvas = blend::toRgb32(base).copy();
    for (CLayerView *v : layers)
        if (v)
            v->forgetBackground();
    for (int i : drawOrder(layers, hideFixed))
        layers.at(i)->render(canvas);
    for (int i = int(texts.size()) - 1; i >= 0; --i)
        if (texts.at(i))
            texts.at(i)->draw(canvas);
    if (spread)
        spreaddecor::decorate(canvas, spread->band, spread->leftPage, spread->shading);
}

QImage CPageComposer::composePage(CPageRecord &page, const QSize &size, int pageIndex, const SpreadDecoration *spread)
{
    CPageComposer c;
    c.load(&page, size, pageIndex);
    if (spread)
        c.setSpread(*spread);
    c.compose();
    return c.canvas();
}

void CPageComposer::load(CPageRecord *page, const QSize &size, int pageIndex)
{
    m_page = page;
    m_layers.clear();
    m_texts.clear();
    m_canvas = QImage();
    if (!page) {
        m_background = QImage();
        return;
    }
    // the background decodes beside the photos
    QSize picture = page->tpfile.isEmpty() ? QSize() : PhotoCache::imageSize(page->tpfile);
    if (!picture.isValid())
        picture = placeholderSize();
    m_scale = scaleFor(picture, size);
    QFuture<QImage> bg = QtConcurrent::run([page, size, pageIndex] { return backgroundImage(*page, size, pageIndex); });
    QFuture<QImage> replaced;
    const bool needReplaced =
        page->background && (page->backgroundImage.isNull() || page->backgroundImage.size() != size);
    if (needReplaced) {
        const CLayerRecord *record = page->background.get();
        replaced = QtConcurrent::run([record, size] { return backgroundRecordImage(*record, size); });
    }
    for (const auto &l : page->layers)
        m_layers.push_back(std::make_unique<CLayerView>(l.get(), m_scale));
    for (const auto &t : page->texts)
        m_texts.push_back(std::make_unique<CTextView>(t.get(), m_scale));
    prepare(layerViews());
    m_background = bg.result();
    if (needReplaced)
        page->backgroundImage = replaced.result();
}

const QImage &CPageComposer::base() const
{
    if (m_page && m_page->background && !m_page->backgroundImage.isNull())
        return m_page->backgroundImage;
    return m_background;
}

void CPageComposer::compose()
{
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
    view->redraw(m_canvas);
}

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
