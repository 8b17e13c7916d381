#include "preflight.h"

#include "layerrules.h"
#include "pagecomposer.h"
#include "pagelist.h"
#include "pagenavigation.h"
#include "pagerecord.h"
#include "paths.h"
#include "photocache.h"
#include "photofilecheck.h"
#include "printphotoentry.h"
#include "textview.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCentimetresPerInch = 2.54;

bool takesPhoto(int kind)
{
    return kind == LAYER_MASKPHOTO || kind == LAYER_PHOTO || kind == LAYER_ARTFRAME;
}

// A template frame that a replaced background hides is not printed: it needs nothing.
bool hiddenByBackground(const CPageRecord &page, const CLayerRecord &l)
{
    return page.background && l.reservation == 1 && l.resmodif != 1;
}

QString layerName(const CLayerRecord &l, int index)
{
    QString name = takesPhoto(l.layerclass) ? QStringLiteral("照片框%1").arg(index + 1)
                                            : QStringLiteral("装饰图%1").arg(index + 1);
    if (l.hasPhoto())
        name += QStringLiteral(" (%1)").arg(paths::fileName(l.photofile));
    return name;
}

QString textName(const CTextRecord &t)
{
    QString first = t.textstr.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.size() > 12)
        first = first.left(12) + QStringLiteral("…");
    return QStringLiteral("文字“%1”").arg(first);
}

// The file a photo layer shows: its kept copy, or the placed file when there is no copy.
QString shownFile(const CLayerRecord &l)
{
    return l.bkfile.isEmpty() ? l.photofile : l.bkfile;
}

// What is wrong with a photo file; Decoded when nothing. `size` gets its size as shown.
PhotoCache::Status lookAtPhoto(const QString &file, QSize *size)
{
    PhotoCache::Status status = PhotoCache::Status::NoFile;
    *size = PhotoCache::imageSize(file, &status);
    if (status == PhotoCache::Status::Decoded && !photofilecheck::isPhoto(file))
        status = PhotoCache::Status::Damaged;
    return status;
}

PreflightFault photoFault(PhotoCache::Status status)
{
    PreflightFault f;
    if (status == PhotoCache::Status::NoFile) {
        f.kind = PreflightFault::MissingPhoto;
        f.problem = QStringLiteral("照片文件找不到了(可能已被移动、改名或删除)");
    } else {
        f.kind = PreflightFault::UnreadablePhoto;
        f.problem = QStringLiteral("照片文件无法读取(%1)")
                        .arg(status == PhotoCache::Status::TooLarge ? QStringLiteral("文件或尺寸过大")
                                                                    : QStringLiteral("不是完好的图片"));
    }
    return f;
}

QString lowResolutionText(int ppi)
{
    return QStringLiteral("照片精度约%1 ppi,低于%2 ppi,印出来可能模糊").arg(ppi).arg(int(layerrules::kMinPrintPpi));
}

} // namespace

QString Preflight::pageName(int number)
{
    return number == 1 ? QStringLiteral("封面") : PageNavigation::pageText(number);
}

QString Preflight::summary(const QList<PreflightFault> &faults)
{
    return faults.isEmpty() ? QStringLiteral("未发现问题") : QStringLiteral("共发现%1处问题").arg(faults.size());
}

QList<PreflightFault> Preflight::checkPage(const CPageRecord &page, int number, const QSizeF &productInches)
{
    QList<PreflightFault> faults;
    if (page.noedit)
        return faults; // shown as the template made it; nothing there is the customer's
    // Records are in pixels of the template's page picture.
    QSize templatePage = page.tpfile.isEmpty() ? QSize() : PhotoCache::imageSize(page.tpfile);
    if (!templatePage.isValid())
        templatePage = CPageComposer::placeholderSize();
    const QRect pageRect(QPoint(0, 0), templatePage);
    auto add = [&](PreflightFault f, int layer, int text, const QString &item) {
        f.page = number;
        f.layer = layer;
        f.text = text;
        f.where = pageName(number);
        f.item = item;
        faults.append(f);
    };

    for (int i = 0; i < page.layerCount(); ++i) {
        const CLayerRecord &l = *page.layer(i);
        if (hiddenByBackground(page, l))
            continue;
        const QRect box = l.oposrect.toQRect();
        if (takesPhoto(l.layerclass)) {
            if (!l.hasPhoto()) {
                if (l.reservation == 1) {
                    PreflightFault f;
                    f.kind = PreflightFault::EmptyFrame;
                    f.problem = QStringLiteral("照片框还没有放照片");
                    add(f, i, -1, layerName(l, i));
                }
            } else {
                QSize shown;
                const PhotoCache::Status status = lookAtPhoto(shownFile(l), &shown);
                if (status != PhotoCache::Status::Decoded) {
                    add(photoFault(status), i, -1, layerName(l, i));
                } else {
                    // The layer view's fit at the template's own scale: the photo covers the
                    // frame at zoom 1, zoomed and moved inside it as the customer left it.
                    const float zoom = (std::isfinite(l.zoomrate) && l.zoomrate > 0.0f) ? l.zoomrate : 1.0f;
                    const QSize drawn = layerrules::zoomedSize(layerrules::coverFit(shown, box.size()), zoom);
                    const bool quarter = l.layerclass != LAYER_PHOTO && (l.photoangle == 90 || l.photoangle == -90);
                    const double ppi = layerrules::printResolution(shown, drawn, box, QPoint(l.offsetx, l.offsety),
                                                                   quarter, 1.0, 1.0, productInches, templatePage);
                    if (ppi > 0.0 && ppi < layerrules::kMinPrintPpi) {
                        PreflightFault f;
                        f.kind = PreflightFault::LowResolution;
                        f.ppi = int(ppi + 0.5);
                        f.problem = lowResolutionText(f.ppi);
                        add(f, i, -1, layerName(l, i));
                    }
                }
            }
        }
        // What the template placed where it is was laid out by its designer (bleeds included);
        // what the customer added or moved must stay on the page.
        const bool placedByCustomer = l.reservation != 1 || !(l.oposrect == l.posrect);
        if (placedByCustomer && !box.isEmpty()) {
            const QRect bounds = layerrules::boundingRect(box, l.anglenum);
            if (!pageRect.contains(bounds)) {
                PreflightFault f;
                f.kind = PreflightFault::ItemOffPage;
                f.problem = bounds.intersects(pageRect) ? QStringLiteral("有一部分超出了页面,会被裁掉")
                                                        : QStringLiteral("完全在页面之外,不会印出来");
                add(f, i, -1, layerName(l, i));
            }
        }
    }

    // A photo put in as the page's background.
    if (const CLayerRecord *bg = page.background.get();
        bg && bg->layerclass == LAYER_BGPHOTO && !bg->bkfile.isEmpty()) {
        QSize shown;
        const PhotoCache::Status status = lookAtPhoto(bg->bkfile, &shown);
        if (status != PhotoCache::Status::Decoded) {
            const QString name = paths::fileName(bg->photofile.isEmpty() ? bg->bkfile : bg->photofile);
            add(photoFault(status), -1, -1, QStringLiteral("背景照片 (%1)").arg(name));
        }
    }

    for (int i = 0; i < page.textCount(); ++i) {
        CTextRecord *t = page.text(i);
        if (t->textstr.trimmed().isEmpty())
            continue;
        CTextView view(t, DisplayScale{1.0, 1.0});
        view.layout();
        const QRect bounds = layerrules::boundingRect(view.box(), view.angle());
        // The page, not its edit rectangle: a template may set its own texts around that.
        const QRect &room = pageRect;
        if (!room.contains(bounds)) {
            PreflightFault f;
            f.kind = PreflightFault::TextOffPage;
            f.problem = bounds.intersects(room) ? QStringLiteral("文字超出了页面,有一部分印不出来")
                                                : QStringLiteral("文字完全在页面之外,不会印出来");
            add(f, -1, i, textName(*t));
        }
    }
    return faults;
}

QList<PreflightFault> Preflight::checkPages(const PageList &pages, const QSizeF &productInches)
{
    QList<PreflightFault> faults;
    for (int n = 1; n <= pages.pageCount(); ++n)
        faults += checkPage(*pages.page(n), n, productInches);
    return faults;
}

double Preflight::printResolution(const QSize &photo, const QSizeF &inches, bool wholePhoto)
{
    if (photo.isEmpty() || !(inches.width() > 0) || !(inches.height() > 0))
        return 0.0;
    // the print turned like the photo: long side to long side
    const double longPx = std::max(photo.width(), photo.height()), shortPx = std::min(photo.width(), photo.height());
    const double longIn = std::max(inches.width(), inches.height()),
                 shortIn = std::min(inches.width(), inches.height());
    const double a = longPx / longIn, b = shortPx / shortIn;
    return wholePhoto ? std::max(a, b) : std::min(a, b);
}

QList<PreflightFault> Preflight::checkPrintPhotos(const QList<PrintPhotoEntry> &photos)
{
    QList<PreflightFault> faults;
    for (int i = 0; i < photos.size(); ++i) {
        const PrintPhotoEntry &p = photos.at(i);
        PreflightFault f;
        QSize shown;
        const PhotoCache::Status status = lookAtPhoto(p.srcfile, &shown);
        if (status != PhotoCache::Status::Decoded) {
            f = photoFault(status);
        } else {
            const double perInch = p.unit == 1 ? 1.0 / kCentimetresPerInch : 1.0;
            const double ppi = printResolution(shown, QSizeF(p.SizeW * perInch, p.SizeH * perInch), p.operate == 2);
            if (!(ppi > 0.0) || ppi >= layerrules::kMinPrintPpi)
                continue;
            f.kind = PreflightFault::LowResolution;
            f.ppi = int(ppi + 0.5);
            f.problem = lowResolutionText(f.ppi);
        }
        f.printPhoto = i;
        f.where = QStringLiteral("冲印照片");
        f.item = QStringLiteral("第%1张 (%2)").arg(i + 1).arg(paths::fileName(p.srcfile));
        faults.append(f);
    }
    return faults;
}
