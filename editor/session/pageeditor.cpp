#include "pageeditor.h"

#include "editordialogs.h"
#include "editsession.h"
#include "layerrules.h"
#include "pagerecord.h"
#include "pagesnapshot.h"
#include "paths.h"
#include "photocache.h"
#include "photofilecheck.h"
#include "photofinder.h"
#include "pickers.h"
#include "previewwriter.h"
#include "producteditfile.h"
#include "prompter.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kTip = QStringLiteral("提示!");
const QString kImportant = QStringLiteral("重要提示!");
const QString kSmallPhoto =
    QStringLiteral("该文件精度太小,会严重影响出片质量,您还需要继续使用该照片文件吗?如果点'是',继续使用");
const QString kBackupFailed = QStringLiteral("备份照片失败");
const QString kDeleteOne = QStringLiteral("确认要删除当前图层吗?");
const QString kDeleteAll = QStringLiteral("确认要删除所有用户定义的图层吗?");
const QString kHideFixedFrames = QStringLiteral("更换底版会隐藏模板中的照片框,要继续吗?");

// A photo smaller than this many bytes is too small to print well.
constexpr qint64 kSmallPhotoBytes = 150001;

// Stamps are not treated as customer photos: a dropped photo passes them by, a resize leaves the
// paper size alone, and a copy keeps its photo file name where other kinds lose it.
bool isStampKind(int kind)
{
    return kind == LAYER_STAMP || kind == LAYER_BLACKSTAMP;
}

// Kinds that hold a photo the customer can place, pan and replace.
bool takesPhoto(int kind)
{
    return kind == LAYER_MASKPHOTO || kind == LAYER_PHOTO || kind == LAYER_ARTFRAME;
}

// Two empty paths do not match, so a frame without a photo is not mistaken for one that already
// shows the file. The comparison is on the text alone; a different spelling of the same location
// counts as another file.
bool samePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A missing file or a folder gives 0, which is below kSmallPhotoBytes, so such a path leads to the
// small-photo question as well.
qint64 fileBytes(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

// The quadrilateral of a box contains p (its edges included).
bool quadContains(const CPlacementBox &box, const QPoint &p)
{
    return box.quad().containsPoint(p, Qt::OddEvenFill);
}

// Text and its replacement applied only to the part of a path below its library folder, so that
// a data directory holding the same letters is left alone.
QString replaceBelow(const QString &path, int from, const QString &what, const QString &with)
{
    // For "D:/thumb/artframe/a/thumb/x.gif" with from = 18, the length of "D:/thumb/artframe/",
    // the result is "D:/thumb/artframe/a/image/x.gif". Every occurrence after that point is
    // replaced, in a file name too, and case matters.
    return path.left(from) + QString(path.mid(from)).replace(what, with);
}

} // namespace

PageEditor::PageEditor(EditSession *session, int id, QObject *parent) : QObject(parent), m_session(session), m_id(id)
{
    // The session's signals go to every editor connected to it, so each one compares the page
    // number with its own. Passing this as context ends the connections when the editor is
    // destroyed.
    connect(session, &EditSession::pageRestored, this, [this](int page) {
        if (m_page && page == m_pageIndex)
            reloadFromRecords();
    });
    connect(session, &EditSession::photosRelinked, this, [this](const QList<int> &pages) {
        if (m_page && pages.contains(m_pageIndex))
            reloadFromRecords();
    });
    // m_page is a plain pointer into the session's page list. It has to be dropped before pages
    // are inserted, taken out or released, or it could be left pointing at a page that is gone.
    connect(session, &EditSession::pagesAboutToChange, this, [this] { clear(); });
    connect(session, &EditSession::released, this, [this] { clear(); });
}

PageEditor::~PageEditor() = default;

void PageEditor::setSpread(const SpreadDecoration &spread)
{
    m_composer.setSpread(spread);
    m_spread = spread;
    m_hasSpread = true;
}

void PageEditor::clearSpread()
{
    m_composer.clearSpread();
    m_hasSpread = false;
}

// ---------------------------------------------------------------------------------------------
// The page

void PageEditor::loadPage(int pageIndex)
{
    clear();
    CPageRecord *page = m_session->pages().page(pageIndex);
    if (!page || m_pageSize.isEmpty())
        return;
    m_page = page;
    m_pageIndex = pageIndex;

    // A page shown before keeps its background at the page size; anything else is built anew.
    if (page->cacheImage[0].isNull() || page->cacheImage[0].size() != m_pageSize) {
        DisplayScale scale;
        page->cacheImage[0] = CPageComposer::backgroundImage(*page, m_pageSize, pageIndex, &scale);
        page->cacheScale = scale;
        page->browser = 1;
    }
    const DisplayScale scale = page->cacheScale;
    m_session->setDisplayScale(scale);
    m_templatePage = page->tpfile.isEmpty() ? QSize() : PhotoCache::imageSize(page->tpfile);
    if (!m_templatePage.isValid())
        m_templatePage = CPageComposer::placeholderSize();

    // With an edit rectangle the window covers only that part of the page, and its image is the
    // background under it.
    // The template's positions are measured from the page picture's top-left corner, so the views
    // draw shifted by the rectangle's corner.
    QImage base = page->cacheImage[0];
    const QRect edit = editRectOnPage();
    if (!edit.isEmpty())
        base = base.copy(edit);
    buildViews(base, scale, edit.isEmpty() ? QPoint() : edit.topLeft());
    page->cacheImage[1] = m_composer.canvas();
    takeSnapshot();
    emit changed(QRect());
}

QPoint PageEditor::recordCorner() const
{
    if (!m_page || editRectOnPage().isEmpty())
        return QPoint(0, 0);
    return QPoint(m_page->editrect.left, m_page->editrect.top);
}

// The page's edit rectangle in screen pixels, cut to the page. At a scale of 0.25 a rectangle
// starting at 100 and 400 wide starts at 25 and is 100 wide. An empty result, also for a rectangle
// lying wholly outside the page, makes loadPage show the full page.
QRect PageEditor::editRectOnPage() const
{
    if (!m_page)
        return QRect();
    const PixRect &e = m_page->editrect;
    if (e.left == e.right || e.height() <= 0)
        return QRect();
    const DisplayScale s = m_page->cacheScale;
    const int left = coords::toView(e.left, s.x);
    const int top = coords::toView(e.top, s.y);
    // the size is the edit rectangle times the scales, each side rounded
    const int w = coords::toView(e.width(), s.x);
    const int h = coords::toView(e.height(), s.y);
    return QRect(left, top, w, h) & QRect(QPoint(0, 0), m_pageSize);
}

void PageEditor::buildViews(const QImage &base, const DisplayScale &scale, const QPoint &origin)
{
    m_composer.adopt(m_page, base, scale, origin);
    givePreviewBackground(base.size());
    givePreviewStandIns(base.size());
    m_composer.compose();
    syncBoxes();
}

void PageEditor::givePreviewStandIns(const QSize &canvas)
{
    if (!m_session->hasOrder() || m_session->isPrintProduct() || canvas.isEmpty())
        return;
    QList<CLayerView *> wanting;
    for (int i = 0; i < layerCount(); ++i) {
        CLayerView *v = layerView(i);
        const CLayerRecord *r = v->record();
        if (r && v->hasPhoto() && !isStampKind(v->kind()) && !QFileInfo(v->photoPath()).isFile() &&
            CLayerView::standInFile(v->photoPath(), r->uploadindex).isEmpty())
            wanting.append(v);
    }
    if (wanting.isEmpty())
        return;
    // The preview on disk covers what this canvas covers, drawn when the page was last left; one
    // still being written is the newer, and the one on disk is as good a picture of the frame.
    const QImage preview = PreviewWriter::read(
        PreviewWriter::path(m_session->orderFolder(), m_session->makeNumber(), m_pageIndex), canvas);
    if (preview.isNull())
        return;
    for (CLayerView *v : wanting) {
        if (v->drawable() && v->boundingRect().intersects(preview.rect()))
            v->setStandInPicture(preview.copy(v->boundingRect()));
    }
}

void PageEditor::givePreviewBackground(const QSize &canvas)
{
    const CLayerRecord *bg = m_page ? m_page->background.get() : nullptr;
    if (!bg || bg->layerclass != LAYER_BGPHOTO || bg->bkfile.isEmpty() || QFileInfo(bg->bkfile).isFile() ||
        CPageComposer::backgroundShowsCopy(*bg) || !m_session->hasOrder() || m_session->isPrintProduct() ||
        canvas.isEmpty())
        return;
    // The preview is the whole page as it was composed, layers and texts included. It becomes the
    // base under them: every layer and text is drawn again where it stood when the preview was
    // taken, over its own earlier pixels, so the page looks as it did. What the customer moves
    // away leaves its earlier picture in the stand-in until the photo is found again.
    const QImage preview = PreviewWriter::read(
        PreviewWriter::path(m_session->orderFolder(), m_session->makeNumber(), m_pageIndex), canvas);
    if (preview.isNull())
        return;
    m_page->backgroundImage = preview;
    m_previewBackgroundKey = m_page->backgroundImage.cacheKey();
    m_previewBackgroundPage = std::make_unique<PageSnapshot>(PageSnapshot::take(*m_page));
}

bool PageEditor::showsPreviewBackground() const
{
    return m_page && m_page->background && !m_page->backgroundImage.isNull() &&
           m_page->backgroundImage.cacheKey() == m_previewBackgroundKey;
}

// Replaces all boxes, one per view at the same index. Whatever drag a box was in is lost, so
// callers reset the selection and m_dragging before coming here.
void PageEditor::syncBoxes()
{
    m_layerBoxes.assign(size_t(layerCount()), CPlacementBox());
    m_textBoxes.assign(size_t(textCount()), CPlacementBox());
    for (int i = 0; i < layerCount(); ++i)
        updateBox(i);
    for (int i = 0; i < textCount(); ++i)
        updateTextBox(i);
}

void PageEditor::updateBox(int i)
{
    const CLayerView *v = layerView(i);
    CPlacementBox &box = m_layerBoxes[size_t(i)];
    box.set(v->box(), v->angle());
    box.setFreeResize(v->kind() == LAYER_PHOTO);
    // A template layer the customer may not change only pans its photo: it has no knob and no
    // corners to offer.
    box.setHandles(!v->isFixed());
}

void PageEditor::updateTextBox(int i)
{
    const CTextView *v = textView(i);
    m_textBoxes[size_t(i)].set(v->box(), v->angle());
}

void PageEditor::writeBack()
{
    if (!m_page)
        return;
    // Empty photo frames the customer added are not kept.
    for (int i : m_page->cleanUp()) {
        m_composer.removeLayerView(i);
        m_layerBoxes.erase(m_layerBoxes.begin() + i);
        if (m_selLayer == i)
            m_selLayer = -1;
        else if (m_selLayer > i)
            --m_selLayer;
    }
    m_page->browser = 1;
    copyBackAll();
    // The cleaned-up page is composed again before its preview is taken.
    m_composer.compose();
    m_page->cacheImage[1] = m_composer.canvas();
    // A page unchanged since its preview became its background keeps that preview: the page
    // composed over it would lay every text and shadow over itself once more with each save.
    const bool previewKept =
        showsPreviewBackground() && m_previewBackgroundPage && PageSnapshot::take(*m_page) == *m_previewBackgroundPage;
    if (m_session->hasOrder() && !image().isNull() && !previewKept)
        m_session->previews()->write(
            PreviewWriter::path(m_session->orderFolder(), m_session->makeNumber(), m_pageIndex), image());
    takeSnapshot();
    emit changed(QRect());
}

void PageEditor::keepEdits()
{
    if (m_page)
        copyBackAll();
}

bool PageEditor::savePage()
{
    if (!m_page)
        return true;
    writeBack();
    const QString editFile = m_session->productEditPath();
    if (editFile.isEmpty() || m_session->isPrintProduct())
        return true;
    return ProductEditFile::savePage(editFile, m_pageIndex, *m_page);
}

void PageEditor::clear()
{
    const bool had = m_page != nullptr;
    m_composer.adopt(nullptr, QImage(), DisplayScale());
    m_layerBoxes.clear();
    m_textBoxes.clear();
    m_page = nullptr;
    m_pageIndex = 0;
    m_previewBackgroundKey = 0;
    m_previewBackgroundPage.reset();
    m_templatePage = QSize();
    m_selLayer = m_selText = -1;
    m_dragging = m_active = false;
    m_snapshot.reset();
    if (had)
        emit changed(QRect());
}

void PageEditor::reloadFromRecords()
{
    if (!m_page)
        return;
    const QImage base = m_composer.background();
    m_selLayer = m_selText = -1;
    m_dragging = false;
    buildViews(base, m_composer.scale(), m_composer.origin());
    m_page->cacheImage[1] = m_composer.canvas();
    takeSnapshot();
    emit changed(QRect());
}

const QImage &PageEditor::image() const
{
    return m_composer.canvas();
}

QImage PageEditor::imageAtRatio(qreal ratio)
{
    const QImage &shown = image();
    if (ratio <= 1.0 || !m_page || m_dragging || shown.isNull())
        return QImage();
    // A frame that shows its part of the page's preview has it at the shown size only: the page
    // is painted from that image rather than composed afresh with the frame empty.
    if (showsPreviewBackground())
        return QImage();
    for (int i = 0; i < layerCount(); ++i)
        if (layerView(i)->showsStandInPicture())
            return QImage();
    copyBackAll();
    // A page of its own with the same records: the composer builds its views and background at
    // the larger size without touching the shown page's views, images or caches.
    CPageRecord page;
    page.browser = m_page->browser;
    page.noedit = m_page->noedit;
    page.tpfile = m_page->tpfile;
    page.diyfile = m_page->diyfile;
    page.diyfileclass = m_page->diyfileclass;
    page.backcolor = m_page->backcolor;
    page.editrect = m_page->editrect;
    PageSnapshot::take(*m_page).restore(page);
    const QSize size(qRound(m_pageSize.width() * ratio), qRound(m_pageSize.height() * ratio));
    SpreadDecoration spread = m_spread;
    spread.band = qRound(m_spread.band * ratio);
    if (!spread.shading.isNull())
        spread.shading = spread.shading.scaled(qRound(spread.shading.width() * ratio), size.height(),
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage whole = CPageComposer::composePage(page, size, m_pageIndex, m_hasSpread ? &spread : nullptr);
    if (whole.isNull())
        return QImage();
    // With an edit rectangle the window shows only the part of the page under it.
    const QPoint origin = m_composer.origin();
    const QRect part(qRound(origin.x() * ratio), qRound(origin.y() * ratio), qRound(shown.width() * ratio),
                     qRound(shown.height() * ratio));
    QImage out = part == whole.rect() ? whole : whole.copy(part);
    out.setDevicePixelRatio(ratio);
    return out;
}

// The whole page's background, even when an edit rectangle limits image() to a part of it. The
// static empty image lets a reference be returned when no page is loaded.
const QImage &PageEditor::background() const
{
    static const QImage none;
    return m_page ? m_page->cacheImage[0] : none;
}

// An index out of range gives null. changeSelectedLayer relies on this for "nothing selected",
// which is -1.
CLayerView *PageEditor::layerView(int i) const
{
    return i >= 0 && i < layerCount() ? m_composer.layerView(i) : nullptr;
}

CTextView *PageEditor::textView(int i) const
{
    return i >= 0 && i < textCount() ? m_composer.textView(i) : nullptr;
}

// A selected text takes precedence over a layer. The pointer refers into a vector and is good only
// until boxes are inserted, erased or rebuilt.
const CPlacementBox *PageEditor::selectionBox() const
{
    if (m_selText >= 0 && m_selText < int(m_textBoxes.size()))
        return &m_textBoxes[size_t(m_selText)];
    if (m_selLayer >= 0 && m_selLayer < int(m_layerBoxes.size()))
        return &m_layerBoxes[size_t(m_selLayer)];
    return nullptr;
}

QSizeF PageEditor::productInches() const
{
    return QSizeF(m_session->productWidth(), m_session->productHeight());
}

double PageEditor::printResolution(int i) const
{
    const CLayerView *v = layerView(i);
    return v ? v->printResolution(productInches(), m_templatePage) : 0.0;
}

QList<PageEditor::PhotoBadge> PageEditor::photoBadges() const
{
    QList<PhotoBadge> badges;
    if (!m_page)
        return badges;
    const QString relink = QStringLiteral("点击此处选择照片现在所在的文件夹,本订单丢失的照片将按文件名重新链接。");
    for (int i = 0; i < layerCount(); ++i) {
        const CLayerView *v = layerView(i);
        if (!v->hasPhoto() || hiddenFixed(v) || !v->drawable())
            continue;
        PhotoBadge b;
        b.layer = i;
        b.anchor = v->boundingRect();
        const QString name =
            paths::fileName(v->record()->photofile.isEmpty() ? v->photoPath() : v->record()->photofile);
        switch (v->photoStatus()) {
        case PhotoCache::Status::NoFile:
            b.kind = PhotoBadge::Missing;
            b.text = QStringLiteral("照片丢失");
            b.toolTip = QStringLiteral("找不到照片“%1”:它可能已被移动、改名或删除。").arg(name) + relink;
            if (v->showsStandIn()) {
                // the frame shows the order's own copy, which is not what gets printed
                b.text = QStringLiteral("照片丢失 · 显示的是副本");
                b.toolTip =
                    v->showsStandInPicture()
                        ? QStringLiteral("找不到照片“%1”,此处暂时显示上次保存的页面预览中的样子。").arg(name) + relink
                        : QStringLiteral("找不到照片“%1”,此处暂时显示本订单保存的副本。").arg(name) + relink;
            }
            break;
        case PhotoCache::Status::NotAnImage:
            b.kind = PhotoBadge::NotAnImage;
            b.text = QStringLiteral("无法识别");
            b.toolTip = QStringLiteral("照片“%1”不是能识别的图片文件,请换一张照片。").arg(name);
            break;
        case PhotoCache::Status::TooLarge:
            b.kind = PhotoBadge::TooLarge;
            b.text = QStringLiteral("照片过大");
            b.toolTip = QStringLiteral("照片“%1”的文件或尺寸太大,无法显示,请换一张照片。").arg(name);
            break;
        case PhotoCache::Status::Damaged:
            b.kind = PhotoBadge::Damaged;
            b.text = QStringLiteral("照片损坏");
            b.toolTip = QStringLiteral("照片“%1”的文件已损坏,无法显示,请换一张照片。").arg(name);
            break;
        case PhotoCache::Status::Decoded: {
            const double ppi = v->printResolution(productInches(), m_templatePage);
            if (!(ppi > 0.0) || ppi >= layerrules::kMinPrintPpi)
                continue;
            b.kind = PhotoBadge::LowResolution;
            b.ppi = int(ppi + 0.5);
            b.text = QStringLiteral("精度低");
            b.toolTip = QStringLiteral("这张照片在此处印出来约 %1 ppi,低于 %2 ppi,成品可能模糊。"
                                       "请缩小照片或换一张像素更高的照片。")
                            .arg(b.ppi)
                            .arg(int(layerrules::kMinPrintPpi));
            break;
        }
        }
        badges.append(b);
    }
    const CLayerRecord *bg = m_page->background.get();
    if (bg && bg->layerclass == LAYER_BGPHOTO && !bg->bkfile.isEmpty() && !QFileInfo(bg->bkfile).isFile()) {
        PhotoBadge b;
        b.kind = PhotoBadge::Missing;
        b.anchor = image().rect();
        const QString name = paths::fileName(bg->photofile.isEmpty() ? bg->bkfile : bg->photofile);
        if (CPageComposer::backgroundShowsCopy(*bg) || showsPreviewBackground()) {
            // the page shows a stand-in for the photo, which is not what gets printed
            b.text = QStringLiteral("照片丢失 · 显示的是副本");
            b.toolTip = showsPreviewBackground()
                            ? QStringLiteral("找不到背景照片“%1”,此处暂时显示上次保存的页面预览中的样子。").arg(name)
                            : QStringLiteral("找不到背景照片“%1”,此处暂时显示本订单保存的副本。").arg(name);
            b.toolTip += relink;
        } else {
            b.text = QStringLiteral("背景照片丢失");
            b.toolTip = QStringLiteral("找不到背景照片“%1”:它可能已被移动、改名或删除。").arg(name) + relink;
        }
        badges.append(b);
    }
    return badges;
}

void PageEditor::selectItem(int layer, int text)
{
    m_selText = text >= 0 && text < textCount() ? text : -1;
    m_selLayer = m_selText < 0 && layer >= 0 && layer < layerCount() ? layer : -1;
    m_active = m_selLayer >= 0 || m_selText >= 0;
    emit changed(QRect());
}

void PageEditor::clearSelection()
{
    m_active = false;
    if (m_selLayer < 0 && m_selText < 0)
        return;
    // The frame is read before the indexes are reset, since afterwards there is no selected box to
    // ask for the area to repaint.
    const QRect frame = selectionBox()->frameBounds();
    m_selLayer = m_selText = -1;
    emit changed(frame);
}

void PageEditor::copyBackAll()
{
    for (int i = 0; i < layerCount(); ++i)
        layerView(i)->copyBack();
    for (int i = 0; i < textCount(); ++i)
        textView(i)->copyBack();
}

// Sets the state against which the next commit compares, without adding an undo step. It copies
// the views back first, so the snapshot holds what is on screen.
void PageEditor::takeSnapshot()
{
    if (!m_page) {
        m_snapshot.reset();
        return;
    }
    copyBackAll();
    m_snapshot = std::make_unique<PageSnapshot>(PageSnapshot::take(*m_page));
}

// Ends an edit: compares the page with the last snapshot and pushes one step when they differ. A
// press and release without movement therefore leaves the history alone. Callers finish all record
// changes first, because whatever changes later falls into the next step.
void PageEditor::commit(const QString &what)
{
    if (!m_page)
        return;
    copyBackAll();
    PageSnapshot after = PageSnapshot::take(*m_page);
    if (m_snapshot && after == *m_snapshot)
        return; // nothing changed: no step
    const PageSnapshot before = m_snapshot ? *m_snapshot : PageSnapshot();
    // The base already holds the new state when the session is called, so the next edit starts
    // from it.
    m_snapshot = std::make_unique<PageSnapshot>(after);
    m_session->pushPageEdit(m_pageIndex, before, after, what);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void PageEditor::recompose()
{
    m_composer.compose();
    if (m_page)
        m_page->cacheImage[1] = m_composer.canvas();
    // A null rectangle stands for the whole image; the partial redraws send the area they touched.
    emit changed(QRect());
}

void PageEditor::redrawLayer(int index, const QRect &frameBefore)
{
    CLayerView *v = layerView(index);
    if (!v)
        return;
    // Read before the redraw, because the area to refresh is the union of the old and new pictures
    // and the old and new frames. Leaving out the old parts would leave traces of them on screen.
    const QRect was = v->drawnRect();
    m_composer.redrawLayer(index);
    QRect area = was | v->drawnRect() | frameBefore;
    if (index < int(m_layerBoxes.size()))
        area |= m_layerBoxes[size_t(index)].frameBounds();
    // An empty area is sent as a single pixel, because a null rectangle would ask for a full
    // repaint.
    emit changed(area.isNull() ? QRect(0, 0, 1, 1) : area);
}

void PageEditor::redrawText(int index, const QRect &frameBefore)
{
    CTextView *v = textView(index);
    if (!v)
        return;
    // The caller has already moved the view, so the place the text used to cover must come from
    // m_textReach. The presses and nudge set it before a drag, and each redraw here brings it up
    // to date.
    const QRect was = m_textReach;
    v->layout();
    m_composer.redrawText(index, was);
    m_textReach = v->reach();
    QRect area = was | m_textReach | frameBefore;
    if (index < int(m_textBoxes.size()))
        area |= m_textBoxes[size_t(index)].frameBounds();
    emit changed(area.isNull() ? QRect(0, 0, 1, 1) : area);
}

// ---------------------------------------------------------------------------------------------
// Selection and hit test

bool PageEditor::hiddenFixed(const CLayerView *v) const
{
    // While the page has a background of its own, fixed template layers count as hidden: they take
    // no hits and no dropped photos, and they show no badge.
    return m_page && m_page->background && v->isFixed();
}

// Finds the item under the point and makes it the selection, so calling it is not a mere query; a
// miss clears the selection. Texts are tried before all layers, and at most one of the two indexes
// is set. The old frame is repainted only when its item lost the selection.
PageEditor::Hit PageEditor::hitTest(const QPoint &p)
{
    const int prevText = m_selText, prevLayer = m_selLayer;
    QRect prevFrame;
    if (const CPlacementBox *b = selectionBox())
        prevFrame = b->frameBounds();
    m_selText = m_selLayer = -1;
    Hit h;
    for (int i = 0; i < int(m_textBoxes.size()); ++i) {
        if (m_textBoxes[size_t(i)].hit(p)) {
            h.text = m_selText = i;
            break;
        }
    }
    if (h.text < 0) {
        // stamps, then the other layers, then black stamps: the groups from the top
        auto group = [&](auto belongs) {
            for (int i = 0; i < layerCount() && h.layer < 0; ++i) {
                const CLayerView *v = layerView(i);
                if (!belongs(v->kind()) || hiddenFixed(v))
                    continue;
                if (m_layerBoxes[size_t(i)].hit(p))
                    h.layer = i;
            }
        };
        // Each group scans from index 0 and stops at its first hit, and a hit ends the later
        // groups at once. A stamp at index 2 thus wins over a photo at index 0 under the same
        // point.
        group([](int k) { return k == LAYER_STAMP; });
        group([](int k) { return k != LAYER_STAMP && k != LAYER_BLACKSTAMP; });
        group([](int k) { return k == LAYER_BLACKSTAMP; });
        m_selLayer = h.layer;
    }
    if ((prevText >= 0 && prevText != m_selText) || (prevLayer >= 0 && prevLayer != m_selLayer))
        emit changed(prevFrame);
    return h;
}

// Reorders records, views and boxes alike. Bringing index 2 of A B C D forward gives C A B D, so a
// selection at 1 moves to 2, one at 2 becomes 0 and one at 3 stays. It does not redraw: callers
// recompose when the index was not 0 already.
void PageEditor::bringLayerToFront(int index)
{
    if (index <= 0 || index >= layerCount())
        return;
    m_page->moveLayerToFront(index);
    m_composer.moveLayerViewToFront(index);
    std::rotate(m_layerBoxes.begin(), m_layerBoxes.begin() + index, m_layerBoxes.begin() + index + 1);
    if (m_selLayer == index)
        m_selLayer = 0;
    else if (m_selLayer >= 0 && m_selLayer < index)
        ++m_selLayer;
}

void PageEditor::bringTextToFront(int index)
{
    if (index <= 0 || index >= textCount())
        return;
    m_page->moveTextToFront(index);
    m_composer.moveTextViewToFront(index);
    std::rotate(m_textBoxes.begin(), m_textBoxes.begin() + index, m_textBoxes.begin() + index + 1);
    if (m_selText == index)
        m_selText = 0;
    else if (m_selText >= 0 && m_selText < index)
        ++m_selText;
}

// ---------------------------------------------------------------------------------------------
// Pointer

void PageEditor::leftPress(const QPoint &p)
{
    // Sent before the page test, so a press in an editor without a page is still reported.
    emit pressed(m_id);
    m_active = true;
    if (!m_page)
        return;
    const Hit h = hitTest(p);
    if (h.text < 0 && h.layer < 0)
        return;
    m_dragging = true;
    if (h.text >= 0) {
        // An item already in front keeps the stacking as it is, so repainting its frame is enough;
        // otherwise the page is composed again.
        const bool front = h.text == 0;
        bringTextToFront(h.text);
        m_textReach = textView(0)->reach();
        if (front)
            emit changed(m_textBoxes[0].frameBounds());
        else
            recompose();
        return;
    }
    const bool front = h.layer == 0;
    bringLayerToFront(h.layer);
    CPlacementBox &box = m_layerBoxes[0];
    // A template layer the customer may not move pans its photo instead.
    const bool pan = layerView(0)->isFixed();
    // Set on every left press, to false as well, because leftRelease does not reset it and an
    // earlier pan would otherwise carry over to this drag.
    box.setPanInsteadOfMove(pan);
    if (pan)
        box.forceMoving();
    if (front)
        emit changed(box.frameBounds());
    else
        recompose();
}

void PageEditor::rightPress(const QPoint &p)
{
    emit pressed(m_id);
    m_active = true;
    m_dragging = m_page != nullptr;
    if (!m_page)
        return;
    const Hit h = hitTest(p);
    if (h.layer >= 0) {
        const bool front = h.layer == 0;
        bringLayerToFront(h.layer);
        if (front)
            emit changed(m_layerBoxes[0].frameBounds());
        else
            recompose();
        if (takesPhoto(layerView(0)->kind())) {
            // With the right button the photo is panned inside its layer, even where the left
            // button would move the layer. Kinds without a photo are only selected, and switching
            // m_dragging off keeps the following moves and the release from acting on them.
            m_layerBoxes[0].setPanInsteadOfMove(true);
            m_layerBoxes[0].forceMoving();
        } else {
            m_dragging = false;
        }
        return;
    }
    if (h.text >= 0) {
        // selected where it lies, without coming to the front
        m_textReach = textView(h.text)->reach();
        emit changed(m_textBoxes[size_t(h.text)].frameBounds());
    }
}

void PageEditor::pointerMove(const QPoint &q)
{
    if (!m_dragging || !m_page)
        return;
    if (m_selLayer >= 0) {
        CPlacementBox &box = m_layerBoxes[size_t(m_selLayer)];
        CLayerView *v = layerView(m_selLayer);
        // Taken before the drag step changes the box, since the old frame has to be repainted
        // along with the new one.
        const QRect frameBefore = box.frameBounds();
        box.dragStep(q);
        if (box.panInsteadOfMove()) {
            const QPoint d = box.panStep();
            if (d.isNull())
                return;
            v->pan(d.x(), d.y());
        } else {
            // the photo keeps its decode during the drag; a resize fits it again on release
            v->setGeometry(box.currentRect(), box.angle());
        }
        redrawLayer(m_selLayer, frameBefore);
        return;
    }
    if (m_selText >= 0) {
        CPlacementBox &box = m_textBoxes[size_t(m_selText)];
        const QRect frameBefore = box.frameBounds();
        box.dragStep(q);
        if (box.mode() == CPlacementBox::Mode::Resizing) {
            // the text is scaled to its box when the drag ends; meanwhile the frame follows
            emit changed(frameBefore | box.frameBounds());
            return;
        }
        CTextView *v = textView(m_selText);
        v->setAngle(box.angle());
        v->setCorner(box.currentRect().topLeft());
        redrawText(m_selText, frameBefore);
    }
}

void PageEditor::leftRelease(const QPoint &p)
{
    Q_UNUSED(p);
    if (!m_dragging)
        return;
    m_dragging = false;
    if (!m_page)
        return;
    const QSize size = image().size();
    if (m_selLayer >= 0) {
        CPlacementBox &box = m_layerBoxes[size_t(m_selLayer)];
        CLayerView *v = layerView(m_selLayer);
        // Mode and pan flag are read before endDrag, which closes the gesture they describe.
        const bool resized = box.mode() == CPlacementBox::Mode::Resizing;
        const bool panned = box.panInsteadOfMove();
        box.endDrag();
        // A pan shifted only the photo within the layer, so the geometry stays untouched. A resize
        // has to prepare the photo again, because the drag went on with the picture decoded for
        // the old size.
        if (!panned) {
            v->setGeometry(box.currentRect(), box.angle());
            if (resized)
                v->preparePhoto();
        }
        if (box.isOffPage(size)) {
            // Dragging a layer off the page deletes it. deleteLayer leaves the selection alone, so
            // it is cleared here, and the early return keeps the code below from using an index
            // that now names another layer or none.
            deleteLayer(m_selLayer);
            m_selLayer = -1;
            recompose();
            commit(QStringLiteral("删除图层"));
            return;
        }
        redrawLayer(m_selLayer, QRect());
        if (resized && v->record()->hasPhoto() && !isStampKind(v->kind()))
            m_session->updatePrintSize(*v->record(), v->drawnSize(), m_pageSize.width());
        commit(resized ? QStringLiteral("缩放图层") : QStringLiteral("移动图层"));
        return;
    }
    if (m_selText >= 0)
        endTextDrag(size);
}

// Finishes a text drag for both buttons. The old width is read first, because the resize factor is
// the new box width over the width the text had before.
void PageEditor::endTextDrag(const QSize &size)
{
    CPlacementBox &box = m_textBoxes[size_t(m_selText)];
    CTextView *v = textView(m_selText);
    const bool resized = box.mode() == CPlacementBox::Mode::Resizing;
    const QRect frameBefore = box.frameBounds();
    const int oldWidth = v->box().width();
    box.endDrag();
    v->setAngle(box.angle());
    // The corner is worked out from the centre: a box of 100 x 40 centred at (200, 150) puts it at
    // (150, 130).
    v->setCorner(QPoint(box.centre().x() - box.width() / 2, box.centre().y() - box.height() / 2));
    if (resized && oldWidth > 0 && box.width() > 0) {
        // a text is resized by its font: its sizes scale with the box
        v->copyBack();
        CTextRecord *r = v->record();
        // From 200 to 300 pixels wide the factor is 1.5, so a font size of 20 becomes 30 and a
        // line space of 4 becomes 6. The font size is held between 1 and 2000. The width test
        // above keeps the division from meeting zero.
        const double f = double(box.width()) / oldWidth;
        r->fontsize = float(std::clamp(r->fontsize * f, 1.0, 2000.0));
        r->linespace = float(r->linespace * f);
        r->linewidth = float(r->linewidth * f);
        v->fromRecord();
        v->setCorner(box.currentRect().topLeft());
        updateTextBox(m_selText);
    }
    if (box.isOffPage(size)) {
        deleteText(m_selText);
        m_selText = -1;
        recompose();
        commit(QStringLiteral("删除文字"));
        return;
    }
    updateTextBox(m_selText);
    redrawText(m_selText, frameBefore);
    commit(QStringLiteral("移动文字"));
}

void PageEditor::rightRelease(const QPoint &p)
{
    Q_UNUSED(p);
    // Remembered before the flag is cleared: a right press that only selected a layer has already
    // switched dragging off, and must not commit here.
    const bool was = m_dragging;
    m_dragging = false;
    if (!m_page || !was)
        return;
    if (m_selLayer >= 0) {
        CPlacementBox &box = m_layerBoxes[size_t(m_selLayer)];
        box.endDrag();
        box.setPanInsteadOfMove(false);
        recompose();
        commit(QStringLiteral("移动照片"));
        return;
    }
    if (m_selText >= 0)
        endTextDrag(image().size());
}

void PageEditor::doubleClick(const QPoint &p)
{
    emit pressed(m_id);
    m_active = true;
    if (!m_page)
        return;
    // Ends the drag that the preceding press began, so the moves and the release after the dialog
    // do nothing. A double click on a text edits it, on a photo layer it asks for a file, and on
    // an empty place it adds nothing.
    m_dragging = false;
    const Hit h = hitTest(p);
    if (h.layer < 0) {
        if (h.text >= 0)
            addOrEditText(p);
        return;
    }
    if (takesPhoto(layerView(h.layer)->kind()))
        importPhoto(h.layer);
}

void PageEditor::nudge(int direction)
{
    if (!m_page || m_dragging || (m_selLayer < 0 && m_selText < 0))
        return;
    // Directions 0 to 3 are left, up, right and down.
    static const QPoint steps[4] = {QPoint(-1, 0), QPoint(0, -1), QPoint(1, 0), QPoint(0, 1)};
    if (direction < 0 || direction > 3)
        return;
    // The selected item is pressed at its centre, moved one pixel and released; the press goes to
    // that item even where another lies over its centre.
    const bool text = m_selText >= 0;
    const int index = text ? m_selText : m_selLayer;
    if (text) {
        bringTextToFront(index);
        m_textReach = textView(0)->reach();
    } else {
        // Both calls carry the selection to index 0 along with the item, which is why box 0 is
        // used below.
        bringLayerToFront(index);
    }
    CPlacementBox &box = text ? m_textBoxes[0] : m_layerBoxes[0];
    const QPoint start = box.centre();
    // Called for its effect on the box, which starts the drag at this point; the result is not
    // needed. forceMoving then settles that the step moves the item, whatever part of the box was
    // hit.
    box.hit(start);
    box.forceMoving();
    box.setPanInsteadOfMove(!text && layerView(0)->isFixed());
    m_dragging = true;
    if (index != 0)
        recompose();
    // Going through the ordinary move and release gives a key press the same rules as a drag: a
    // fixed layer pans its photo, an item pushed off the page is deleted, and each press that
    // changes something is its own undo step.
    pointerMove(start + steps[direction]);
    leftRelease(start + steps[direction]);
}

// ---------------------------------------------------------------------------------------------
// Items

void PageEditor::deleteLayer(int index)
{
    if (index < 0 || index >= layerCount())
        return;
    // The view goes before the record it refers to. This neither asks whether the layer may be
    // deleted nor touches the selection, the picture or the history; callers see to all of that.
    m_composer.removeLayerView(index);
    m_layerBoxes.erase(m_layerBoxes.begin() + index);
    m_page->takeLayer(index);
}

void PageEditor::deleteText(int index)
{
    if (index < 0 || index >= textCount())
        return;
    m_composer.removeTextView(index);
    m_textBoxes.erase(m_textBoxes.begin() + index);
    m_page->takeText(index);
}

void PageEditor::addOrEditText(const QPoint &at)
{
    if (!m_page || m_page->noedit == 1 || !m_dialogs)
        return;
    const DisplayScale s = scale();
    if (m_selText < 0) {
        CTextRecord record;
        CTextView::initNewRecord(record);
        const QPoint where = coords::toRecord(at + m_composer.origin(), s);
        record.offsetpt = where;
        if (!m_dialogs->editText(record, true, where))
            return;
        m_page->insertText(0, std::make_unique<CTextRecord>(record));
        m_composer.insertTextView(0);
        m_textBoxes.insert(m_textBoxes.begin(), CPlacementBox());
        updateTextBox(0);
        m_selLayer = -1;
        m_selText = 0;
        recompose();
        commit(QStringLiteral("添加文字"));
        return;
    }
    CTextView *v = textView(m_selText);
    v->copyBack();
    CTextRecord record = *v->record();
    if (!m_dialogs->editText(record, false, record.offsetpt))
        return;
    *v->record() = record;
    v->fromRecord();
    updateTextBox(m_selText);
    recompose();
    commit(QStringLiteral("编辑文字"));
}

void PageEditor::copyLayer()
{
    if (!m_page)
        return;
    if (m_selLayer < 0 && m_selText >= 0) {
        CTextView *v = textView(m_selText);
        v->copyBack();
        auto copy = std::make_unique<CTextRecord>(*v->record());
        copy->offsetpt = recordCorner();
        m_page->insertText(0, std::move(copy));
        m_composer.insertTextView(0);
        m_textBoxes.insert(m_textBoxes.begin(), CPlacementBox());
        updateTextBox(0);
        m_selText = 0;
        recompose();
        commit(QStringLiteral("复制文字"));
        return;
    }
    if (m_selLayer < 0)
        return;
    CLayerView *v = layerView(m_selLayer);
    CLayerRecord *r = v->record();
    if (!r->canCopy()) {
        prompter().inform(kTip, QString::fromUtf16(kFixedLayerNoCopy));
        return;
    }
    v->copyBack();
    auto copy = std::make_unique<CLayerRecord>(*r);
    copy->uploadindex = -1;
    copy->bkfile.clear();
    if (!isStampKind(r->layerclass)) {
        copy->photofile.clear();
        copy->photobytes = -1;
        copy->phototaken.clear();
    }
    const QPoint c = recordCorner();
    copy->posrect = {c.x(), c.y(), c.x() + r->posrect.width(), c.y() + r->posrect.height()};
    copy->oposrect = {c.x(), c.y(), c.x() + r->oposrect.width(), c.y() + r->oposrect.height()};
    // A copy of a template layer is the customer's own: it can be moved and deleted.
    if (copy->reservation == 1 && copy->resmodif != 1) {
        copy->reservation = 0;
        copy->resmodif = 0;
    }
    m_page->insertLayer(0, std::move(copy));
    CLayerView *nv = m_composer.insertLayerView(0);
    nv->prepare();
    m_layerBoxes.insert(m_layerBoxes.begin(), CPlacementBox());
    updateBox(0);
    m_selLayer = 0;
    m_selText = -1;
    recompose();
    commit(QStringLiteral("复制图层"));
}

void PageEditor::deleteItem()
{
    if (!m_page)
        return;
    if (m_selText >= 0 || m_selLayer >= 0) {
        if (!prompter().askYesNo(kTip, kDeleteOne, Prompter::No))
            return;
        if (m_selText >= 0) {
            deleteText(m_selText);
            m_selText = -1;
        } else {
            if (!layerView(m_selLayer)->record()->canDelete()) {
                prompter().inform(kTip, QString::fromUtf16(kFixedLayerNoDelete));
                return;
            }
            deleteLayer(m_selLayer);
            m_selLayer = -1;
        }
        recompose();
        commit(QStringLiteral("删除"));
        return;
    }
    if (!prompter().askYesNo(kTip, kDeleteAll, Prompter::No))
        return;
    for (int i = layerCount() - 1; i >= 0; --i)
        if (layerView(i)->record()->canDelete())
            deleteLayer(i);
    for (int i = textCount() - 1; i >= 0; --i)
        deleteText(i);
    if (m_page->background) {
        m_page->background.reset();
        m_page->backgroundImage = QImage();
        m_page->bdiy = 0;
    }
    recompose();
    commit(QStringLiteral("删除全部"));
}

// Shared path of zooming and turning: apply the view's change, fit the photo again, renew the box,
// compose, commit. With no layer selected, or in the middle of a drag, nothing happens.
void PageEditor::changeSelectedLayer(void (CLayerView::*change)(), const QString &what)
{
    CLayerView *v = layerView(m_selLayer);
    if (!v || m_dragging)
        return;
    (v->*change)();
    v->preparePhoto();
    // a turn of the whole layer turns its box too
    updateBox(m_selLayer);
    recompose();
    commit(what);
}

void PageEditor::zoomIn()
{
    changeSelectedLayer(&CLayerView::zoomIn, QStringLiteral("放大照片"));
}

void PageEditor::zoomOut()
{
    changeSelectedLayer(&CLayerView::zoomOut, QStringLiteral("缩小照片"));
}

void PageEditor::turnLeft()
{
    changeSelectedLayer(&CLayerView::turnLeft, QStringLiteral("向左旋转"));
}

void PageEditor::turnRight()
{
    changeSelectedLayer(&CLayerView::turnRight, QStringLiteral("向右旋转"));
}

void PageEditor::restoreBackground()
{
    if (!m_page || !m_page->background)
        return;
    m_page->background.reset();
    m_page->backgroundImage = QImage();
    m_page->bdiy = 0;
    recompose();
    commit(QStringLiteral("恢复背景"));
}

// ---------------------------------------------------------------------------------------------
// Photos

bool PageEditor::importPhoto(int index)
{
    CLayerView *v = layerView(index);
    if (!v || !m_page)
        return false;
    const QStringList files =
        pickers().openFiles(QString(), QString(), QStringLiteral("图片文件(*.jpg);;(*.bmp)"), false);
    if (files.isEmpty())
        return false;
    const QString file = files.first();
    // A file that is no picture is named at once, before any question about its size.
    if (!photofilecheck::isPhoto(file)) {
        prompter().inform(kTip, photofilecheck::refusalMessage({file}));
        return false;
    }
    if (fileBytes(file) < kSmallPhotoBytes && !prompter().askYesNo(kImportant, kSmallPhoto, Prompter::No))
        return false;
    if (samePath(v->record()->photofile, file) || samePath(v->photoPath(), file))
        return true;
    return placePhoto(index, file);
}

bool PageEditor::placePhoto(int index, const QString &file)
{
    CLayerView *v = layerView(index);
    const QString backup = m_session->backupPhoto(file);
    if (backup.isEmpty()) {
        prompter().inform(kTip, kBackupFailed);
        return false;
    }
    v->setPhoto(backup);
    v->record()->photofile = file;
    photofind::remember(*v->record(), file);
    v->preparePhoto();
    m_selText = -1;
    m_selLayer = index;
    bringLayerToFront(index);
    v = layerView(0);
    v->copyBack();
    m_session->appendPhotoRecord(*v->record(), m_pageIndex, 0, v->drawnSize(), m_pageSize.width());
    m_selLayer = 0;
    recompose();
    commit(QStringLiteral("放入照片"));
    return true;
}

void PageEditor::drop(int type, const QString &path, const QPoint &corner, const QPoint &release)
{
    if (!m_page || m_page->noedit == 1 || m_dragging)
        return;
    switch (type) {
    case DropPhoto:
        dropPhoto(path, corner, release);
        break;
    case DropArtFrame:
        dropArtFrame(path, corner);
        break;
    case DropMask:
        dropMask(path, corner);
        break;
    case DropStamp:
        dropStamp(path, corner);
        break;
    case DropText:
        // a dropped text is always a new item
        m_selText = -1;
        addOrEditText(corner);
        break;
    case DropPagePicture:
    case DropGradient:
    case DropColor:
        if (mayHideFixedPhotos())
            dropBackground(type, path);
        break;
    case DropBackgroundPicture: {
        QString item;
        if (mayHideFixedPhotos() && fetchLibraryItem(type, path, &item, nullptr))
            dropBackground(type, item);
        break;
    }
    default:
        break;
    }
}

void PageEditor::dropPhoto(const QString &path, const QPoint &corner, const QPoint &release)
{
    if (fileBytes(path) < kSmallPhotoBytes && !prompter().askYesNo(kImportant, kSmallPhoto, Prompter::No))
        return;
    for (int i = 0; i < layerCount(); ++i) {
        const CLayerView *v = layerView(i);
        if (hiddenFixed(v) || isStampKind(v->kind()) || !quadContains(m_layerBoxes[size_t(i)], release))
            continue;
        if (samePath(v->record()->photofile, path))
            continue; // the frame shows this photo already: the next one below takes it
        placePhoto(i, path);
        return;
    }
    if (m_session->ptstyle() != 0) {
        if (mayHideFixedPhotos())
            dropBackground(DropPagePicture, path);
        return;
    }
    // Outside every frame: a new framed photo layer in the default frame.
    const QString thumb = m_session->dataPath() + QStringLiteral("artframe/yuanframe/thumb/yjf-0.gif");
    QString package;
    if (!fetchLibraryItem(DropArtFrame, thumb, &package, nullptr))
        return;
    const QString backup = m_session->backupPhoto(path);
    if (backup.isEmpty()) {
        prompter().inform(kTip, kBackupFailed);
        return;
    }
    CLayerRecord *r = addLayer(framedPhotoLayer(package, corner), false);
    CLayerView *v = layerView(0);
    v->setPhoto(backup, true);
    r->photofile = path;
    photofind::remember(*r, path);
    v->preparePhoto();
    updateBox(0);
    v->copyBack();
    m_session->appendPhotoRecord(*r, m_pageIndex, 0, v->drawnSize(), m_pageSize.width());
    recompose();
    commit(QStringLiteral("放入照片"));
}

// Turns a library thumbnail into its local item, fetching it and, for frames and stamps, unpacking
// it. Below the data directory, "artframe/yuanframe/thumb/yjf-0.gif" leads to
// "artframe/yuanframe/image/yjf-0.zip" and the folder "artframe/yuanframe/image/yjf-0/". The part
// after the library folder also forms the server address. The output paths are to be used only
// when it returns true.
bool PageEditor::fetchLibraryItem(int type, const QString &thumb, QString *itemPath, QString *unpackFolder)
{
    if (!m_dialogs)
        return false;
    struct Library
    {
        int type;
        const char *folder;    // below the data directory
        const char *urlFolder; // below "/zadadirud/"
        const char *from;      // extension of the thumbnail
        const char *to;        // extension of the item
    };
    static const Library libraries[] = {
        {DropArtFrame, "artframe", "artframe", ".gif", ".zip"},
        {DropMask, "maskframe", "maskframe", ".jpg", ".bmp"},
        {DropStamp, "sigil", "sigil", ".jpg", ".zip"},
        {DropBackgroundPicture, "backphoto", "backescape", nullptr, nullptr},
    };
    const Library *lib = nullptr;
    for (const Library &l : libraries)
        if (l.type == type)
            lib = &l;
    if (!lib)
        return false;
    // The thumbnail lies inside its library's folder; the item's path and address follow from
    // its place there, so nothing outside the folder is named.
    const QString root = m_session->dataPath() + QString::fromLatin1(lib->folder) + QLatin1Char('/');
    const QString normal = paths::normalize(thumb);
    if (!paths::liesInside(normal, root))
        return false;
    QString local = replaceBelow(normal, int(root.size()), QStringLiteral("thumb"), QStringLiteral("image"));
    // The extension is matched without regard to case, so "A.GIF" becomes "A.zip". Background
    // pictures have no extension pair and keep their own.
    if (lib->from && local.endsWith(QLatin1String(lib->from), Qt::CaseInsensitive))
        local = local.left(local.size() - qsizetype(qstrlen(lib->from))) + QLatin1String(lib->to);
    const QString relative = local.mid(root.size());
    if (relative.isEmpty() || relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    const QString url =
        m_session->server().url(QStringLiteral("/zadadirud/%1/%2").arg(QString::fromLatin1(lib->urlFolder), relative));
    // the item's folder exists once the library has listed it; a drop must not depend on that
    paths::makePath(local.left(local.lastIndexOf(QLatin1Char('/')) + 1));
    bool isNew = false;
    if (!m_dialogs->fetchItem(url, local, &isNew))
        return false;
    if (type == DropArtFrame || type == DropStamp) {
        const QString folder = local.left(local.lastIndexOf(QLatin1Char('.'))) + QLatin1Char('/');
        // a package is unpacked when it is new, and again when an earlier unpack left nothing
        if ((isNew || !QFileInfo(folder).isDir()) && !m_dialogs->unpackItem(local, folder))
            return false;
        if (unpackFolder)
            *unpackFolder = folder;
    }
    *itemPath = local;
    return true;
}

// Puts a new layer in front in all three lists and selects it. The pictures are loaded before the
// aspect is taken from them, and the box is read last, from the final geometry. The page owns the
// record; the returned pointer is for filling in more. Composing and committing are left to the
// caller.
CLayerRecord *PageEditor::addLayer(std::unique_ptr<CLayerRecord> record, bool pictureAspect)
{
    CLayerRecord *r = m_page->insertLayer(0, std::move(record));
    CLayerView *v = m_composer.insertLayerView(0);
    v->loadPictures();
    if (pictureAspect)
        v->takePictureAspect();
    v->prepare();
    m_layerBoxes.insert(m_layerBoxes.begin(), CPlacementBox());
    updateBox(0);
    m_selLayer = 0;
    m_selText = -1;
    return r;
}

namespace {
// `box` in window pixels; `origin` is where the window's top-left corner lies on the page.
std::unique_ptr<CLayerRecord> newLayer(int kind, const QRect &box, const DisplayScale &s, const QPoint &origin,
                                       int layid)
{
    auto r = std::make_unique<CLayerRecord>();
    r->layerclass = kind;
    r->uploadindex = -1;
    r->layid = layid;
    r->oposrect = r->posrect = coords::toRecord(PixRect::fromQRect(box.translated(origin)), s);
    return r;
}
} // namespace

std::unique_ptr<CLayerRecord> PageEditor::framedPhotoLayer(const QString &packagePath, const QPoint &corner)
{
    const QSize size = image().size();
    const int side = std::min(size.width(), size.height()) / 2;
    auto r = newLayer(LAYER_PHOTO, QRect(corner, QSize(side, side)), scale(), m_composer.origin(), layerCount());
    const QString gif = packagePath.left(packagePath.size() - 4) + QStringLiteral(".gif");
    const QFileInfo info(gif);
    r->maskfile = gif;
    r->purlid = info.completeBaseName();
    r->purlpathname = paths::withSlash(info.path());
    return r;
}

void PageEditor::dropArtFrame(const QString &path, const QPoint &corner)
{
    QString package, folder;
    if (!fetchLibraryItem(DropArtFrame, path, &package, &folder))
        return;
    const QString name = QFileInfo(package).completeBaseName();
    const QString png = paths::resolveNoCase(folder, name + QStringLiteral("_p.png"));
    const QString jpg = paths::resolveNoCase(folder, name + QStringLiteral("_p.jpg"));
    const QRect box(corner, QSize(180, 120));
    if (QFileInfo(png).isFile()) {
        auto r = newLayer(LAYER_ARTFRAME, box, scale(), m_composer.origin(), layerCount());
        r->maskfile = png;
        r->reservation = 1;
        r->resmodif = 1;
        addLayer(std::move(r), true);
    } else if (QFileInfo(jpg).isFile()) {
        auto r = newLayer(LAYER_MASKPHOTO, box, scale(), m_composer.origin(), layerCount());
        r->maskfile = paths::resolveNoCase(folder, name + QStringLiteral(".bmp"));
        r->reservation = 1;
        r->resmodif = 1;
        addLayer(std::move(r), true);
    } else {
        addLayer(framedPhotoLayer(package, corner), false);
    }
    recompose();
    commit(QStringLiteral("添加边框"));
}

void PageEditor::dropMask(const QString &path, const QPoint &corner)
{
    QString picture;
    if (!fetchLibraryItem(DropMask, path, &picture, nullptr))
        return;
    auto r = newLayer(LAYER_MASKPHOTO, QRect(corner, QSize(180, 120)), scale(), m_composer.origin(), layerCount());
    r->maskfile = picture;
    addLayer(std::move(r), true);
    recompose();
    commit(QStringLiteral("添加蒙板"));
}

void PageEditor::dropStamp(const QString &path, const QPoint &corner)
{
    QString package, folder;
    if (!fetchLibraryItem(DropStamp, path, &package, &folder))
        return;
    // The stamp's picture is the package's name with ".png": unpacked into the package's folder,
    // or lying beside the package.
    const QString beside = package.left(package.size() - 4) + QStringLiteral(".png");
    const QString inside = paths::resolveNoCase(folder, QFileInfo(beside).fileName());
    const QString picture = QFileInfo(inside).isFile() ? inside : beside;
    const QString fileName = QFileInfo(picture).fileName();
    const bool black = fileName.size() >= 9 && fileName.startsWith(QLatin1String("black"));
    const QSize size = image().size();
    const int side = std::min(size.width(), size.height()) / 4;
    auto r = newLayer(black ? LAYER_BLACKSTAMP : LAYER_STAMP, QRect(corner, QSize(side, side)), scale(),
                      m_composer.origin(), layerCount());
    r->maskfile = picture;
    r->reservation = 1;
    r->resmodif = 1;
    addLayer(std::move(r), true);
    recompose();
    commit(QStringLiteral("添加图章"));
}

bool PageEditor::mayHideFixedPhotos()
{
    // A page that holds a replaced background already hides its template frames.
    if (!m_page || m_page->background)
        return true;
    bool photos = false;
    for (int i = 0; i < layerCount() && !photos; ++i) {
        const CLayerView *v = layerView(i);
        photos = v->isFixed() && v->record()->hasPhoto();
    }
    return !photos || prompter().askYesNo(kTip, kHideFixedFrames, Prompter::No);
}

void PageEditor::dropBackground(int type, const QString &path)
{
    if (path.isEmpty())
        return;
    QString backup;
    if (type == DropPagePicture) {
        backup = m_session->backupPhoto(path);
        if (backup.isEmpty()) {
            prompter().inform(kTip, kBackupFailed);
            return;
        }
    }
    if (!m_page->background) {
        m_page->background = std::make_unique<CLayerRecord>();
        m_page->bdiy = 1;
    }
    CLayerRecord &r = *m_page->background;
    r = CLayerRecord();
    r.layerclass = type;
    r.maskfile = path;
    r.uploadindex = -1;
    if (type == DropPagePicture) {
        r.photofile = path;
        r.bkfile = backup;
        photofind::remember(r, path);
    } else if (type == DropBackgroundPicture) {
        r.bkfile = path;
    }
    m_page->bdiy = 1;
    m_page->backgroundImage = CPageComposer::backgroundRecordImage(r, image().size());
    if (type == DropPagePicture)
        m_session->appendPhotoRecord(r, m_pageIndex, 0, image().size(), m_pageSize.width());
    m_selLayer = m_selText = -1;
    recompose();
    commit(QStringLiteral("更换背景"));
}
