#include "textlayout.h"

#include "editformat.h"
#include "renderlimits.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace textlayout {

namespace {
// Truncated toward zero and kept within the coordinate range (not a number gives 0).
int saturated(double v)
{
    // Clamping comes before the cast because converting a double outside the int range is
    // undefined in C++.
    return int(renderlimits::clampFinite(v, renderlimits::kMaxCoordinate));
}

bool isInstalled(const QString &family)
{
    return !family.isEmpty() && QFontDatabase::hasFamily(family);
}

// Face names of Chinese fonts that are written in Latin letters.
bool isLatinNamedChineseFace(const QString &face)
{
    static const char *const names[] = {
        "simsun",  "nsimsun", "simhei", "kaiti",   "kaiti_gb2312", "fangsong",   "fangsong_gb2312", "microsoft yahei",
        "youyuan", "lisu",    "stsong", "stheiti", "stkaiti",      "stfangsong", "mingliu",         "pmingliu"};
    // The list is in lower case, so the name is trimmed and lowered to match: " SimSun " is found
    // as "simsun".
    const QString f = face.trimmed().toLower();
    for (const char *n : names)
        if (f == QLatin1String(n))
            return true;
    return false;
}

bool isChineseFace(const QString &face)
{
    // One character from U+2E80 upward is enough, so Japanese and Korean names count as well and
    // get the CJK fallback.
    for (const QChar c : face)
        if (c.unicode() >= 0x2e80)
            return true;
    return isLatinNamedChineseFace(face);
}
} // namespace

QString cjkFamily()
{
    // The first call decides, and an empty result is kept too: fonts installed later are not
    // noticed until the program restarts.
    static const QString family = [] {
        static const char *const preferred[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC",    "Source Han Sans SC",
                                                "WenQuanYi Zen Hei",   "Droid Sans Fallback", "AR PL UMing CN"};
        for (const char *p : preferred)
            if (isInstalled(QString::fromLatin1(p)))
                return QString::fromLatin1(p);
        const QStringList all = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        return all.isEmpty() ? QString() : all.first();
    }();
    return family;
}

QString sansFamily()
{
    static const QString family = [] {
        QFont f;
        f.setStyleHint(QFont::SansSerif);
        f.setFamilies({QStringLiteral("sans-serif")});
        // QFontInfo gives the family the font system really matched, not the generic name asked
        // for.
        const QString resolved = QFontInfo(f).family();
        if (!resolved.isEmpty())
            return resolved;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QString resolveFamily(const QString &face)
{
    if (isInstalled(face))
        return face;
    if (isChineseFace(face)) {
        const QString cjk = cjkFamily();
        if (!cjk.isEmpty())
            return cjk;
    }
    return sansFamily();
}

const QPaintDevice *referenceDevice()
{
    static const QImage device(1, 1, QImage::Format_RGB32);
    return &device;
}

QFont makeFont(const QString &face, double emPixels, int weight, bool italic, bool underline,
               const QPaintDevice *device)
{
    if (!device)
        device = referenceDevice();
    QFont f(resolveFamily(face));
    // point size on the device's resolution: the only way to keep a fractional pixel size
    const int dpi = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    const double em = std::max(renderlimits::clampFinite(emPixels, renderlimits::kMaxTextPixels), 0.01);
    f.setPointSizeF(em * 72.0 / dpi);
    f.setBold(weight != 100);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Qt drops hinting by default once the screen has more than one device pixel per pixel: the
    // page's texts (and so its previews) would then depend on the screen. Named here, they are
    // drawn the same on every screen, as a screen of one device pixel per pixel draws them.
    f.setHintingPreference(QFont::PreferVerticalHinting);
    // bound to the device's resolution: text paths made from it (outlined text) then have the same
    // pixel size as text drawn on the device, also on a canvas that carries 300 dpi
    return QFont(f, device);
}

QStringList splitLines(const QString &text)
{
    // "a\r\nb" gives "a" and "b", while "a\nb" gives the single line "ab". An empty text still
    // gives one empty line, so the list is never empty.
    QString t = text;
    t.remove(QLatin1Char('\n'));
    return t.split(QLatin1Char('\r'));
}

QSize measureLine(const QString &line, const QFont &font, double emPixels, const QPaintDevice *device)
{
    if (!device)
        device = referenceDevice();
    QFontMetricsF fm(font, const_cast<QPaintDevice *>(device));
    const QRectF box(0, 0, (line.size() + 11) * emPixels, emPixels);
    const QRectF r = fm.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
    return QSize(saturated(r.width() + 1), saturated(r.height() + 1));
}

QRect textBox(const QPoint &corner, const QList<QSize> &lineSizes, double spacing, double outlineWidth)
{
    // Every line takes the height of the tallest. Sizes 50x20 and 80x22 with spacing 3, no outline
    // and corner (10, 10) give right = 10 + 80 = 90 and bottom = trunc(25 * 2 + 10 + 0.9) = 60, so
    // a box of 80x50.
    int wm = 0, hm = 0;
    for (const QSize &s : lineSizes) {
        wm = std::max(wm, s.width());
        hm = std::max(hm, s.height());
    }
    const double n = double(lineSizes.size());
    // in double precision and then kept within the coordinate range: sizes from a record may be
    // anything
    const int left = saturated(corner.x()), top = saturated(corner.y());
    const int right = saturated(left + std::trunc(2 * outlineWidth + wm + 0.9));
    const int bottom = saturated((hm + spacing) * n + top + 2 * outlineWidth + 0.9);
    return QRect(left, top, right - left, bottom - top);
}

QString formatNumber(double value)
{
    QString s = editformat::formatDecimal2(value);
    // Without the check for a point, a whole number such as "100" would lose its own zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

double readNumber(const QString &text)
{
    return editformat::parseDecimal(text);
}

} // namespace textlayout
