#include "editsession.h"

#include "pageeditor.h"

#include "autofill.h"
#include "datadir.h"
#include "editcommands.h"
#include "gbk.h"
#include "layerrules.h"
#include "numbers.h"
#include "orderbasket.h"
#include "orderindex.h"
#include "orderinfofile.h"
#include "orderrestore.h"
#include "pagecomposer.h"
#include "pagecountchoice.h"
#include "pagesnapshot.h"
#include "paths.h"
#include "photocache.h"
#include "photofilecheck.h"
#include "photofinder.h"
#include "previewwriter.h"
#include "printphotolistfile.h"
#include "producteditfile.h"
#include "profile.h"
#include "prompter.h"
#include "sysfontlist.h"
#include "templatepackage.h"
#include "templatesource.h"
#include "uploadlistfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

EditSession::EditSession(QObject *parent, int journalIntervalMs)
    : QObject(parent), m_undo(new QUndoStack(this)), m_previews(new PreviewWriter(this)),
      m_journal(new EditJournal(this, journalIntervalMs, this))
{
    // Every step of the history (an edit, an undo, a redo) is a change the journal keeps.
    connect(m_undo, &QUndoStack::indexChanged, m_journal, &EditJournal::markChanged);
    // A product's history holds its last 1000 edits.
    m_undo->setUndoLimit(1000);
    m_editors[0] = std::make_unique<PageEditor>(this, kLeftEditor);
    m_editors[1] = std::make_unique<PageEditor>(this, kRightEditor);
}

EditSession::~EditSession()
{
    // A session that ends without a crash leaves no journal: its next start asks nothing.
    m_journal->discard();
}

void EditSession::applySettings(const ProgramSettings &settings)
{
    setDataPath(settings.workpath);
    setProgramDir(settings.programDir);
    m_server = settings.webServer();
    m_makerWeb = settings.makerweb;
}

void EditSession::setDataPath(const QString &dataPath)
{
    // An empty path has to stay empty, because refusal() and templateRoot() take empty as not set;
    // a slash added to it would look like a folder.
    m_dataPath = dataPath.isEmpty() ? QString() : paths::withSlash(paths::normalize(dataPath));
}

QString EditSession::templateRoot() const
{
    return m_dataPath.isEmpty() ? QString() : DataDir(m_dataPath).templetRoot();
}

void EditSession::setProgramDir(const QString &programDir)
{
    m_programDir = programDir.isEmpty() ? QString() : paths::withSlash(programDir);
}

bool EditSession::readSysFontList()
{
    return SysFontList::read(m_programDir, &m_sysFontList);
}

int EditSession::kindValue(const QString &kindCode)
{
    return numbers::leadingInt(kindCode);
}

QString EditSession::orderFolder() const
{
    // Needs the date and run number from beginOrder(). Callers append names such as upload.spf
    // directly, so the result has to end with a slash.
    return DataDir(m_dataPath).orderFolder(m_orderDate, m_runNumber);
}

QStringList EditSession::orderFileList() const
{
    QStringList files = m_orderFileList;
    for (const auto &p : m_basket) {
        const QString editFile = ProductEditFile::path(orderFolder(), p->pcode, p->makeid);
        if (editFile.isEmpty() || !files.contains(editFile))
            continue;
        for (const QString &f : ProductEditFile::keptBackgrounds(editFile, p->pagenum))
            if (!files.contains(f))
                files.append(f);
    }
    return files;
}

void EditSession::inform(const QString &text) const
{
    prompter().inform(kCaption, text);
}

// ---------------------------------------------------------------------------------------------
// Opening a product

QString EditSession::refusal(const ProductLink &link) const
{
    // A print product loads no template, so only a designed one has its tpid checked as a folder
    // name.
    const bool print = isPrintKind(link.kindCode);
    const bool newOrder = !link.runNumber.isEmpty();
    if (m_dataPath.isEmpty())
        return QStringLiteral("尚未设置编辑数据存放目录,请先在系统设置中选择目录!");
    // Names from a product link become folder and file names: refuse what would leave its folder.
    if (!DataDir::isPlainName(link.pcode) || (!print && !DataDir::isPlainName(link.tpid)))
        return QStringLiteral("产品链接有误,无法打开该产品!");
    if (newOrder && DataDir::dateFolderFromRunNumber(link.runNumber).isEmpty())
        return QStringLiteral("订单号有误,无法建立订单!");
    // A product that joins an order needs one open: it would have no order folder.
    if (!newOrder && !hasOrder())
        return QStringLiteral("当前没有正在编辑的订单,请在产品中心选择产品重新开始制作!");
    return QString();
}

EditSession::OpenResult EditSession::openProduct(const ProductLink &link)
{
    // The pages on show are saved before another product replaces them.
    if (m_editing)
        saveLivePages(true);
    m_editing = false;
    const QString why = refusal(link);
    if (!why.isEmpty()) {
        inform(why);
        return OpenResult::Refused;
    }
    const bool newOrder = !link.runNumber.isEmpty();
    beginProduct(link);
    if (newOrder && !beginOrder(link.runNumber)) {
        inform(QStringLiteral("无法写入订单数据,请检查编辑数据存放目录!"));
        return OpenResult::NotRecorded;
    }
    if (isPrintKind(link.kindCode))
        return openPrint(newOrder);
    return openDesigned(link, newOrder);
}

void EditSession::beginProduct(const ProductLink &link)
{
    m_tpid = link.tpid;
    m_pcode = link.pcode;
    m_pname = link.pname;
    m_productKind = kindValue(link.kindCode);
    m_templateMain = TemplateMain();
    // The memo belongs to the order: a product joining it keeps it, a new order starts without.
    if (!link.runNumber.isEmpty())
        m_memo.clear();
    m_quantity = 1;
}

bool EditSession::beginOrder(const QString &runNumber)
{
    const DataDir dir(m_dataPath);
    // The order's folder, make numbers and product files all build on these fields, so they are
    // set before anything is allocated. An entry id of 0 or less counts as failure.
    m_runNumber = runNumber;
    m_orderDate = DataDir::dateFolderFromRunNumber(runNumber);
    m_orderDatePath = dir.datePath(m_orderDate);
    dir.createDatePath(m_orderDate);
    m_orderFileList.clear();
    m_indexId = OrderIndex(dir, m_orderDate).allocateEntry();
    return m_indexId > 0;
}

bool EditSession::allocateMakeNumber()
{
    // Numbers come from the index of the order's date, so an order must be open.
    // createOrderFiles() and appendProduct() use the number and have to run after this.
    m_makeNumber = OrderIndex(DataDir(m_dataPath), m_orderDate).allocateMakeNumber();
    return m_makeNumber > 0;
}

void EditSession::createOrderFiles(bool designed, bool newOrder)
{
    const QString folder = orderFolder();
    DataDir(m_dataPath).createOrderFolder(m_orderDate, m_runNumber);
    m_photoListPath = folder + QStringLiteral("upload.spf");
    // The photo list and the order summary belong to the order and are set up with its first
    // product; a product that joins adds just its own edit file.
    if (newOrder) {
        m_orderFileList.append(m_photoListPath);
        m_orderInfoPath = OrderInfoFile::path(folder);
    }
    m_productEditPath = ProductEditFile::path(folder, m_pcode, QString::number(m_makeNumber));
    m_orderFileList.append(m_productEditPath);
    if (designed) {
        paths::makeDir(folder + QStringLiteral("mi/"));
        paths::makeDir(folder + QStringLiteral("photo/"));
        paths::makeDir(folder + QStringLiteral("photobk/"));
    } else {
        paths::makeDir(folder + QStringLiteral("photo/"));
    }
}

void EditSession::writeIndexEntry(bool designed) const
{
    const OrderIndex index(DataDir(m_dataPath), m_orderDate);
    ProfileBatch batch;
    index.setKey(m_indexId, QString::fromLatin1(OrderIndex::kRunNumber), m_runNumber);
    if (designed)
        index.setKey(m_indexId, QString::fromLatin1(OrderIndex::kStatus), QStringLiteral("1"));
}

void EditSession::writeStatus(int status) const
{
    if (m_indexId <= 0 || m_orderDate.isEmpty())
        return;
    OrderIndex(DataDir(m_dataPath), m_orderDate).setKey(m_indexId, QString::fromLatin1(OrderIndex::kStatus), status);
}

CProductRecord *EditSession::appendProduct(float width, float height, int pagenum)
{
    if (m_openProduct)
        m_openProduct->current = 0;
    auto p = std::make_unique<CProductRecord>();
    p->width = width;
    p->height = height;
    p->num = 1;
    p->bvalue = 1;
    p->pagenum = pagenum;
    p->bfinish = 0;
    p->current = 1;
    p->pcode = m_pcode;
    p->makeid = QString::number(m_makeNumber);
    p->pname = m_pname;
    p->price.clear();
    p->tpid = m_tpid;
    // Only a borrowed pointer: the basket owns the record through a unique_ptr, so it stays valid
    // while the basket grows and until release() empties it.
    m_openProduct = p.get();
    m_basket.push_back(std::move(p));
    emit basketChanged();
    return m_openProduct;
}

EditSession::OpenResult EditSession::openPrint(bool newOrder)
{
    if (!allocateMakeNumber()) {
        inform(QStringLiteral("无法写入订单数据,请检查编辑数据存放目录!"));
        return OpenResult::NotRecorded;
    }
    createOrderFiles(false, newOrder);
    writeIndexEntry(false);
    m_printProduct = true;
    appendProduct(1.0f, 1.0f, 1);
    return OpenResult::Opened;
}

EditSession::OpenResult EditSession::openDesigned(const ProductLink &link, bool newOrder)
{
    const TemplatePackage package(m_dataPath, m_server, m_tpid, link.templetPath, link.templetSubPath);

    // Download the package when it is not local, then unpack it.
    emit openingStage(OpenStage::FetchingTemplate);
    if (!m_source || !m_source->download(package.packageUrl(), package.localPackageFile()))
        return OpenResult::NotFetched;
    if (!m_source->unpack(package.localPackageFile(), package.templateFolder(), m_makerWeb))
        return OpenResult::NotUnpacked;

    emit openingStage(OpenStage::LoadingPages);
    m_pages.releaseAll();
    emit pagesChanged();
    m_templateFolder = TemplateLoader::templateFolder(m_dataPath, m_tpid);
    m_frameIniPath = TemplateLoader::frameIniPath(m_templateFolder);
    m_templateMain = TemplateLoader::readMain(m_frameIniPath);
    // A package that defines no pages would open as an empty product, one beyond the template
    // limits would open half or not at all: refuse it before anything of the product is recorded.
    PageList loaded;
    if (m_templateMain.pagecount <= 0 ||
        !TemplateLoader::loadPages(m_templateFolder, m_frameIniPath, m_templateMain.pagecount, loaded)) {
        prompter().inform(TemplatePackage::failureCaption(),
                          TemplatePackage::indexFailedText(package.localPackageFile(), m_makerWeb));
        return OpenResult::NotUnpacked;
    }

    if (!allocateMakeNumber()) {
        inform(QStringLiteral("无法写入订单数据,请检查编辑数据存放目录!"));
        return OpenResult::NotRecorded;
    }
    createOrderFiles(true, newOrder);
    writeIndexEntry(true);

    m_printProduct = false;
    m_productWidth = link.width;
    m_productHeight = link.height;
    emit openingStage(OpenStage::PagesSized);

    appendProduct(link.width, link.height, m_templateMain.pagecount);
    m_pages = std::move(loaded);
    m_openProduct->pagenum = pageCount();
    askPageCount();
    // The history starts with the product as it opened.
    m_undo->clear();
    m_relinked.clear();
    emit pagesChanged();
    setCurrentPage(1);
    return OpenResult::Opened;
}

void EditSession::askPageCount()
{
    const PageCountChoice choice(m_productKind, m_templateMain.pagecount);
    if (!choice.wanted())
        return;
    const std::optional<PageCountAnswer> answer = editorQuestions().askPageCount(choice.question());
    if (!answer)
        return;
    for (int i = choice.blankPagesFor(*answer); i > 0; --i)
        insertBlankPage();
}

// ---------------------------------------------------------------------------------------------
// The pages

void EditSession::setCurrentPage(int page)
{
    m_currentPage = page;
    emit currentPageChanged(page);
}

CPageRecord *EditSession::insertBlankPage()
{
    emit pagesAboutToChange();
    CPageRecord *page = m_pages.insertBlankPage();
    if (m_openProduct)
        m_openProduct->pagenum = pageCount();
    // Runs after the insertion, so a count of 1 means that the blank page is alone and is page 1;
    // otherwise the step records page 2. With 12 pages before, the count is 13 and the number 2.
    // Undo takes back the page at that number, so it has to match where PageList puts a blank
    // page.
    m_undo->push(new InsertPageCommand(this, m_pages.pageCount() > 1 ? 2 : 1));
    emit pagesChanged();
    return page;
}

// Ownership passes to the caller: the undo step keeps the page with its records until redo hands
// it back through putPage().
std::unique_ptr<CPageRecord> EditSession::takePage(int number)
{
    emit pagesAboutToChange();
    std::unique_ptr<CPageRecord> page = m_pages.takePage(number);
    if (m_openProduct)
        m_openProduct->pagenum = pageCount();
    // Taking away the last of 6 pages while it is current makes page 5 current; with no page left
    // the number is 1. Done before pagesChanged, whose listeners may read it.
    if (m_currentPage > pageCount())
        m_currentPage = std::max(1, pageCount());
    emit pagesChanged();
    return page;
}

void EditSession::putPage(int number, std::unique_ptr<CPageRecord> page)
{
    emit pagesAboutToChange();
    m_pages.insertPage(number, std::move(page));
    if (m_openProduct)
        m_openProduct->pagenum = pageCount();
    emit pagesChanged();
}

// ---------------------------------------------------------------------------------------------
// The undo history

void EditSession::pushPageEdit(int page, const PageSnapshot &before, const PageSnapshot &after, const QString &text)
{
    // The edit is already on the page, so its photo records are matched here; the redo() that
    // push() triggers returns early and would not do it.
    reconcileUploads(page, before, after);
    m_undo->push(new PageEditCommand(this, page, before, after, text));
}

void EditSession::restorePage(int page, const PageSnapshot &state)
{
    CPageRecord *record = m_pages.page(page);
    if (!record)
        return;
    emit showPageRequested(page);
    // Has to be taken before restore() overwrites the page, or the photos that disappear could not
    // be found.
    const PageSnapshot now = PageSnapshot::take(*record);
    state.restore(*record);
    // Snapshots keep the photo paths of their time. A step from before a relink would bring back
    // the missing backup, so the newer paths are applied on top.
    applyRelinks(*record);
    reconcileUploads(page, now, state);
    emit pageRestored(page);
}

bool EditSession::undo()
{
    if (!m_undo->canUndo())
        return false;
    m_undo->undo();
    return true;
}

bool EditSession::redo()
{
    if (!m_undo->canRedo())
        return false;
    m_undo->redo();
    return true;
}

bool EditSession::shownElsewhere(int index, int page) const
{
    // The page itself is skipped, since the caller judges it from the snapshots. One use on
    // another page is enough to keep the photo wanted.
    for (int n = 1; n <= m_pages.pageCount(); ++n) {
        if (n == page)
            continue;
        const CPageRecord *p = m_pages.page(n);
        for (const auto &l : p->layers)
            if (l->hasPhoto() && l->uploadindex == index)
                return true;
        if (p->background && p->background->layerclass == LAYER_BGPHOTO && p->background->uploadindex == index)
            return true;
    }
    return false;
}

void EditSession::reconcileUploads(int page, const PageSnapshot &from, const PageSnapshot &to)
{
    const QSet<int> was = from.uploadIndices();
    const QSet<int> now = to.uploadIndices();
    // With {2, 5} before and {5, 7} after, 5 is left alone, 7 becomes wanted and 2 unwanted,
    // unless another page still shows 2. Records are switched, not removed, because layers and
    // snapshots refer to them by index.
    for (int i : was)
        if (!now.contains(i) && !shownElsewhere(i, page))
            setPhotoWanted(i, false);
    for (int i : now)
        if (!was.contains(i))
            setPhotoWanted(i, true);
}

// ---------------------------------------------------------------------------------------------
// Placed photos

QString EditSession::backupPhoto(const QString &source)
{
    if (!hasOrder() || source.isEmpty())
        return QString();
    const QString base = QFileInfo(source).completeBaseName();
    const QString folder = orderFolder() + QStringLiteral("photobk/");
    paths::makePath(folder);
    const QString target = folder + base + QLatin1Char('_') + QString::number(m_photoNum) + QStringLiteral(".jpg");
    // Only a regular file is copied: a FIFO or a device would block or never end.
    const QFileInfo info(source);
    if (!info.isFile())
        return QString();
    // What does not decode as a picture is no photo: it is neither kept nor sent with the order.
    if (!photofilecheck::isPhoto(source)) {
        prompter().inform(QStringLiteral("提示!"), photofilecheck::refusalMessage({source}));
        return QString();
    }
    if (QFileInfo::exists(target))
        QFile::remove(target);
    if (!QFile::copy(source, target))
        return QString();
    ++m_photoNum;
    return target;
}

QSizeF EditSession::printSizeClass(const QSize &shown, float productWidth, int pageWidth)
{
    if (pageWidth <= 0)
        return QSizeF(6.0, 4.0);
    // Converts the longer shown side to print pixels, 300 per unit of product width. On a page
    // 1200 pixels wide with a product width of 8 the factor is 8 x 300 / 1200 = 2: a side of 500
    // gives 1000 and so 6 x 4, a side of 1100 gives 2200 and so 8 x 6.
    const double m = double(std::max(shown.width(), shown.height())) * (double(productWidth) * 300.0 / pageWidth);
    // NaN, infinity and values not above zero become 0 and so the smallest class; the cap keeps
    // the conversion to qint64 in range. The fraction is dropped, so 1800.9 counts as 1800.
    const qint64 px = std::isfinite(m) && m > 0 ? qint64(std::min(m, 1e12)) : 0;
    // Each limit is the longer side of its class times 300: 6 gives 1800, 7 gives 2100, 12 gives
    // 3600. Anything above that gets 16 x 12.
    if (px <= 1800)
        return QSizeF(6.0, 4.0);
    if (px <= 2100)
        return QSizeF(7.0, 5.0);
    if (px <= 2400)
        return QSizeF(8.0, 6.0);
    if (px <= 3000)
        return QSizeF(10.0, 8.0);
    if (px <= 3600)
        return QSizeF(12.0, 10.0);
    return QSizeF(16.0, 12.0);
}

int EditSession::appendPhotoRecord(CLayerRecord &layer, int pageIndex, int layerIndex, const QSize &shown,
                                   int pageWidth)
{
    if (layer.bkfile.isEmpty())
        return -1;
    auto r = std::make_unique<CPhotoRecord>();
    // The place in m_uploads identifies the record: layers store it and the server's file name
    // contains it, so entries must not be reordered or removed while the order is open.
    const int index = int(m_uploads.size());
    r->srcFile = layer.bkfile;
    // The server's names keep their backslashes.
    r->dstFile = m_orderDate + QLatin1Char('\\') + m_runNumber + QStringLiteral("\\photo\\") + QString::number(index) +
                 QStringLiteral(".jpg");
    r->FileClass = 0;
    r->bchange = 0;
    r->unit = 0;
    r->pageindex = pageIndex;
    r->layerindex = layerIndex;
    r->channel = -1;
    r->bvalue = 1;
    r->status = CPhotoRecord::Waiting;
    // A background photo takes the product's own size; any other gets the class that fits the size
    // it is shown at.
    const QSizeF paper = layer.layerclass == LAYER_BGPHOTO ? QSizeF(m_productWidth, m_productHeight)
                                                           : printSizeClass(shown, m_productWidth, pageWidth);
    r->SizeW = float(paper.width());
    r->SizeH = float(paper.height());
    CPhotoRecord *record = r.get();
    m_uploads.push_back(std::move(r));
    layer.uploadindex = index;
    // The list file is given index + 1, so record 0 is saved as entry 1.
    if (!m_photoListPath.isEmpty())
        UploadListFile::saveEntry(m_photoListPath, *record, index + 1, false);
    emit photoAppended(index);
    return index;
}

bool EditSession::updatePrintSize(const CLayerRecord &layer, const QSize &shown, int pageWidth)
{
    if (layer.uploadindex < 0 || layer.uploadindex >= int(m_uploads.size()))
        return false;
    CPhotoRecord &r = *m_uploads[size_t(layer.uploadindex)];
    const QSizeF paper = printSizeClass(shown, m_productWidth, pageWidth);
    // The six classes all differ in width, so comparing widths is enough to notice a change.
    // Resizing within one class causes no new upload.
    if (float(paper.width()) == r.SizeW)
        return false;
    r.SizeW = float(paper.width());
    r.SizeH = float(paper.height());
    r.srcFile = layer.bkfile;
    r.bvalue = 1;
    if (r.status != CPhotoRecord::Uploading)
        r.status = CPhotoRecord::Waiting;
    if (!m_photoListPath.isEmpty())
        UploadListFile::saveEntry(m_photoListPath, r, layer.uploadindex + 1, true);
    emit photoResized(&layer, layer.uploadindex);
    return true;
}

void EditSession::setPhotoWanted(int index, bool wanted)
{
    if (index < 0 || index >= int(m_uploads.size()))
        return;
    CPhotoRecord &r = *m_uploads[size_t(index)];
    if (r.status == CPhotoRecord::Uploading) {
        // The transfer holds the record: it is stopped first, the record dropped when it is back.
        if (wanted) {
            m_dropAfterUpload.remove(index);
        } else if (r.bvalue == 1 && !m_dropAfterUpload.contains(index)) {
            m_dropAfterUpload.insert(index);
            emit photoUploadStopRequested(index);
        }
        return;
    }
    if ((r.bvalue == 1) == wanted)
        return;
    r.bvalue = wanted ? 1 : 0;
    emit photoWantedChanged(index, wanted);
}

void EditSession::photoUploadEnded(int index)
{
    if (m_dropAfterUpload.remove(index))
        setPhotoWanted(index, false);
}

namespace {
// Layers whose photo the customer placed: the photo frames and a photo as the page's background.
bool holdsPlacedPhoto(const CLayerRecord &layer)
{
    return !layer.bkfile.isEmpty() && (layer.layerclass == LAYER_MASKPHOTO || layer.layerclass == LAYER_PHOTO ||
                                       layer.layerclass == LAYER_ARTFRAME || layer.layerclass == LAYER_BGPHOTO);
}

bool photoMissing(const CLayerRecord &layer)
{
    // An empty bkfile means that no photo was placed, which is not a missing one. Only the backup
    // counts: a vanished original does not matter while its backup exists.
    return holdsPlacedPhoto(layer) && !QFileInfo(layer.bkfile).isFile();
}

// The regular file named `name` (case ignored) right inside `folder`; empty when there is none.
QString fileInFolder(const QString &folder, const QString &name)
{
    // "." and ".." name folders, and a name that is not a plain relative one could lead out of the
    // chosen folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !paths::isSafeRelative(name))
        return QString();
    const QString path = paths::resolveNoCase(folder, name);
    return QFileInfo(path).isFile() ? path : QString();
}
} // namespace

int EditSession::missingPhotoCount() const
{
    // Counts layers, not files: one lost backup used by three layers adds 3.
    int n = 0;
    for (int i = 1; i <= m_pages.pageCount(); ++i) {
        const CPageRecord *page = m_pages.page(i);
        for (const auto &l : page->layers)
            n += photoMissing(*l) ? 1 : 0;
        if (page->background && photoMissing(*page->background))
            ++n;
    }
    return n;
}

bool EditSession::relinkLayer(CLayerRecord &layer, const QString &folder)
{
    if (!photoMissing(layer))
        return false;
    QString source = QFileInfo(layer.photofile).isFile() ? layer.photofile : QString();
    if (source.isEmpty())
        source = fileInFolder(folder, paths::fileName(layer.photofile));
    if (source.isEmpty())
        source = fileInFolder(folder, paths::fileName(layer.bkfile));
    return relinkLayerTo(layer, source, true);
}

bool EditSession::relinkLayerTo(CLayerRecord &layer, const QString &source, bool remember)
{
    if (source.isEmpty() || !photoMissing(layer))
        return false;
    const QString backup = backupPhoto(source);
    if (backup.isEmpty())
        return false;
    const QString missing = layer.bkfile;
    layer.photofile = source;
    layer.bkfile = backup;
    photofind::remember(layer, source);
    if (remember)
        m_relinked.insert(missing, {source, backup, layer.photobytes, layer.phototaken});
    const int index = layer.uploadindex;
    if (index >= 0 && index < int(m_uploads.size())) {
        CPhotoRecord &r = *m_uploads[size_t(index)];
        r.srcFile = backup;
        if (r.status != CPhotoRecord::Uploading)
            r.status = CPhotoRecord::Waiting;
        if (!m_photoListPath.isEmpty())
            UploadListFile::saveEntry(m_photoListPath, r, index + 1, true);
        setPhotoWanted(index, true);
        emit photoRelinked(index);
    }
    return true;
}

int EditSession::autofill(const QStringList &photos)
{
    if (!hasOrder() || m_printProduct || !m_openProduct)
        return 0;
    for (const auto &e : m_editors)
        e->keepEdits();
    // The empty frames, page by page, and the photos no page shows yet.
    QList<autofill::Frame> frames;
    QSet<QString> used;
    for (int n = 1; n <= m_pages.pageCount(); ++n) {
        const CPageRecord *page = m_pages.page(n);
        for (int i = 0; i < page->layerCount(); ++i) {
            const CLayerRecord &l = *page->layer(i);
            if (l.hasPhoto()) {
                used.insert(paths::normalize(l.photofile).toLower());
                continue;
            }
            const bool takes =
                l.layerclass == LAYER_MASKPHOTO || l.layerclass == LAYER_PHOTO || l.layerclass == LAYER_ARTFRAME;
            const bool hidden = page->background && l.reservation == 1 && l.resmodif != 1;
            if (page->noedit != 1 && takes && l.reservation == 1 && !hidden && l.oposrect.width() > 0 &&
                l.oposrect.height() > 0)
                frames.append({n, i, l.oposrect.toQRect().size()});
        }
    }
    QList<autofill::Photo> candidates;
    for (const QString &p : photos) {
        const QString key = paths::normalize(p).toLower();
        if (used.contains(key))
            continue;
        used.insert(key);
        const QSize size = PhotoCache::imageSize(p);
        if (size.isValid())
            candidates.append({p, size, autofill::captureTime(p)});
    }
    const QList<autofill::Placement> placements = autofill::plan(frames, candidates);
    if (placements.isEmpty())
        return 0;

    // Every page it changes is one command of a single undo step.
    QMap<int, QList<autofill::Placement>> byPage;
    for (const autofill::Placement &p : placements)
        byPage[frames[p.frame].page].append(p);
    int filled = 0;
    QList<int> changed;
    // Every new record goes into the upload list in one write of the file, not one each.
    UploadListFile::Batch listWrite;
    m_undo->beginMacro(QStringLiteral("自动填充"));
    for (auto it = byPage.cbegin(); it != byPage.cend(); ++it) {
        CPageRecord *page = m_pages.page(it.key());
        QSize templatePage = page->tpfile.isEmpty() ? QSize() : PhotoCache::imageSize(page->tpfile);
        if (!templatePage.isValid())
            templatePage = CPageComposer::placeholderSize();
        const PageSnapshot before = PageSnapshot::take(*page);
        int here = 0;
        for (const autofill::Placement &p : it.value()) {
            const autofill::Photo &photo = candidates[p.photo];
            CLayerRecord &l = *page->layer(frames[p.frame].layer);
            const QString backup = backupPhoto(photo.path);
            if (backup.isEmpty())
                continue;
            l.photofile = photo.path;
            l.bkfile = backup;
            photofind::remember(l, photo.path);
            l.zoomrate = 1.0f; // the photo covers the frame, centred: the surplus is cut evenly
            l.offsetx = l.offsety = 0;
            l.photoangle = 0;
            appendPhotoRecord(l, it.key(), frames[p.frame].layer,
                              layerrules::coverFit(photo.size, l.oposrect.toQRect().size()), templatePage.width());
            ++here;
        }
        if (here == 0)
            continue;
        pushPageEdit(it.key(), before, PageSnapshot::take(*page), QStringLiteral("自动填充"));
        filled += here;
        changed.append(it.key());
    }
    m_undo->endMacro();
    listWrite.commit();
    if (filled == 0)
        return 0;
    emit photosRelinked(changed); // the shown pages are built anew from their records
    saveOrderSummary();           // the backup counter grew
    return filled;
}

int EditSession::relinkMissingPhotos(const QString &folder)
{
    if (!hasOrder() || m_printProduct || folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    const QString dir = paths::withSlash(paths::normalize(folder));
    // the shown pages' edits are in the records before they take the new names
    for (const auto &e : m_editors)
        e->keepEdits();
    const paths::NoCaseScope scope; // one listing of the folder for every photo looked for
    int relinked = 0;
    QList<int> changed;
    for (int n = 1; n <= m_pages.pageCount(); ++n) {
        CPageRecord *page = m_pages.page(n);
        const int before = relinked;
        for (auto &l : page->layers)
            relinked += relinkLayer(*l, dir) ? 1 : 0;
        if (page->background && relinkLayer(*page->background, dir)) {
            ++relinked;
            page->backgroundImage = QImage(); // decoded again from the new backup
        }
        if (relinked > before)
            changed.append(n);
    }
    if (relinked == 0)
        return 0;
    // the shown pages are built anew from the records before they are saved with them
    emit photosRelinked(changed);
    savePages();
    saveOrderSummary(); // the backup counter grew
    return relinked;
}

namespace {
// The last command of the step "找回照片": while it is done, undo steps made before it put the
// photos back under their new names; undone, the names it brought are forgotten first, so the
// page edits undone after it give the frames their missing photos back.
class RememberRelinks : public QUndoCommand
{
public:
    explicit RememberRelinks(std::function<void(bool)> apply) : m_apply(std::move(apply)) {}
    void redo() override { m_apply(true); }
    void undo() override { m_apply(false); }

private:
    std::function<void(bool)> m_apply;
};
} // namespace

QList<EditSession::FoundPhoto> EditSession::findMissingPhotos(const QString &folder) const
{
    QList<FoundPhoto> result;
    QList<photofind::Wanted> wanted;
    QList<int> searched; // index into result of each wanted photo
    QSet<QString> seen;
    auto add = [&](const CLayerRecord &l) {
        if (!photoMissing(l) || seen.contains(l.bkfile))
            return;
        seen.insert(l.bkfile);
        FoundPhoto f;
        f.missing = l.bkfile;
        f.name = paths::fileName(l.photofile.isEmpty() ? l.bkfile : l.photofile);
        if (!l.photofile.isEmpty() && QFileInfo(l.photofile).isFile()) {
            f.path = l.photofile; // it never moved
            f.how = photofind::How::NameAndSize;
            result.append(f);
            return;
        }
        // The size and capture time its own file had when it was placed, as the edit file keeps
        // them: the backup is gone, and the copy prepared for upload was encoded anew.
        photofind::Wanted w = photofind::remembered(l);
        w.name = f.name;
        searched.append(int(result.size()));
        wanted.append(w);
        result.append(f);
    };
    for (int n = 1; n <= m_pages.pageCount(); ++n) {
        const CPageRecord *page = m_pages.page(n);
        for (const auto &l : page->layers)
            add(*l);
        if (page->background)
            add(*page->background);
    }
    const QList<photofind::Found> found = photofind::find(folder, wanted);
    for (int i = 0; i < found.size() && i < searched.size(); ++i) {
        result[searched[i]].path = found[i].path;
        result[searched[i]].how = found[i].how;
    }
    return result;
}

int EditSession::relinkFoundPhotos(const QHash<QString, QString> &files)
{
    if (!hasOrder() || m_printProduct || files.isEmpty())
        return 0;
    for (const auto &e : m_editors)
        e->keepEdits();
    int relinked = 0;
    QList<int> changed;
    QHash<QString, Relinked> links;
    QList<std::pair<PageSnapshot, PageSnapshot>> edits; // per changed page, before and after
    for (int n = 1; n <= m_pages.pageCount(); ++n) {
        CPageRecord *page = m_pages.page(n);
        const PageSnapshot before = PageSnapshot::take(*page);
        int here = 0;
        auto relink = [&](CLayerRecord &l) {
            const QString missing = l.bkfile;
            const auto it = files.constFind(missing);
            if (it == files.constEnd() || !relinkLayerTo(l, *it, false))
                return false;
            links.insert(missing, {l.photofile, l.bkfile, l.photobytes, l.phototaken});
            ++here;
            return true;
        };
        for (auto &l : page->layers)
            relink(*l);
        if (page->background && relink(*page->background))
            page->backgroundImage = QImage(); // decoded again from the new backup
        if (here == 0)
            continue;
        edits.append({before, PageSnapshot::take(*page)});
        relinked += here;
        changed.append(n);
    }
    if (relinked == 0)
        return 0;
    // The page edits first, the names last: undone, the names are forgotten before the pages go back.
    m_undo->beginMacro(QStringLiteral("找回照片"));
    for (int i = 0; i < changed.size(); ++i)
        pushPageEdit(changed[i], edits[i].first, edits[i].second, QStringLiteral("找回照片"));
    m_undo->push(new RememberRelinks([this, links](bool add) {
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            if (add)
                m_relinked.insert(it.key(), it.value());
            else
                m_relinked.remove(it.key());
        }
    }));
    m_undo->endMacro();
    emit photosRelinked(changed);
    savePages();
    saveOrderSummary(); // the backup counter grew
    return relinked;
}

void EditSession::applyRelinks(CPageRecord &page) const
{
    if (m_relinked.isEmpty())
        return;
    auto apply = [this](CLayerRecord &layer) {
        const auto it = m_relinked.constFind(layer.bkfile);
        if (it != m_relinked.constEnd() && !layer.bkfile.isEmpty()) {
            layer.photofile = it->photofile;
            layer.bkfile = it->bkfile;
            layer.photobytes = it->photobytes;
            layer.phototaken = it->phototaken;
        }
    };
    for (auto &l : page.layers)
        apply(*l);
    if (page.background) {
        const QString was = page.background->bkfile;
        apply(*page.background);
        if (page.background->bkfile != was)
            page.backgroundImage = QImage();
    }
}

bool EditSession::waitForPreviews()
{
    return m_previews->waitForAll();
}

// ---------------------------------------------------------------------------------------------
// Saving and leaving

PageEditor *EditSession::pageEditor(int id) const
{
    if (id == kLeftEditor)
        return m_editors[0].get();
    if (id == kRightEditor)
        return m_editors[1].get();
    return nullptr;
}

void EditSession::setEditorDialogs(EditorDialogs *dialogs)
{
    for (const auto &e : m_editors)
        e->setDialogs(dialogs);
}

void EditSession::setPosition(const PageNavigation::Position &position)
{
    m_position = position;
    setCurrentPage(position.current);
    m_journal->markChanged();
}

bool EditSession::moveTo(const PageNavigation::Position &position)
{
    const bool saved = saveLivePages(true);
    setPosition(position);
    return saved;
}

bool EditSession::isDragging() const
{
    for (const auto &e : m_editors)
        if (e->isDragging())
            return true;
    return false;
}

bool EditSession::saveLivePages(bool release)
{
    bool ok = true;
    for (const auto &e : m_editors) {
        if (e->hasPage() && !e->savePage())
            ok = false;
        if (release)
            e->clear();
    }
    // The shown pages are in the edit file now: the journal of them is not needed any more.
    if (ok)
        m_journal->discard();
    return ok;
}

bool EditSession::savePages()
{
    // The shown pages' edits go into their records (and previews) first; the file is written once.
    for (const auto &e : m_editors)
        if (e->hasPage())
            e->writeBack();
    if (m_productEditPath.isEmpty() || m_printProduct)
        return true;
    if (!ProductEditFile::saveAll(m_productEditPath, m_pages))
        return false;
    m_journal->discard();
    return true;
}

bool EditSession::saveOrderSummary()
{
    if (m_orderInfoPath.isEmpty())
        return true;
    return OrderInfoFile::save(m_orderInfoPath, m_basket, m_photoNum, m_memo);
}

bool EditSession::leave()
{
    // A print product is kept or discarded as a designed one is: its photos are work too.
    {
        switch (editorQuestions().askLeaveEditing()) {
        case LeaveChoice::Keep: {
            // What cannot be saved stays open: leaving would lose it.
            const bool saved = savePages();
            if (!(saveOrderSummary() && saved)) {
                inform(QStringLiteral("编辑数据保存失败,请检查编辑数据存放目录!"));
                return false;
            }
            // A print order is one being designed once it is kept, so that it can be continued.
            if (m_printProduct && m_openProduct) {
                writeStatus(1);
                writeOrderListEntry();
            }
            break;
        }
        case LeaveChoice::Discard:
            if (m_openProduct)
                m_openProduct->bvalue = 0;
            if (m_basket.size() < 2)
                writeStatus(0);
            break;
        case LeaveChoice::Stay:
            return false;
        }
    }
    release();
    m_memo.clear();
    m_quantity = 1;
    return true;
}

void EditSession::release()
{
    // What was on show is saved or given up by now.
    m_journal->discard();
    m_openProduct = nullptr;
    // From the last to the first, as the basket was built.
    while (!m_basket.empty())
        m_basket.pop_back();
    m_orderFileList.clear();
    m_pages.releaseAll();
    m_uploads.clear();
    m_dropAfterUpload.clear();
    m_relinked.clear();
    m_undo->clear();
    emit basketChanged();
    emit pagesChanged();
    emit released();
}

// ---------------------------------------------------------------------------------------------
// The basket

void EditSession::setMemo(const QString &memo)
{
    m_memo = memo;
}

void EditSession::setQuantity(int quantity)
{
    m_quantity = quantity;
    if (m_openProduct) {
        m_openProduct->num = quantity;
        emit basketChanged();
    }
}

bool EditSession::isOpenProductComplete() const
{
    if (m_printProduct)
        return true;
    // A frame the customer added and left empty is not kept (a save removes it): it leaves
    // nothing unfinished.
    for (const auto &p : m_pages) {
        for (const auto &l : p->layers) {
            const bool dropped = l->reservation != 1 &&
                                 (l->layerclass == LAYER_MASKPHOTO || l->layerclass == LAYER_PHOTO) &&
                                 l->photofile.isEmpty();
            if (!dropped && l->photofile.isEmpty() && needsPhoto(l->layerclass))
                return false;
        }
    }
    return true;
}

void EditSession::dropOpenProduct()
{
    if (!m_openProduct)
        return;
    m_openProduct->bvalue = 0;
    emit basketChanged();
}

void EditSession::restoreOpenProduct()
{
    if (!m_openProduct)
        return;
    m_openProduct->bvalue = 1;
    m_openProduct->current = 1;
    emit basketChanged();
}

void EditSession::dropProduct(int index)
{
    if (index < 0 || index >= int(m_basket.size()))
        return;
    m_basket[size_t(index)]->bvalue = 0;
    emit basketChanged();
}

void EditSession::suspendOpenProduct()
{
    if (m_openProduct)
        m_openProduct->current = 0;
    // another product's pages come next: the shown ones are let go
    saveLivePages(true);
    savePages();
    saveOrderSummary();
}

QString EditSession::statistics(QString *detail) const
{
    return OrderBasket::statistics(m_basket, detail);
}

void EditSession::writeOrderListEntry() const
{
    if (m_indexId <= 0 || m_orderDate.isEmpty())
        return;
    const OrderIndex index(DataDir(m_dataPath), m_orderDate);
    ProfileBatch batch;
    index.setKey(m_indexId, QString::fromLatin1(OrderIndex::kMemo), m_memo);
    index.setKey(m_indexId, QString::fromLatin1(OrderIndex::kPList), OrderBasket::productListText(m_basket));
}

bool EditSession::takeProduct(CProductRecord *product)
{
    // The basket's names come from the order summary: outside input, like a product link's.
    if (!DataDir::isPlainName(product->tpid) || !DataDir::isPlainName(product->pcode))
        return false;
    const QString folder = TemplateLoader::templateFolder(m_dataPath, product->tpid);
    const QString frameIni = TemplateLoader::frameIniPath(folder);
    const TemplateMain main = TemplateLoader::readMain(frameIni);
    if (main.pagecount <= 0)
        return false;
    m_openProduct = product;
    m_tpid = product->tpid;
    m_pcode = product->pcode;
    m_pname = product->pname;
    m_makeNumber = numbers::leadingInt(product->makeid);
    m_productWidth = product->width;
    m_productHeight = product->height;
    m_templateFolder = folder;
    m_frameIniPath = frameIni;
    m_templateMain = main;
    m_productEditPath = ProductEditFile::path(orderFolder(), m_pcode, product->makeid);
    m_printProduct = false;
    m_undo->clear();
    m_relinked.clear();
    return true;
}

bool EditSession::takePrintProduct(CProductRecord *product)
{
    if (!DataDir::isPlainName(product->pcode) || !DataDir::isPlainName(product->makeid))
        return false;
    m_openProduct = product;
    m_tpid = product->tpid;
    m_pcode = product->pcode;
    m_pname = product->pname;
    m_makeNumber = numbers::leadingInt(product->makeid);
    m_productWidth = 1.0f;
    m_productHeight = 1.0f;
    m_templateFolder.clear();
    m_frameIniPath.clear();
    m_templateMain = TemplateMain();
    m_productEditPath = ProductEditFile::path(orderFolder(), m_pcode, product->makeid);
    m_printProduct = true;
    m_pages.releaseAll();
    m_undo->clear();
    m_relinked.clear();
    return true;
}

bool EditSession::savePrintPhotos(const QList<PrintPhotoEntry> &photos) const
{
    if (!m_printProduct || m_productEditPath.isEmpty())
        return true;
    return PrintPhotoListFile::save(m_productEditPath, photos);
}

QList<PrintPhotoEntry> EditSession::savedPrintPhotos() const
{
    if (!m_printProduct || m_productEditPath.isEmpty())
        return {};
    return PrintPhotoListFile::read(m_productEditPath);
}

bool EditSession::isPrintRecord(const CProductRecord &product) const
{
    if (&product == m_openProduct)
        return m_printProduct;
    if (!hasOrder() || !DataDir::isPlainName(product.pcode) || !DataDir::isPlainName(product.makeid))
        return false;
    // Print photo lists count their photos in [main] pcount; a designed product's file has no such key.
    const QString file = ProductEditFile::path(orderFolder(), product.pcode, product.makeid);
    return Profile::readInt(file, QStringLiteral("main"), QStringLiteral("pcount"), -1) >= 0;
}

int EditSession::keptPrintCount() const
{
    int n = 0;
    for (const auto &p : m_basket)
        if (p->bvalue == 1 && isPrintRecord(*p))
            ++n;
    return n;
}

int EditSession::keptDesignedCount() const
{
    return OrderBasket::keptCount(m_basket) - keptPrintCount();
}

bool EditSession::switchToProduct(int index)
{
    if (index < 0 || index >= int(m_basket.size()))
        return false;
    CProductRecord *target = m_basket[size_t(index)].get();
    if (target == m_openProduct)
        return true;
    // the shown pages are kept as they are and let go before the other product's pages come
    saveLivePages(true);
    savePages();
    CProductRecord *was = m_openProduct;
    if (was)
        was->current = 0;
    saveOrderSummary();
    if (!reopenProduct(index)) {
        if (was)
            was->current = 1;
        inform(QStringLiteral("无法读取该产品的模板,请重新下载模板后再编辑!"));
        return false;
    }
    return true;
}

bool EditSession::reopenProduct(int index)
{
    if (index < 0 || index >= int(m_basket.size()))
        return false;
    CProductRecord *target = m_basket[size_t(index)].get();
    if (!takeProduct(target))
        return false;
    emit pagesAboutToChange();
    m_pages.releaseAll();
    ProductEditFile::restorePages(m_productEditPath, target->pagenum, m_pages);
    target->pagenum = pageCount();
    target->current = 1;
    target->bvalue = 1;
    emit basketChanged();
    emit pagesChanged();
    setCurrentPage(1);
    return true;
}

bool EditSession::continueOrder(const QString &runNumber, int entry, const QString &memo)
{
    // The product on show is kept as it is before the other order takes its place.
    if (m_editing) {
        saveLivePages(true);
        savePages();
        saveOrderSummary();
    }
    m_editing = false;
    const QString date = DataDir::dateFolderFromRunNumber(runNumber);
    if (date.isEmpty() || entry <= 0 || m_dataPath.isEmpty())
        return false;
    const DataDir dir(m_dataPath);
    RestoredOrder restored = OrderRestore::restoreOrder(dir.datePath(date), runNumber);
    if (restored.openIndex < 0)
        return false;
    CProductRecord *open = restored.basket[size_t(restored.openIndex)].get();
    // A print product's edit file holds its print photos; it has no template.
    const QString openFile = DataDir::isPlainName(open->pcode) && DataDir::isPlainName(open->makeid)
                                 ? ProductEditFile::path(dir.orderFolder(date, runNumber), open->pcode, open->makeid)
                                 : QString();
    const bool print =
        !openFile.isEmpty() && Profile::readInt(openFile, QStringLiteral("main"), QStringLiteral("pcount"), -1) >= 0;
    // Whether the open product can be shown is known before the order open now is let go.
    const TemplateMain main = DataDir::isPlainName(open->tpid)
                                  ? TemplateLoader::readMain(TemplateLoader::frameIniPath(
                                        TemplateLoader::templateFolder(m_dataPath, open->tpid)))
                                  : TemplateMain();
    if (!print && main.pagecount <= 0)
        return false;

    release();
    m_runNumber = runNumber;
    m_orderDate = date;
    m_orderDatePath = dir.datePath(date);
    m_indexId = entry;
    m_orderInfoPath = OrderInfoFile::path(orderFolder());
    m_photoListPath = orderFolder() + QStringLiteral("upload.spf");
    // The memo is text of the index file: bounded as the edit files' texts are.
    m_memo = gbk::truncateToBytes(memo, 259);
    m_quantity = 1;
    m_photoNum = restored.photonum;
    m_basket = std::move(restored.basket);
    for (const auto &p : m_basket)
        p->current = 0;
    m_uploads = std::move(restored.photos);
    // The order's edit files, to be sent with it: the photo list, then every product's edit file.
    m_orderFileList.clear();
    m_orderFileList.append(m_photoListPath);
    for (const auto &p : m_basket)
        if (DataDir::isPlainName(p->pcode) && DataDir::isPlainName(p->makeid))
            m_orderFileList.append(ProductEditFile::path(orderFolder(), p->pcode, p->makeid));
    m_productKind = 0;
    if (print) {
        if (!takePrintProduct(open)) {
            release();
            return false;
        }
        open->current = 1;
        emit basketChanged();
        emit pagesChanged();
        return true;
    }
    if (!takeProduct(open)) {
        release();
        return false;
    }
    m_pages = std::move(restored.pages);
    open->pagenum = pageCount();
    open->current = 1;
    emit basketChanged();
    emit pagesChanged();
    setCurrentPage(1);
    return true;
}

bool EditSession::restoreJournal(const EditJournal::Entry &journal)
{
    const QString date = DataDir::dateFolderFromRunNumber(journal.runNumber);
    if (date.isEmpty() || m_dataPath.isEmpty())
        return false;
    const OrderIndex index(DataDir(m_dataPath).orderIndexPath(date));
    // The journal is read before continuing lets the order open now go.
    std::vector<std::pair<int, std::unique_ptr<CPageRecord>>> kept;
    for (int n : journal.pages)
        if (auto page = ProductEditFile::restorePage(journal.path, n))
            kept.emplace_back(n, std::move(page));
    if (!continueOrder(journal.runNumber, journal.entry,
                       index.text(journal.entry, QString::fromLatin1(OrderIndex::kMemo))))
        return false;
    if (!m_openProduct || m_openProduct->pcode != journal.pcode || m_openProduct->makeid != journal.makeid) {
        int other = -1;
        for (size_t i = 0; i < m_basket.size(); ++i)
            if (m_basket[i]->pcode == journal.pcode && m_basket[i]->makeid == journal.makeid && m_basket[i]->bvalue)
                other = int(i);
        if (other < 0 || !switchToProduct(other))
            return false;
    }
    for (auto &[n, page] : kept) {
        if (n < 1 || n > pageCount())
            continue;
        m_pages.takePage(n);
        m_pages.insertPage(n, std::move(page));
    }
    if (!m_printProduct && !m_productEditPath.isEmpty() && !ProductEditFile::saveAll(m_productEditPath, m_pages))
        return false;
    EditJournal::remove(journal.path);
    PageNavigation::Position position = journal.position;
    position.current = std::clamp(position.current, 1, std::max(1, pageCount()));
    setPosition(position);
    m_editing = true;
    emit pagesChanged();
    return true;
}

void EditSession::finishOrder()
{
    writeStatus(2);
    release();
    m_memo.clear();
    m_quantity = 1;
}
