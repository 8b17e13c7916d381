#pragma once
// The edit session: the order being designed and the product open in it, apart from any window.
// It runs the steps of opening a product (a new order, or a product joining the open one; the
// template brought in and loaded; the page-count question; the basket record), saves the pages
// and the order summary, and leaves the editor. The editor frame and its page windows show what
// it holds and turn the customer's input into calls on it; its signals tell them what changed.
// Every edit of the pages is a call on the session or on its pages.
#include "coords.h"
#include "pagelist.h"
#include "productrecord.h"
#include "programsettings.h"
#include "serveraddress.h"
#include "templateloader.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;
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

    explicit EditSession(QObject *parent = nullptr);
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
    // The window the session's questions and messages belong to.
    void setPromptParent(QWidget *parent) { m_promptParent = parent; }

    // Reads "fontsys.zel" of the program directory against the installed families; false (and
    // the list as it was) when the file cannot be read or is empty.
    bool readSysFontList();
    QStringList sysFontList() const { return m_sysFontList; }

    // --- opening, saving, leaving ---
    OpenResult openProduct(const ProductLink &link);
    // Every page of the open designed product into its edit file; true when written (or when
    // there is nothing to write).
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
    QStringList orderFileList() const { return m_orderFileList; }
    const ProductList &basket() const { return m_basket; }
    CProductRecord *openProductRecord() const { return m_openProduct; }
    QString memo() const { return m_memo; }
    int quantity() const { return m_quantity; }
    int photoNum() const { return m_photoNum; }
    // The index entry's status (0 abandoned, 1 designing, 2 sent).
    void writeStatus(int status) const;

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
    // A blank page after page 1; the open product's page count follows.
    CPageRecord *insertBlankPage();
    // Screen pixels per template pixel of the page on show.
    DisplayScale displayScale() const { return m_scale; }
    void setDisplayScale(const DisplayScale &scale) { m_scale = scale; }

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
    void askPageCount();
    void inform(const QString &text) const;

    // settings
    QString m_dataPath;
    QString m_programDir;
    ServerAddress m_server;
    QString m_makerWeb = ProgramSettings::defaultMakerWeb();
    TemplateSource *m_source = nullptr;
    QWidget *m_promptParent = nullptr;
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
};
