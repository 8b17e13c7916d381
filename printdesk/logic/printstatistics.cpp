#include "printstatistics.h"

#include "printcatalogue.h"
#include "printlayout.h"

#include <algorithm>

namespace printstatistics {

namespace {
bool isFree(const QString &code)
{
    return code == QLatin1String(CatalogueEntry::kFreeSizeCode);
}
} // namespace

QList<Group> groups(const QList<PrintPhotoEntry> &photos)
{
    QList<Group> out;
    for (const PrintPhotoEntry &p : photos) {
        Group *joined = nullptr;
        for (Group &g : out) {
            if (g.code != p.productid)
                continue;
            if (!isFree(p.productid) || (g.unit == p.unit && ((g.width == p.SizeW && g.height == p.SizeH) ||
                                                              (g.width == p.SizeH && g.height == p.SizeW)))) {
                joined = &g;
                break;
            }
        }
        if (joined)
            joined->quantity += p.number;
        else
            out.append({p.productid, p.productindex, p.unit, p.SizeW, p.SizeH, p.number});
    }
    return out;
}

QString text(const QList<PrintPhotoEntry> &photos)
{
    QString out = QStringLiteral("统计结果如下:\r\n");
    for (const Group &g : groups(photos))
        out += printlayout::sizeText(g.width, g.height, g.unit) + QStringLiteral("数量:%1\r\n").arg(g.quantity);
    return out;
}

float area(const PrintPhotoEntry &photo)
{
    if (!isFree(photo.productid))
        return 0.0f;
    const float f = photo.unit == 0 ? 0.0254f : 0.01f;
    return photo.SizeW * f * photo.SizeH * f * float(photo.number);
}

QString printList(const QList<PrintPhotoEntry> &photos, const QString &pcode)
{
    struct Sum
    {
        QString code;
        qint64 quantity = 0;
        float area = 0.0f;
    };
    QList<Sum> sums;
    for (const PrintPhotoEntry &p : photos) {
        auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum &s) { return s.code == p.productid; });
        if (it == sums.end()) {
            sums.append({p.productid, 0, 0.0f});
            it = sums.end() - 1;
        }
        it->quantity += p.number;
        it->area += area(p);
    }
    QString out;
    for (auto it = sums.crbegin(); it != sums.crend(); ++it) {
        const QString areaText = isFree(it->code) ? printlayout::numberText(it->area) : QStringLiteral("0");
        // Codes come from the catalogue: joined as they are, never run through arg().
        out += it->code + pcode + u':' + QString::number(it->quantity) + u':' + areaText + u'|';
    }
    return out;
}

} // namespace printstatistics
