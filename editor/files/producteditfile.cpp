#include "producteditfile.h"

#include "datadir.h"
#include "editformat.h"
#include "paths.h"
#include "profile.h"
#include "recordtable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

using namespace editformat;

namespace {
using namespace recordtable;

// Keys of a page section that are not fields of the page: how many layer and text sections follow.
constexpr const char *kLayerCount = "pfcount";
constexpr const char *kTextCount = "tfcount";

// A page section's own keys, in the order written.
const Table<CPageRecord> &pageTable()
{
    using P = CPageRecord;
    // clang-format off
    static const Table<P> table = {
        computed(kLayerCount, &P::layerCount),
        computed(kTextCount, &P::textCount),
        integer("browser", &P::browser, 0, Use::WriteOnly), // a restored page has not been visited
        integer("bdiy", &P::bdiy),
        integer("noedit", &P::noedit),
        text("diyfile", &P::diyfile, "", Check::LocalFile),
        rect("editrect", &P::editrect, "(0,0,0,0,)"),
        text("diyfile", &P::diyfile, "", Check::None, Use::WriteOnly), // written twice, with the same value
        text("tpfile", &P::tpfile, "", Check::LocalFile),
        integer("diyfileclass", &P::diyfileclass),
        integer("backcolor", &P::backcolor),
    };
    // clang-format on
    return table;
}

// The background record's keys, at the end of its page's section.
const Table<CLayerRecord> &backgroundTable()
{
    using L = CLayerRecord;
    // clang-format off
    static const Table<L> table = {
        integer("layclass", &L::layerclass),
        text("photofile", &L::photofile, "", Check::LocalFile),
        text("bkfile", &L::bkfile, "", Check::LocalFile),
        integer("uploadindex", &L::uploadindex),
        integer("photobytes", &L::photobytes, -1),
        text("phototaken", &L::phototaken),
    };
    // clang-format on
    return table;
}

const Table<CLayerRecord> &layerTable()
{
    using L = CLayerRecord;
    // clang-format off
    static const Table<L> table = {
        text("maskfile", &L::maskfile, "", Check::LocalFile),
        decimal4("photorate", &L::photorate, "1"),
        integer("photoheight", &L::photoheight),
        integer("photowidth", &L::photowidth),
        integer("fristheight", &L::fristheight),
        integer("fristwidth", &L::fristwidth),
        integer("layerclass", &L::layerclass),
        integer("reservation", &L::reservation),
        integer("resmodif", &L::resmodif),
        integer("uploadindex", &L::uploadindex),
        integer("layid", &L::layid),
        integer("photochange", &L::photochange),
        text("purlid", &L::purlid, "1", Check::PlainName), // a folder name under purlpathname
        text("purlpathname", &L::purlpathname, "1"),
        integer("anglenum", &L::anglenum),
        integer("photoangle", &L::photoangle),
        decimal4("zoomrate", &L::zoomrate, "1"),
        integer("offsety", &L::offsety),
        integer("offsetx", &L::offsetx),
        text("photofile", &L::photofile, "", Check::LocalFile),
        text("bkfile", &L::bkfile, "", Check::LocalFile),
        rect("posrect", &L::posrect, "(0,0,0,0,)"),
        rect("oposrect", &L::oposrect, "(0,0,0,0,)"),
        // Added after the keys above: a reader that does not know them passes them by (an INI
        // reader looks keys up by name), and a file written without them reads them as unknown.
        integer("photobytes", &L::photobytes, -1),
        text("phototaken", &L::phototaken),
    };
    // clang-format on
    return table;
}

const Table<CTextRecord> &textTable()
{
    using T = CTextRecord;
    // clang-format off
    static const Table<T> table = {
        escaped("textstr", &T::textstr, kLongTextBuffer),
        integer("textalign", &T::textalign),
        byte("fontunderline", &T::fontunderline),
        byte("fontitalic", &T::fontitalic),
        decimal2("fontsize", &T::fontsize, "12"),
        decimal2("linespace", &T::linespace, "0"),
        integer("textcolor", &T::textcolor),
        text("fontname", &T::fontname),
        integer("fontweight", &T::fontweight),
        point("offsetpt", &T::offsetpt),
        integer("angle", &T::angle),
        integer("specific", &T::specific),
        integer("framecolor", &T::framecolor), // 0 when missing, unlike the template's white
        decimal2("linewidth", &T::linewidth, "0"),
    };
    // clang-format on
    return table;
}

// True when `copy` holds the bytes of `source`. A copy of the same size written after the
// source last changed is taken as made from it, so saving every page of a product does not read
// every background picture again.
bool sameBytes(const QString &source, const QString &copy)
{
    const QFileInfo si(source), ci(copy);
    if (si.size() != ci.size())
        return false;
    if (ci.lastModified() >= si.lastModified())
        return true;
    QFile fa(source), fb(copy);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 64 * 1024;
    while (!fa.atEnd()) {
        if (fa.read(kChunk) != fb.read(kChunk))
            return false;
    }
    return true;
}

// A background's picture that lies outside the order (a gradient, a solid colour or a background
// picture of the libraries) is copied into the order folder, so that the order names it, keeps it
// when the library changes and sends it to the shop. The copy is "bg<kind>_<name>_<tag>" where the
// tag is drawn from the library file's path: two library files of one name (two categories) get
// two copies, and one library file always the same copy. The record to write then names the copy
// as "bkfile" and the library file as "photofile"; should the copy fail, the library file is named.
CLayerRecord keptBackground(const QString &orderFolder, const CLayerRecord &record)
{
    CLayerRecord out = record;
    const QString source = record.bkfile.isEmpty() ? record.maskfile : record.bkfile;
    if (source.isEmpty() || paths::liesInside(source, orderFolder) || !QFileInfo(source).isFile())
        return out;
    const QFileInfo info(source);
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    const QString name = QStringLiteral("bg%1_%2_%3").arg(record.layerclass).arg(info.completeBaseName(), tag) +
                         (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    const QString target = paths::join(orderFolder, name);
    const bool kept = QFileInfo::exists(target) && sameBytes(source, target);
    out.photofile = source;
    out.bkfile = kept || paths::copyWhole(source, target) ? target : source;
    return out;
}

void writePage(const QString &f, int number, const CPageRecord &page)
{
    const QString s = pageSection(number);
    write(f, s, page, pageTable());
    if (page.background)
        write(f, s, keptBackground(QFileInfo(f).path() + u'/', *page.background), backgroundTable());
    for (int j = 0; j < page.layerCount(); ++j)
        write(f, ProductEditFile::layerSection(number, j + 1), *page.layers[size_t(j)], layerTable());
    for (int k = 0; k < page.textCount(); ++k)
        write(f, ProductEditFile::textSection(number, k + 1), *page.texts[size_t(k)], textTable());
}

// One product file being read. Missing layer and text sections cost the file nothing, so besides
// the cap per page the records of all pages together are bounded.
struct ProductReader
{
    explicit ProductReader(const QString &path) : file(path) {}

    // How many layers or texts of a page to read, given the page's count.
    int items(int stated, const QString &prefix, const QString &suffix)
    {
        Reader::Count c = file.count(stated, kMaxItems, prefix, suffix);
        truncated = truncated || c.truncated;
        if (c.entries > budget) {
            c.entries = budget;
            truncated = true;
        }
        budget -= c.entries;
        return c.entries;
    }

    std::unique_ptr<CPageRecord> readPage(int number);

    Reader file;
    int budget = kMaxProductRecords;
    bool truncated = false;
};

std::unique_ptr<CPageRecord> ProductReader::readPage(int number)
{
    auto page = std::make_unique<CPageRecord>();
    const QString s = pageSection(number);
    file.read(s, *page, pageTable());
    // The background keys make a record only for a background kind on a page marked as replaced.
    auto bg = std::make_unique<CLayerRecord>();
    file.read(s, *bg, backgroundTable());
    if (isBackgroundKind(bg->layerclass) && page->bdiy == 1)
        page->background = std::move(bg);

    const QString itemPrefix = s + u'_';
    const int layers = items(file.readInt(s, QLatin1String(kLayerCount)), itemPrefix, QStringLiteral("f"));
    for (int j = 1; j <= layers; ++j) {
        auto l = std::make_unique<CLayerRecord>();
        file.read(ProductEditFile::layerSection(number, j), *l, layerTable());
        // A framed photo layer without its photo is not brought back.
        if (l->layerclass == LAYER_PHOTO && l->photofile.isEmpty())
            continue;
        page->appendLayer(std::move(l));
    }
    const int texts = items(file.readInt(s, QLatin1String(kTextCount)), itemPrefix, QStringLiteral("t"));
    for (int k = 1; k <= texts; ++k) {
        auto t = std::make_unique<CTextRecord>();
        file.read(ProductEditFile::textSection(number, k), *t, textTable());
        page->appendText(std::move(t));
    }
    return page;
}
} // namespace

QString ProductEditFile::path(const QString &orderFolder, const QString &pcode, const QString &makeid)
{
    const QString name = pcode + u'_' + makeid + QStringLiteral(".spf");
    return DataDir::isPlainName(name) ? paths::join(orderFolder, name) : QString();
}

QString ProductEditFile::path(const QString &datePath, const QString &runNumber, const QString &pcode,
                              const QString &makeid)
{
    return DataDir::isPlainName(runNumber) ? path(paths::join(datePath, runNumber), pcode, makeid) : QString();
}

QString ProductEditFile::layerSection(int page, int layer)
{
    return pageSection(page) + u'_' + QString::number(layer) + u'f';
}

QString ProductEditFile::textSection(int page, int text)
{
    return pageSection(page) + u'_' + QString::number(text) + u't';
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

std::unique_ptr<CPageRecord> ProductEditFile::restorePage(const QString &filePath, int number, bool *truncated)
{
    ProductReader reader(filePath);
    auto page = reader.readPage(number);
    if (truncated)
        *truncated = reader.truncated;
    return page;
}

void ProductEditFile::restorePages(const QString &filePath, int pageCount, PageList &pages, bool *truncated)
{
    ProductReader reader(filePath);
    // Page sections are "01f", "10f": no prefix, suffix "f".
    const Reader::Count count = reader.file.count(pageCount, kMaxPages, QString(), QStringLiteral("f"));
    for (int i = 1; i <= count.entries; ++i)
        pages.append(reader.readPage(i));
    if (truncated)
        *truncated = count.truncated || reader.truncated;
}

QStringList ProductEditFile::keptBackgrounds(const QString &filePath, int pageCount)
{
    PageList pages;
    restorePages(filePath, pageCount, pages);
    const QString folder = QFileInfo(filePath).path() + u'/';
    QStringList out;
    for (int i = 1; i <= pages.pageCount(); ++i) {
        const CPageRecord *page = pages.page(i);
        if (!page->background || page->background->layerclass == LAYER_BGPHOTO)
            continue; // a background photo goes with the order's photos
        const QString file = page->background->bkfile;
        if (!file.isEmpty() && paths::liesInside(file, folder) && QFileInfo(file).isFile() && !out.contains(file))
            out.append(file);
    }
    return out;
}
