#pragma once
// The edit session: the order being designed and the product open in it, apart from any window.
// It runs the steps of opening a product (a new order, or a product joining the open one; the
// template brought in and loaded; the page-count question; the basket record), saves the pages
// and the order summary, and leaves the editor. The editor frame and its page windows show what
// it holds and turn the customer's input into calls on it; its signals tell them what changed.
// Every edit of the pages is a call on the session or on its pages.
#include "coords.h"
#include "editjournal.h"
#include "pagelist.h"
#include "pagenavigation.h"
#include "pagesnapshot.h"
#include "photofinder.h"
#include "photorecord.h"
#include "printphotoentry.h"
#include "productrecord.h"
#include "programsettings.h"
#include "serveraddress.h"
#include "templateloader.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class EditorDialogs;
class PageEditor;
class PreviewWriter;
class QUndoStack;
class TemplateSource;

// The nine fields of a product link ("openframe").
struct ProductLink
{
    QString pcode;     // product code: names the product edit file
    QString runNumber; // the order number; empty: the product joins the order already open
    float width = 0;   // product size (inches); with the height the page aspect
    float height = 0;
    QString tpid;           // template id: package and template folder name
    QString pname;          // product name
    QString kindCode;       // decimal text; "000..." is a photo-print product
    QString templetPath;    // first segment of the package address
    QString templetSubPath; // optional second segment
};

class EditSession : public QObject
{
    Q_OBJECT
public:
    enum class OpenResult {
        Opened,
        Refused,     // the link cannot open here; the customer was told why, nothing was written
        NotFetched,  // the template was not downloaded (cancelled, or every attempt failed)
        NotUnpacked, // the package could not be unpacked or holds no pages
        NotRecorded, // the order index could not be written
    };
    // Where an opening of a designed product has got to, for the windows that show it.
    enum class OpenStage {
        FetchingTemplate, // the template download is about to start
        LoadingPages,     // the template is local; the pages shown so far are being released
        PagesSized,       // the product's size and page style are known: lay the pages out
    };
    Q_ENUM(OpenResult)
    Q_ENUM(OpenStage)
    // Whatever an opening that returned Opened made the session hold, is shown by the windows;
    // every other result leaves the editor to go home.

    // The live edits are journaled every `journalIntervalMs` (see EditJournal).
    explicit EditSession(QObject *parent = nullptr, int journalIntervalMs = EditJournal::kDefaultIntervalMs);
    ~EditSession() override;

    // --- settings ---
    void applySettings(const ProgramSettings &settings);
    void setDataPath(const QString &dataPath); // ends with '/' afterwards
    QString dataPath() const { return m_dataPath; }
    QString templateRoot() const; // dataPath + "templet/"
    void setServer(const ServerAddress &server) { m_server = server; }
    ServerAddress server() const { return m_server; }
    void setProgramDir(const QString &programDir);
    QString programDir() const { return m_programDir; }
    void setMakerWeb(const QString &address) { m_makerWeb = address; }
    // Download and unpack of templates; nothing opens a designed product without one.
    void setTemplateSource(TemplateSource *source) { m_source = source; }

    // Reads "fontsys.zel" of the program directory against the installed families; false (and
    // the list as it was) when the file cannot be read or is empty.
    bool readSysFontList();
    QStringList sysFontList() const { return m_sysFontList; }

    // --- opening, saving, leaving ---
    OpenResult openProduct(const ProductLink &link);
    // Every page of the open designed product into its edit file, the live edits of the shown
    // pages included; true when written (or when there is nothing to write).
    bool savePages();
    // The basket, the photo counter and the memo into "orderinfo.spf"; true when written (or when
    // the order has no summary).
    bool saveOrderSummary();
    // Leaving the editor. A designed product asks whether to keep or discard the edit; keeping
    // saves it, discarding drops the product and, for a basket of fewer than two, marks the
    // order abandoned. False when the customer stays; otherwise the order is released.
    bool leave();
    // Empties the order: basket, file list, pages.
    void release();

    // --- the order ---
    bool hasOrder() const { return !m_runNumber.isEmpty() && m_indexId > 0; }
    QString runNumber() const { return m_runNumber; }
    QString orderDate() const { return m_orderDate; }         // "2019-1-7"
    QString orderDatePath() const { return m_orderDatePath; } // dataPath + "orderpath/" + date + "/"
    QString orderFolder() const;                              // orderDatePath + run number + "/"
    int indexId() const { return m_indexId; }
    // The order's edit files and the background pictures their pages keep in the order folder.
    QStringList orderFileList() const;
    const ProductList &basket() const { return m_basket; }
    CProductRecord *openProductRecord() const { return m_openProduct; }
    QString memo() const { return m_memo; }
    int quantity() const { return m_quantity; }
    int photoNum() const { return m_photoNum; }
    // The index entry's status (0 abandoned, 1 designing, 2 sent).
    void writeStatus(int status) const;

    // --- the basket ---
    // The order memo (the memo dialog checks its length) and the copies of the open product.
    void setMemo(const QString &memo);
    void setQuantity(int quantity);
    // The open product holds a photo in every frame (a photo-print product always does).
    bool isOpenProductComplete() const;
    // The open product leaves the order (bvalue 0), or comes back into it with its current mark.
    void dropOpenProduct();
    void restoreOpenProduct();
    // Product `index` of the basket leaves the order.
    void dropProduct(int index);
    // Before another product is added: the open product loses its current mark and its pages and
    // the order summary are saved.
    void suspendOpenProduct();
    // The statistics string of the basket (its detail text into `detail`).
    QString statistics(QString *detail = nullptr) const;
    // The order memo and the product list text into the order's index entry.
    void writeOrderListEntry() const;
    // Product `index` of the basket becomes the open product: the shown product's pages (with the
    // live edits) and the order summary are written, its pages released, and the other
    // product's pages restored from its edit file. False, with the customer told, when its template
    // cannot be read; the open product then stays as it was.
    bool switchToProduct(int index);
    // Product `index` opens again from its edit file, as saved (after another product failed to
    // open in its place). False when its template cannot be read.
    bool reopenProduct(int index);
    // Continues an order being designed, found in the index of `dateFolder` as entry `entry`:
    // the basket, the photo counter, the upload list and the open product's pages come from the
    // order's files; the last kept product opens. False (nothing kept open) when the order has no
    // kept product or its template cannot be read.
    bool continueOrder(const QString &runNumber, int entry, const QString &memo);
    // The order was sent: its index entry goes to status 2 and the order is released.
    void finishOrder();
    // The open print product's photos into its edit file, and the photos saved there (what
    // continuing the order shows again). Saving is true when written (or with no print product).
    bool savePrintPhotos(const QList<PrintPhotoEntry> &photos) const;
    QList<PrintPhotoEntry> savedPrintPhotos() const;
    // A basket product whose edit file holds print photos: a photo-print product.
    bool isPrintRecord(const CProductRecord &product) const;
    // The kept products of the basket that are print products, and those that are not.
    int keptPrintCount() const;
    int keptDesignedCount() const;

    // --- the open product ---
    bool isPrintProduct() const { return m_printProduct; }
    int makeNumber() const { return m_makeNumber; }
    QString pcode() const { return m_pcode; }
    QString tpid() const { return m_tpid; }
    QString pname() const { return m_pname; }
    int productKind() const { return m_productKind; }
    float productWidth() const { return m_productWidth; }
    float productHeight() const { return m_productHeight; }
    int templatePageCount() const { return m_templateMain.pagecount; }
    const TemplateMain &templateMain() const { return m_templateMain; }
    QString templateFolder() const { return m_templateFolder; }
    QString frameIniPath() const { return m_frameIniPath; }
    QString orderInfoPath() const { return m_orderInfoPath; }
    QString photoListPath() const { return m_photoListPath; }
    QString productEditPath() const { return m_productEditPath; }

    // --- the pages ---
    PageList &pages() { return m_pages; }
    const PageList &pages() const { return m_pages; }
    int pageCount() const { return m_pages.pageCount(); }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    // A blank page after page 1; the open product's page count follows. One step of the undo
    // history.
    CPageRecord *insertBlankPage();
    // The undo history's ends of an inserted page: takes page `number` out, puts it back.
    std::unique_ptr<CPageRecord> takePage(int number);
    void putPage(int number, std::unique_ptr<CPageRecord> page);
    int ptstyle() const { return m_templateMain.ptstyle; }
    // Screen pixels per template pixel of the page on show.
    DisplayScale displayScale() const { return m_scale; }
    void setDisplayScale(const DisplayScale &scale) { m_scale = scale; }

    // --- the live page edits ---
    // The editors of the shown pages (2001: the single page or the left one of a pair, 2002: the
    // right one), the position shown and whether a designed product's pages are on show belong to
    // the session: every step that saves, switches or leaves takes the live edits in itself,
    // whichever windows show them.
    static constexpr int kLeftEditor = 2001;
    static constexpr int kRightEditor = 2002;
    // Null for another id.
    PageEditor *pageEditor(int id) const;
    // The text dialog and library downloads of both editors.
    void setEditorDialogs(EditorDialogs *dialogs);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }
    PageNavigation::Position position() const { return m_position; }
    // The position shown; its page becomes the current page.
    void setPosition(const PageNavigation::Position &position);
    // A page turn: the live pages are saved and let go, then the position is taken.
    bool moveTo(const PageNavigation::Position &position);
    // A pointer or key drag is under way in an editor (no step may run meanwhile).
    bool isDragging() const;
    // Every editor that holds a page saves it into the edit file (and lets it go with
    // `release`). False when a page could not be written.
    bool saveLivePages(bool release);
    // The journal of the shown pages' edits (written beside the edit files while editing).
    EditJournal *journal() const { return m_journal; }
    // After a crash: the order the journal names is continued, its product opened and the
    // journaled pages put in place of the saved ones and saved; the position it names is shown
    // (editing). The journal is removed. False (nothing open, the journal kept) when the order
    // cannot be continued.
    bool restoreJournal(const EditJournal::Entry &journal);

    // --- the undo history of the open product ---
    QUndoStack *undoStack() const { return m_undo; }
    // One edit of page `page`, already made: the page's records before and after it. The photos
    // the edit took off the page are no longer wanted for upload (unless shown elsewhere), those
    // it placed are wanted.
    void pushPageEdit(int page, const PageSnapshot &before, const PageSnapshot &after, const QString &text);
    // An undo or redo step puts page `page` back into `state`: the page is shown first
    // (showPageRequested), then its records change and pageRestored tells its window.
    void restorePage(int page, const PageSnapshot &state);
    bool undo();
    bool redo();

    // --- placed photos: backups and the upload list ---
    // The upload list of the order's photos (the upload dialog shows and sends it).
    PhotoList &uploadList() { return m_uploads; }
    const PhotoList &uploadList() const { return m_uploads; }
    // Copies a photo into the order's "photobk/" as "<name>_<counter>.jpg"; the counter grows
    // with every backup of the order. Empty when the copy failed.
    QString backupPhoto(const QString &source);
    // A photo record for the photo layer `layer` shows at `shown` pixels on page `pageIndex` of a
    // page rectangle `pageWidth` pixels wide: appended to the upload list and to "upload.spf";
    // the layer's uploadindex names it. The index, or -1 when the layer has no photo.
    int appendPhotoRecord(CLayerRecord &layer, int pageIndex, int layerIndex, const QSize &shown, int pageWidth);
    // The paper of a photo shown at `shown` pixels on a page rectangle `pageWidth` pixels wide of
    // a product `productWidth` inches wide (6 x 4 up to 16 x 12 inches).
    static QSizeF printSizeClass(const QSize &shown, float productWidth, int pageWidth);
    // After a resize: the layer's photo record takes the paper of its new size. True when the
    // paper changed (the record then takes the layer's photo again and is wanted anew).
    bool updatePrintSize(const CLayerRecord &layer, const QSize &shown, int pageWidth);
    // The photo record `index` is wanted or no longer wanted. A record being uploaded is not
    // changed: a record no longer wanted asks the upload to stop its transfer
    // (photoUploadStopRequested) and is dropped once the upload gives it back
    // (photoUploadEnded); wanted again before that, it is kept.
    void setPhotoWanted(int index, bool wanted);
    // The upload has given record `index` back (its transfer ended, whatever the outcome): a drop
    // asked for while it was being uploaded takes effect now.
    void photoUploadEnded(int index);
    // Photos of the open product that went missing: frames (and page background photos) whose
    // shown file, the backup in "photobk/", is gone. Each is linked to a file again: its original
    // when that is still there, else the file of the same name (the original's, then the backup's;
    // case ignored) in `folder`. The file is backed up anew, the layer takes the original and the
    // backup, its photo record the backup as its source (wanted, uploaded anew), and undo steps
    // that put the old names back get the new ones instead. The edit file and the order summary
    // are saved when anything was relinked. Nothing is deleted. How many photos were relinked.
    int relinkMissingPhotos(const QString &folder);
    // Photos whose shown file is gone, on every page of the open product (what relinking would
    // look for).
    int missingPhotoCount() const;
    // A missing photo as looked for in a folder: the backup that is gone, the file name the photo
    // had, the file found for it (empty when none) and how it matched.
    struct FoundPhoto
    {
        QString missing;
        QString name;
        QString path;
        photofind::How how = photofind::How::None;
    };
    // Every missing photo of the open product looked for in `folder` and below it
    // (photofind::find): by its original's name, with the size and capture time of the order's
    // backup of it when that is still there, else the capture time of its copy prepared for upload.
    // A photo whose original is still where it was is found there. Nothing is changed.
    QList<FoundPhoto> findMissingPhotos(const QString &folder) const;
    // Relinks the missing photos to the files given for them (by the missing backup's name), as
    // relinkMissingPhotos does, as one undo step "找回照片". How many photos were relinked.
    int relinkFoundPhotos(const QHash<QString, QString> &files);
    // "自动填充": the empty template frames of the pages the customer edits get photos of
    // `photos` (the photo panel's) that no page shows yet, in capture order, each frame the
    // best-fitting shape of the next few (autofill::plan), cropped centred. Frames that hold a
    // photo stay as they are. One undo step; how many frames were filled.
    int autofill(const QStringList &photos);

    // The page previews of the order's "mi/" folder, encoded off the window thread.
    PreviewWriter *previews() const { return m_previews; }
    // Every queued preview on disk (before an order is sent); false when one could not be written.
    bool waitForPreviews();

    // "000..." is a photo-print product.
    static bool isPrintKind(const QString &kindCode) { return kindCode.left(3) == QLatin1String("000"); }
    // The leading decimal digits of a kind code ("1001" -> 1001, "x" -> 0).
    static int kindValue(const QString &kindCode);

signals:
    void openingStage(EditSession::OpenStage stage);
    void pagesChanged();
    void currentPageChanged(int page);
    void basketChanged();
    void released();
    // An undo or redo step is about to change page `page`: the windows show it first.
    void showPageRequested(int page);
    // Page `page`'s records were put back by an undo or redo step.
    void pageRestored(int page);
    // Pages are about to be inserted or taken out by an undo or redo step: the windows let go of
    // the pages they show. pagesChanged follows.
    void pagesAboutToChange();
    // A photo record is wanted again or no longer wanted (index into the upload list).
    void photoWantedChanged(int index, bool wanted);
    // A photo record being uploaded is no longer wanted: its transfer is to stop.
    void photoUploadStopRequested(int index);
    // A photo record was appended (index into the upload list).
    void photoAppended(int index);
    // A resized layer's photo record took a new paper size.
    void photoResized(const CLayerRecord *layer, int index);
    // A relinked photo's record takes a new source file and is to be uploaded anew.
    void photoRelinked(int index);
    // The records of these pages took relinked photos: the windows that show one build it anew.
    void photosRelinked(const QList<int> &pages);

private:
    // Why a link cannot open here; empty when it can.
    QString refusal(const ProductLink &link) const;
    void beginProduct(const ProductLink &link);
    bool beginOrder(const QString &runNumber);
    bool allocateMakeNumber();
    // The order folder with the sub-folders of the product's kind, the paths of the order's files.
    void createOrderFiles(bool designed, bool newOrder);
    void writeIndexEntry(bool designed) const;
    CProductRecord *appendProduct(float width, float height, int pagenum);
    OpenResult openPrint(bool newOrder);
    OpenResult openDesigned(const ProductLink &link, bool newOrder);
    // The open product's template (frameini path and main section) and edit file; false when the
    // template defines no pages.
    bool takeProduct(CProductRecord *product);
    // The same for a print product: it has no template and no pages.
    bool takePrintProduct(CProductRecord *product);
    void askPageCount();
    void inform(const QString &text) const;
    // Wanted flags follow a page going from `from` to `to`.
    void reconcileUploads(int page, const PageSnapshot &from, const PageSnapshot &to);
    bool shownElsewhere(int index, int page) const;
    // Relinks one layer's missing photo (see relinkMissingPhotos); true when it was relinked.
    bool relinkLayer(CLayerRecord &layer, const QString &folder);
    // Links one layer's missing photo to `source`; `remember` keeps the new names for undo steps.
    bool relinkLayerTo(CLayerRecord &layer, const QString &source, bool remember);
    // Undo steps put relinked photos back under their new names.
    void applyRelinks(CPageRecord &page) const;

    // settings
    QString m_dataPath;
    QString m_programDir;
    ServerAddress m_server;
    QString m_makerWeb = ProgramSettings::defaultMakerWeb();
    TemplateSource *m_source = nullptr;
    QStringList m_sysFontList;

    // the order
    QString m_runNumber;
    QString m_orderDate;
    QString m_orderDatePath;
    int m_indexId = 0;
    QStringList m_orderFileList;
    ProductList m_basket;
    CProductRecord *m_openProduct = nullptr;
    QString m_memo;
    int m_quantity = 1;
    int m_photoNum = 0; // photo backup counter of the order

    // the open product
    bool m_printProduct = false;
    int m_makeNumber = 0;
    QString m_pcode, m_tpid, m_pname;
    int m_productKind = 0;
    float m_productWidth = 0;
    float m_productHeight = 0;
    TemplateMain m_templateMain;
    QString m_templateFolder;
    QString m_frameIniPath;
    QString m_orderInfoPath;
    QString m_photoListPath;
    QString m_productEditPath;

    // the pages
    PageList m_pages;
    int m_currentPage = 1;
    DisplayScale m_scale;
    QUndoStack *m_undo;
    PhotoList m_uploads;
    QSet<int> m_dropAfterUpload; // records no longer wanted while they were being uploaded
    PreviewWriter *m_previews;
    struct Relinked
    {
        QString photofile, bkfile;
        int photobytes = -1;
        QString phototaken;
    };
    QHash<QString, Relinked> m_relinked; // by the missing backup's name

    EditJournal *m_journal;

    // the live page edits; destroyed before the pages they show
    bool m_editing = false;
    PageNavigation::Position m_position;
    std::unique_ptr<PageEditor> m_editors[2];
};
