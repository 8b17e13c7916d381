#pragma once
// The editor-wide state of one running editor: the order being designed (date folder, run
// number, index entry, file list, basket) and the open product. Plain logic: the steps of
// opening a product that touch the data directory live here so that they run without a window.
#include "datadir.h"
#include "productrecord.h"
#include "templateloader.h"

#include <QString>
#include <QStringList>

class EditorState
{
public:
    // --- set from outside ---
    QString dataPath;     // ends with '/'
    QString templateRoot; // dataPath + "templet/"
    QString host;         // server host, no scheme or port
    int httpPort = 80;    // where the original fixes port 80
    QString programDir;   // holds "fontsys.zel" and "param.ini"
    QStringList sysFontList;

    // --- the order ---
    QString runNumber;
    QString orderDate;     // "2019-1-7"
    QString orderDatePath; // dataPath + "orderpath/" + orderDate + "/"
    int indexId = 0;
    QStringList orderFileList;
    ProductList basket;
    CProductRecord *openProduct = nullptr;
    QString memo;
    int quantity = 1;
    int photoNum = 0; // photo backup counter of the order

    // --- the open product ---
    int makeNumber = 0;
    QString pcode, tpid, pname;
    QString productKindCode;
    int productKind = 0;
    int templatePageCount = 0;
    TemplateMain templateMain;
    QString frameIniPath;
    QString orderInfoPath;   // orderinfo.spf of the order folder
    QString photoListPath;   // upload.spf of the order folder
    QString productEditPath; // <pcode>_<make number>.spf
    int pageCount = 0;
    int currentPage = 1;

    void setDataPath(const QString &path);
    DataDir dataDir() const { return DataDir(dataPath); }

    // "http://host" with ":port" unless the port is 80.
    static QString serverBase(const QString &host, int port);
    QString serverBase() const { return serverBase(host, httpPort); }
    // The template package address: ".../zadadirud/templet/<path>/[<sub-path>/]<tpid>.zip".
    static QString packageUrl(const QString &host, int port, const QString &templetPath, const QString &subPath,
                              const QString &tpid);
    // dataPath + "templet/" + tpid + ".zip".
    QString localPackageFile() const;

    // "000..." opens the photo-print window.
    static bool isPrintKind(const QString &kindCode) { return kindCode.left(3) == QLatin1String("000"); }
    // The leading decimal digits of a kind code ("1001" -> 1001, "x" -> 0).
    static int kindValue(const QString &kindCode);

    // Step 2: the product's names, kind, and a fresh memo and quantity.
    void beginProduct(const QString &pcode, const QString &tpid, const QString &pname, const QString &kindCode);
    // Step 3, for a non-empty run number: date folder, its folders, index entry, empty file list.
    // False when the run number cannot name a folder or the index cannot be written.
    bool beginOrder(const QString &runNumber);
    // Allocates the order's entry in the date folder's "order.ini" and keeps it; 0 on failure.
    int initsysdir();
    // P1 / D6: the next make number of the day, kept as the open product's; 0 on failure.
    int allocateMakeNumber();
    // The order folder of the open order: orderDatePath + runNumber + "/".
    QString orderFolder() const;
    // P2-P3 / D7: the order folder, the paths of the order's files and the sub-folders
    // ("photo/" for prints; "mi/", "photo/", "photobk/" for designed products).
    // `newOrder`: the run number argument was not empty.
    void createOrderFiles(bool designable, bool newOrder);
    // P4 / D8: runnumber (and status 1 for designed products) into the index entry.
    void writeIndexEntry(bool designable) const;
    // P8 / D10: a new basket record that becomes the open product.
    CProductRecord *appendProduct(float width, float height, int pagenum);
    // The index entry's status (0 abandoned, 1 designing, 2 sent).
    void writeStatus(int status) const;
    // True when an order is open (a run number was given once).
    bool hasOrder() const { return !runNumber.isEmpty() && indexId > 0; }

    // Empties the basket and the file list (ReleaseData's part on the state).
    void releaseOrder();
};
