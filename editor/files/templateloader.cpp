#include "templateloader.h"

#include "editformat.h"
#include "paths.h"
#include "profile.h"
#include "recordtable.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace editformat;

namespace {
using L = TemplateLimits;

// Where a page's layers, texts and edit rectangle may lie, and how large its texts may be: within
// the fixed limits, and, when the page picture's size is known, within the picture grown by its
// own size on every side (the display scale is the canvas over the picture, so a tiny picture
// would blow everything else up).
struct PageBounds
{
    qint64 minX = -L::kMaxCoordinate, maxX = L::kMaxCoordinate;
    qint64 minY = -L::kMaxCoordinate, maxY = L::kMaxCoordinate;
    double maxText = L::kMaxTextSize, maxOutline = L::kMaxOutlineWidth;

    bool holdsX(qint64 v) const { return v >= minX && v <= maxX; }
    bool holdsY(qint64 v) const { return v >= minY && v <= maxY; }
    bool holdsSize(double v, double limit) const { return std::isfinite(v) && std::abs(v) <= limit; }
};

// The bounds of a page from its picture; none when the picture is beyond the limits or is no
// regular file (a FIFO would hang whoever opens it). A missing or unreadable picture is drawn as
// the placeholder: only the fixed limits then apply.
std::optional<PageBounds> pageBounds(const QString &picture)
{
    PageBounds b;
    const QFileInfo info(picture);
    if (!info.exists())
        return b;
    if (!info.isFile())
        return std::nullopt;
    const QSize size = QImageReader(picture).size();
    if (!size.isValid())
        return b;
    if (size.width() <= 0 || size.height() <= 0 || size.width() > L::kMaxPageSide || size.height() > L::kMaxPageSide)
        return std::nullopt;
    const qint64 w = size.width(), h = size.height();
    b.minX = std::max(b.minX, -w);
    b.maxX = std::min(b.maxX, 2 * w);
    b.minY = std::max(b.minY, -h);
    b.maxY = std::min(b.maxY, 2 * h);
    b.maxText = std::min(b.maxText, double(h));
    b.maxOutline = std::min(b.maxOutline, double(h));
    return b;
}

QString readText(const QString &ini, const QString &section, const QString &key, const QString &def = QString())
{
    return Profile::readString(ini, section, key, def, kTextBuffer);
}

// The mask path of a layer: a name inside the template folder. A name that would leave the folder
// is treated like a missing key, so the layer has no picture.
QString maskPath(const QString &folder, const QString &value)
{
    const QString name = paths::normalize(value);
    return paths::resolveNoCase(folder, paths::isSafeRelative(name) ? name : QStringLiteral("0"));
}

// Null when the layer lies beyond `bounds` or is larger than a layer may be.
std::unique_ptr<CLayerRecord> loadLayer(const QString &folder, const QString &ini, const QString &section, int j,
                                        const PageBounds &bounds)
{
    auto l = std::make_unique<CLayerRecord>();
    l->reservation = 1;
    l->layid = j - 1;
    const int y = Profile::readInt(ini, section, QStringLiteral("y"));
    const int x = Profile::readInt(ini, section, QStringLiteral("x"));
    qint64 right = 0; // x + width may pass the int range
    qint64 bottom = 0;
    const int width = Profile::readInt(ini, section, QStringLiteral("width"));
    if (width > 0) {
        right = qint64(x) + width;
        bottom = qint64(y) + Profile::readInt(ini, section, QStringLiteral("height"));
    } else {
        right = Profile::readInt(ini, section, QStringLiteral("right"));
        bottom = Profile::readInt(ini, section, QStringLiteral("bottom"));
    }
    if (!bounds.holdsX(x) || !bounds.holdsX(right) || !bounds.holdsY(y) || !bounds.holdsY(bottom) ||
        std::abs(right - x) > L::kMaxLayerSide || std::abs(bottom - y) > L::kMaxLayerSide)
        return nullptr;
    l->anglenum = Profile::readInt(ini, section, QStringLiteral("anglenum"));
    l->oposrect = {x, y, int(right), int(bottom)};
    l->posrect = l->oposrect;
    l->layerclass = Profile::readInt(ini, section, QStringLiteral("layclass"));
    l->resmodif = Profile::readInt(ini, section, QStringLiteral("resmodif"));
    l->maskfile = maskPath(folder, readText(ini, section, QStringLiteral("maskfile"), QStringLiteral("0")));
    return l;
}

// Null when the text lies beyond `bounds` or its sizes are beyond the limits.
std::unique_ptr<CTextRecord> loadText(const QString &ini, const QString &section, const PageBounds &bounds)
{
    auto t = std::make_unique<CTextRecord>();
    t->textstr = decodeTextEscapes(readText(ini, section, QStringLiteral("textstr")));
    t->textalign = Profile::readInt(ini, section, QStringLiteral("textalign"));
    t->fontunderline = static_cast<unsigned char>(Profile::readInt(ini, section, QStringLiteral("fontunderline")));
    t->fontitalic = static_cast<unsigned char>(Profile::readInt(ini, section, QStringLiteral("fontitalic")));
    t->textcolor = Profile::readInt(ini, section, QStringLiteral("textcolor"));
    t->fontsize = float(parseDecimal(readText(ini, section, QStringLiteral("fontsize"), QStringLiteral("12"))));
    t->linespace = float(parseDecimal(readText(ini, section, QStringLiteral("linespace"), QStringLiteral("0"))));
    t->fontname = readText(ini, section, QStringLiteral("fontname"));
    t->fontweight = Profile::readInt(ini, section, QStringLiteral("fontweight"));
    t->offsetpt = parsePoint(readText(ini, section, QStringLiteral("offsetpt")));
    t->angle = Profile::readInt(ini, section, QStringLiteral("angle"));
    t->specific = Profile::readInt(ini, section, QStringLiteral("specific"));
    t->linewidth = float(parseDecimal(readText(ini, section, QStringLiteral("linewidth"), QStringLiteral("0"))));
    t->framecolor = Profile::readInt(ini, section, QStringLiteral("framecolor"), 16777215);
    if (!bounds.holdsSize(t->fontsize, bounds.maxText) || !bounds.holdsSize(t->linespace, bounds.maxText) ||
        !bounds.holdsSize(t->linewidth, bounds.maxOutline) || !bounds.holdsX(t->offsetpt.x()) ||
        !bounds.holdsY(t->offsetpt.y()))
        return nullptr;
    return t;
}
} // namespace

QString TemplateLoader::templateFolder(const QString &dataDir, const QString &tpid)
{
    // The template id arrives in a product link; it must name a folder under "templet/".
    if (!paths::isSafeRelative(tpid))
        return QString();
    QString folder = paths::join(paths::join(dataDir, QStringLiteral("templet")), paths::normalize(tpid));
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString TemplateLoader::frameIniPath(const QString &templateFolder)
{
    // No folder (a refused template id) must not fall back to a file of the working folder.
    if (templateFolder.isEmpty())
        return QString();
    // Templates come from Windows, where "FRAMEINI.INI" is the same file.
    return paths::resolveNoCase(templateFolder, QStringLiteral("frameini.ini"));
}

bool TemplateLoader::acceptsFile(const QString &iniPath)
{
    // a FIFO would block the reader; a file of hundreds of megabytes is no page definition
    const QFileInfo info(iniPath);
    return !info.exists() || (info.isFile() && info.size() <= TemplateLimits::kMaxIniBytes);
}

TemplateMain TemplateLoader::readMain(const QString &iniPath)
{
    const QString main = QStringLiteral("main");
    TemplateMain m;
    if (!acceptsFile(iniPath))
        return m;
    m.pagecount = Profile::readInt(iniPath, main, QStringLiteral("pagecount"), 0);
    m.pagestyle = Profile::readInt(iniPath, main, QStringLiteral("pagestyle"), 1);
    m.pageturn = Profile::readInt(iniPath, main, QStringLiteral("pageturn"), 0);
    m.numlimit = Profile::readInt(iniPath, main, QStringLiteral("numlimit"), 0);
    m.ptstyle = Profile::readInt(iniPath, main, QStringLiteral("ptstyle"), 0);
    m.printcolor = Profile::readInt(iniPath, main, QStringLiteral("printcolor"), 0);
    return m;
}

std::unique_ptr<CPageRecord> TemplateLoader::loadPage(const QString &folder, const QString &ini, int i)
{
    auto page = std::make_unique<CPageRecord>();
    page->tpfile = paths::resolveNoCase(folder, pageImageName(i));
    const std::optional<PageBounds> bounds = pageBounds(page->tpfile);
    if (!bounds)
        return nullptr;
    const QString section = pageSection(i);
    page->noedit = Profile::readInt(ini, section, QStringLiteral("noedit"));
    const int framecount = Profile::readInt(ini, section, QStringLiteral("framecount"));
    page->editrect.left = Profile::readInt(ini, section, QStringLiteral("eleft"));
    page->editrect.top = Profile::readInt(ini, section, QStringLiteral("etop"));
    page->editrect.right = Profile::readInt(ini, section, QStringLiteral("eright"));
    page->editrect.bottom = Profile::readInt(ini, section, QStringLiteral("ebottom"));
    const PixRect &e = page->editrect;
    if (!bounds->holdsX(e.left) || !bounds->holdsX(e.right) || !bounds->holdsY(e.top) || !bounds->holdsY(e.bottom))
        return nullptr;

    // A missing section among the stated items gives a layer or text of defaults; a count beyond
    // the cap is damage, read no further than the file's last such section.
    const recordtable::Reader reader(ini);
    const int layers = reader.count(framecount, kMaxItems, section + u'_').entries;
    for (int j = 1; j <= layers; ++j) {
        auto layer = loadLayer(folder, ini, QStringLiteral("%1_%2").arg(section).arg(j), j, *bounds);
        if (!layer)
            return nullptr;
        page->appendLayer(std::move(layer));
    }

    const int textcount = Profile::readInt(ini, section, QStringLiteral("textcount"));
    const int texts = reader.count(textcount, kMaxItems, section + u'_', QStringLiteral("t")).entries;
    for (int k = 1; k <= texts; ++k) {
        auto text = loadText(ini, QStringLiteral("%1_%2t").arg(section).arg(k), *bounds);
        if (!text)
            return nullptr;
        page->appendText(std::move(text));
    }
    return page;
}

bool TemplateLoader::loadPages(const QString &folder, const QString &iniPath, int pageCount, PageList &pages)
{
    if (!acceptsFile(iniPath))
        return false;
    const ProfileReadScope readScope; // one look at the file on disk for all its keys
    const paths::NoCaseScope names;   // one look at each folder for the names of every page
    if (folder.isEmpty() || iniPath.isEmpty())
        return true;
    const int count = std::min(pageCount, kMaxPages);
    // Every stated layer and text becomes a record, even without its section: a small file could
    // ask for millions. Count them all before building any, and refuse a product beyond the cap of
    // the edit files.
    {
        const recordtable::Reader reader(iniPath);
        qint64 items = 0;
        for (int i = 1; i <= count; ++i) {
            const QString section = pageSection(i);
            const QString prefix = section + u'_';
            items += reader.count(reader.readInt(section, QStringLiteral("framecount")), kMaxItems, prefix).entries;
            items +=
                reader
                    .count(reader.readInt(section, QStringLiteral("textcount")), kMaxItems, prefix, QStringLiteral("t"))
                    .entries;
            if (items > kMaxProductRecords)
                return false;
        }
    }
    // all pages or none: a template with one page beyond the limits is a damaged package
    std::vector<std::unique_ptr<CPageRecord>> loaded;
    for (int i = 1; i <= count; ++i) {
        auto page = loadPage(folder, iniPath, i);
        if (!page)
            return false;
        loaded.push_back(std::move(page));
    }
    for (auto &page : loaded)
        pages.append(std::move(page));
    return true;
}
