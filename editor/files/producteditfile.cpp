#include "producteditfile.h"

#include "editformat.h"
#include "paths.h"
#include "profile.h"

#include <algorithm>

using namespace editformat;

namespace {
void writeInt(const QString &f, const QString &s, const char *key, int v)
{
    Profile::writeInt(f, s, QLatin1String(key), v);
}

void writeText(const QString &f, const QString &s, const char *key, const QString &v)
{
    Profile::writeString(f, s, QLatin1String(key), v);
}

int readInt(const QString &f, const QString &s, const char *key, int def = 0)
{
    return Profile::readInt(f, s, QLatin1String(key), def);
}

QString readText(const QString &f, const QString &s, const char *key, const QString &def = QString(),
                 int buffer = kTextBuffer)
{
    return Profile::readString(f, s, QLatin1String(key), def, buffer);
}

float readDecimal(const QString &f, const QString &s, const char *key, const char *def)
{
    return float(parseDecimal(readText(f, s, key, QLatin1String(def))));
}

void writeLayer(const QString &f, const QString &s, const CLayerRecord &l)
{
    writeText(f, s, "maskfile", l.maskfile);
    writeText(f, s, "photorate", formatDecimal4(l.photorate));
    writeInt(f, s, "photoheight", l.photoheight);
    writeInt(f, s, "photowidth", l.photowidth);
    writeInt(f, s, "fristheight", l.fristheight);
    writeInt(f, s, "fristwidth", l.fristwidth);
    writeInt(f, s, "layerclass", l.layerclass);
    writeInt(f, s, "reservation", l.reservation);
    writeInt(f, s, "resmodif", l.resmodif);
    writeInt(f, s, "uploadindex", l.uploadindex);
    writeInt(f, s, "layid", l.layid);
    writeInt(f, s, "photochange", l.photochange);
    writeText(f, s, "purlid", l.purlid);
    writeText(f, s, "purlpathname", l.purlpathname);
    writeInt(f, s, "anglenum", l.anglenum);
    writeInt(f, s, "photoangle", l.photoangle);
    writeText(f, s, "zoomrate", formatDecimal4(l.zoomrate));
    writeInt(f, s, "offsety", l.offsety);
    writeInt(f, s, "offsetx", l.offsetx);
    writeText(f, s, "photofile", l.photofile);
    writeText(f, s, "bkfile", l.bkfile);
    writeText(f, s, "posrect", formatRect(l.posrect));
    writeText(f, s, "oposrect", formatRect(l.oposrect));
}

void writeTextItem(const QString &f, const QString &s, const CTextRecord &t)
{
    writeText(f, s, "textstr", encodeTextEscapes(t.textstr));
    writeInt(f, s, "textalign", t.textalign);
    writeInt(f, s, "fontunderline", t.fontunderline);
    writeInt(f, s, "fontitalic", t.fontitalic);
    writeText(f, s, "fontsize", formatDecimal2(t.fontsize));
    writeText(f, s, "linespace", formatDecimal2(t.linespace));
    writeInt(f, s, "textcolor", t.textcolor);
    writeText(f, s, "fontname", t.fontname);
    writeInt(f, s, "fontweight", t.fontweight);
    writeText(f, s, "offsetpt", formatPoint(t.offsetpt));
    writeInt(f, s, "angle", t.angle);
    writeInt(f, s, "specific", t.specific);
    writeInt(f, s, "framecolor", t.framecolor);
    writeText(f, s, "linewidth", formatDecimal2(t.linewidth));
}

void writePage(const QString &f, int number, const CPageRecord &page)
{
    const QString s = pageSection(number);
    writeInt(f, s, "pfcount", page.layerCount());
    writeInt(f, s, "tfcount", page.textCount());
    writeInt(f, s, "browser", page.browser);
    writeInt(f, s, "bdiy", page.bdiy);
    writeInt(f, s, "noedit", page.noedit);
    writeText(f, s, "diyfile", page.diyfile);
    writeText(f, s, "editrect", formatRect(page.editrect));
    writeText(f, s, "diyfile", page.diyfile);
    writeText(f, s, "tpfile", page.tpfile);
    writeInt(f, s, "diyfileclass", page.diyfileclass);
    writeInt(f, s, "backcolor", page.backcolor);
    if (page.background) {
        writeInt(f, s, "layclass", page.background->layerclass);
        writeText(f, s, "photofile", page.background->photofile);
        writeText(f, s, "bkfile", page.background->bkfile);
        writeInt(f, s, "uploadindex", page.background->uploadindex);
    }
    for (int j = 0; j < page.layerCount(); ++j)
        writeLayer(f, ProductEditFile::layerSection(number, j + 1), *page.layers[size_t(j)]);
    for (int k = 0; k < page.textCount(); ++k)
        writeTextItem(f, ProductEditFile::textSection(number, k + 1), *page.texts[size_t(k)]);
}

std::unique_ptr<CLayerRecord> readLayer(const QString &f, const QString &s)
{
    auto l = std::make_unique<CLayerRecord>();
    l->maskfile = readText(f, s, "maskfile");
    l->photorate = readDecimal(f, s, "photorate", "1");
    l->photoheight = readInt(f, s, "photoheight");
    l->photowidth = readInt(f, s, "photowidth");
    l->fristheight = readInt(f, s, "fristheight");
    l->fristwidth = readInt(f, s, "fristwidth");
    l->layerclass = readInt(f, s, "layerclass");
    l->reservation = readInt(f, s, "reservation");
    l->resmodif = readInt(f, s, "resmodif");
    l->uploadindex = readInt(f, s, "uploadindex");
    l->layid = readInt(f, s, "layid");
    l->photochange = readInt(f, s, "photochange");
    l->purlid = readText(f, s, "purlid", QStringLiteral("1"));
    l->purlpathname = readText(f, s, "purlpathname", QStringLiteral("1"));
    l->anglenum = readInt(f, s, "anglenum");
    l->photoangle = readInt(f, s, "photoangle");
    l->zoomrate = readDecimal(f, s, "zoomrate", "1");
    l->offsety = readInt(f, s, "offsety");
    l->offsetx = readInt(f, s, "offsetx");
    l->photofile = readText(f, s, "photofile");
    l->bkfile = readText(f, s, "bkfile");
    l->posrect = parseRect(readText(f, s, "posrect", QStringLiteral("(0,0,0,0,)")));
    l->oposrect = parseRect(readText(f, s, "oposrect", QStringLiteral("(0,0,0,0,)")));
    return l;
}

std::unique_ptr<CTextRecord> readTextItem(const QString &f, const QString &s)
{
    auto t = std::make_unique<CTextRecord>();
    t->textstr = decodeTextEscapes(readText(f, s, "textstr", QString(), kLongTextBuffer));
    t->textalign = readInt(f, s, "textalign");
    t->fontunderline = static_cast<unsigned char>(readInt(f, s, "fontunderline"));
    t->fontitalic = static_cast<unsigned char>(readInt(f, s, "fontitalic"));
    t->fontsize = readDecimal(f, s, "fontsize", "12");
    t->linespace = readDecimal(f, s, "linespace", "0");
    t->textcolor = readInt(f, s, "textcolor");
    t->fontname = readText(f, s, "fontname");
    t->fontweight = readInt(f, s, "fontweight");
    t->offsetpt = parsePoint(readText(f, s, "offsetpt"));
    t->angle = readInt(f, s, "angle");
    t->specific = readInt(f, s, "specific");
    t->framecolor = readInt(f, s, "framecolor");
    t->linewidth = readDecimal(f, s, "linewidth", "0");
    return t;
}
} // namespace

QString ProductEditFile::path(const QString &orderFolder, const QString &pcode, const QString &makeid)
{
    return paths::join(orderFolder, pcode + u'_' + makeid + QStringLiteral(".spf"));
}

QString ProductEditFile::path(const QString &datePath, const QString &runNumber, const QString &pcode,
                              const QString &makeid)
{
    return path(paths::join(datePath, runNumber), pcode, makeid);
}

QString ProductEditFile::layerSection(int page, int layer)
{
    return QStringLiteral("%1_%2f").arg(pageSection(page)).arg(layer);
}

QString ProductEditFile::textSection(int page, int text)
{
    return QStringLiteral("%1_%2t").arg(pageSection(page)).arg(text);
}

bool ProductEditFile::savePage(const QString &filePath, int number, const CPageRecord &page)
{
    ProfileBatch batch;
    writePage(filePath, number, page);
    return batch.commit();
}

bool ProductEditFile::saveAll(const QString &filePath, const PageList &pages)
{
    ProfileBatch batch;
    for (int i = 0; i < pages.pageCount(); ++i)
        writePage(filePath, i + 1, *pages.at(i));
    return batch.commit();
}

std::unique_ptr<CPageRecord> ProductEditFile::restorePage(const QString &f, int number)
{
    const ProfileReadScope readScope; // one look at the file on disk for all its keys
    auto page = std::make_unique<CPageRecord>();
    const QString s = pageSection(number);
    const int bdiy = readInt(f, s, "bdiy");
    const int pfcount = readInt(f, s, "pfcount");
    const int tfcount = readInt(f, s, "tfcount");
    page->editrect = parseRect(readText(f, s, "editrect", QStringLiteral("(0,0,0,0,)")));
    page->tpfile = readText(f, s, "tpfile");
    page->diyfile = readText(f, s, "diyfile");
    page->diyfileclass = readInt(f, s, "diyfileclass");
    page->backcolor = readInt(f, s, "backcolor");
    const int layclass = readInt(f, s, "layclass");
    page->noedit = readInt(f, s, "noedit");
    page->bdiy = bdiy;

    if (isBackgroundKind(layclass) && bdiy == 1) {
        auto bg = std::make_unique<CLayerRecord>();
        bg->uploadindex = readInt(f, s, "uploadindex");
        bg->layerclass = layclass;
        bg->photofile = readText(f, s, "photofile");
        bg->bkfile = readText(f, s, "bkfile");
        page->background = std::move(bg);
    }

    for (int j = 1; j <= pfcount && j <= kMaxItems; ++j) {
        const QString ls = layerSection(number, j);
        if (j > kFreeItems && !Profile::hasSection(f, ls))
            break;
        auto l = readLayer(f, ls);
        // A framed photo layer without its photo is not brought back.
        if (l->layerclass == LAYER_PHOTO && l->photofile.isEmpty())
            continue;
        page->appendLayer(std::move(l));
    }
    for (int k = 1; k <= tfcount && k <= kMaxItems; ++k) {
        const QString ts = textSection(number, k);
        if (k > kFreeItems && !Profile::hasSection(f, ts))
            break;
        page->appendText(readTextItem(f, ts));
    }
    return page;
}

void ProductEditFile::restorePages(const QString &filePath, int pageCount, PageList &pages)
{
    const ProfileReadScope readScope;
    const int count = std::min(pageCount, kMaxPages);
    for (int i = 1; i <= count; ++i)
        pages.append(restorePage(filePath, i));
}
