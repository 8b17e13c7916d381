#include "templateloader.h"

#include "editformat.h"
#include "paths.h"
#include "profile.h"

#include <algorithm>

using namespace editformat;

namespace {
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

std::unique_ptr<CLayerRecord> loadLayer(const QString &folder, const QString &ini, const QString &section, int j)
{
    auto l = std::make_unique<CLayerRecord>();
    l->reservation = 1;
    l->layid = j - 1;
    const int y = Profile::readInt(ini, section, QStringLiteral("y"));
    const int x = Profile::readInt(ini, section, QStringLiteral("x"));
    int right = 0;
    int bottom = 0;
    const int width = Profile::readInt(ini, section, QStringLiteral("width"));
    if (width > 0) {
        right = x + width;
        bottom = y + Profile::readInt(ini, section, QStringLiteral("height"));
    } else {
        right = Profile::readInt(ini, section, QStringLiteral("right"));
        bottom = Profile::readInt(ini, section, QStringLiteral("bottom"));
    }
    l->anglenum = Profile::readInt(ini, section, QStringLiteral("anglenum"));
    l->oposrect = {x, y, right, bottom};
    l->posrect = l->oposrect;
    l->layerclass = Profile::readInt(ini, section, QStringLiteral("layclass"));
    l->resmodif = Profile::readInt(ini, section, QStringLiteral("resmodif"));
    l->maskfile = maskPath(folder, readText(ini, section, QStringLiteral("maskfile"), QStringLiteral("0")));
    return l;
}

std::unique_ptr<CTextRecord> loadText(const QString &ini, const QString &section)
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

TemplateMain TemplateLoader::readMain(const QString &iniPath)
{
    const QString main = QStringLiteral("main");
    TemplateMain m;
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
    const QString section = pageSection(i);
    page->noedit = Profile::readInt(ini, section, QStringLiteral("noedit"));
    const int framecount = Profile::readInt(ini, section, QStringLiteral("framecount"));
    page->editrect.left = Profile::readInt(ini, section, QStringLiteral("eleft"));
    page->editrect.top = Profile::readInt(ini, section, QStringLiteral("etop"));
    page->editrect.right = Profile::readInt(ini, section, QStringLiteral("eright"));
    page->editrect.bottom = Profile::readInt(ini, section, QStringLiteral("ebottom"));

    for (int j = 1; j <= framecount && j <= kMaxItems; ++j) {
        const QString ls = QStringLiteral("%1_%2").arg(section).arg(j);
        if (j > kFreeItems && !Profile::hasSection(ini, ls))
            break;
        page->appendLayer(loadLayer(folder, ini, ls, j));
    }

    const int textcount = Profile::readInt(ini, section, QStringLiteral("textcount"));
    for (int k = 1; k <= textcount && k <= kMaxItems; ++k) {
        const QString ts = QStringLiteral("%1_%2t").arg(section).arg(k);
        if (k > kFreeItems && !Profile::hasSection(ini, ts))
            break;
        page->appendText(loadText(ini, ts));
    }
    return page;
}

void TemplateLoader::loadPages(const QString &folder, const QString &iniPath, int pageCount, PageList &pages)
{
    const ProfileReadScope readScope; // one look at the file on disk for all its keys
    const paths::NoCaseScope names;   // one look at each folder for the names of every page
    if (folder.isEmpty() || iniPath.isEmpty())
        return;
    const int count = std::min(pageCount, kMaxPages);
    for (int i = 1; i <= count; ++i)
        pages.append(loadPage(folder, iniPath, i));
}
