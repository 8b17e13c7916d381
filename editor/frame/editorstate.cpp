/*
 * Prepares the paths, numbers and files of an order and keeps its products in the basket. The data
 * path comes first, since the folders and index entries are derived from it. beginProduct() sets
 * the product's names, and beginOrder() sets the date and index entry for a new run number. The
 * make number must be allocated before createOrderFiles() and appendProduct(), which both write it
 * into their results. writeStatus() later updates the same index entry.
 */
#include "editorstate.h"

#include "orderindex.h"
#include "paths.h"

#include <limits>

void EditorState::setDataPath(const QString &path)
{
    // An empty path is kept empty, so that beginOrder() can still recognise that no data path is
    // set.
    dataPath = path.isEmpty() ? QString() : paths::withSlash(paths::normalize(path));
    templateRoot = dataPath.isEmpty() ? QString() : DataDir(dataPath).templetRoot();
}

QString EditorState::serverBase(const QString &host, int port)
{
    // A port of 0 or below is treated like port 80 and left out of the address.
    if (port == 80 || port <= 0)
        return QStringLiteral("http://") + host;
    return QStringLiteral("http://%1:%2").arg(host).arg(port);
}

QString EditorState::packageUrl(const QString &host, int port, const QString &templetPath, const QString &subPath,
                                const QString &tpid)
{
    const QString package = tpid + QStringLiteral(".zip");
    QString url = serverBase(host, port) + QStringLiteral("/zadadirud/templet/") + templetPath + u'/';
    // The sub-path is optional. With "album", "spread" and "T2001" the address ends in
    // album/spread/T2001.zip; without the sub-path it ends in album/T2001.zip.
    if (!subPath.isEmpty())
        url += subPath + u'/';
    return url + package;
}

QString EditorState::localPackageFile() const
{
    return templateRoot + tpid + QStringLiteral(".zip");
}

int EditorState::kindValue(const QString &kindCode)
{
    // Leading decimal digits, as the original's atoi; text that is no number gives 0.
    const QString t = kindCode.trimmed();
    // An optional sign comes first, then the digits up to the first other character: " 1003a"
    // gives 1003 and "-12" gives -12.
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 v = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        v = v * 10 + (t[i].unicode() - '0');
        // Holding the value at the int maximum after each digit keeps the next multiplication
        // within 64 bits, however long the text is.
        if (v > std::numeric_limits<int>::max())
            v = std::numeric_limits<int>::max();
    }
    return int(negative ? -v : v);
}

void EditorState::beginProduct(const QString &pcode_, const QString &tpid_, const QString &pname_,
                               const QString &kindCode)
{
    tpid = tpid_;
    pcode = pcode_;
    pname = pname_;
    productKindCode = kindCode;
    productKind = kindValue(kindCode);
    templatePageCount = 0;
    memo.clear();
    quantity = 1;
}

bool EditorState::beginOrder(const QString &run)
{
    // The date comes from the run number itself. Both checks come before the first assignment, so
    // a refusal here leaves the previous order's state untouched.
    const QString date = DataDir::dateFolderFromRunNumber(run);
    if (date.isEmpty() || dataPath.isEmpty())
        return false;
    runNumber = run;
    orderDate = date;
    const DataDir dir = dataDir();
    orderDatePath = dir.datePath(orderDate);
    dir.createDatePath(orderDate);
    orderFileList.clear();
    // Cleared before the new allocation, so the previous order's entry is not taken for this one.
    // initsysdir() needs the order date set above.
    indexId = 0;
    return initsysdir() > 0;
}

int EditorState::initsysdir()
{
    indexId = OrderIndex(dataDir(), orderDate).allocateEntry();
    return indexId;
}

int EditorState::allocateMakeNumber()
{
    makeNumber = OrderIndex(dataDir(), orderDate).allocateMakeNumber();
    return makeNumber;
}

QString EditorState::orderFolder() const
{
    return dataDir().orderFolder(orderDate, runNumber);
}

void EditorState::createOrderFiles(bool designable, bool newOrder)
{
    const DataDir dir = dataDir();
    const QString folder = orderFolder();
    dir.createOrderFolder(orderDate, runNumber);
    photoListPath = folder + QStringLiteral("upload.spf");
    // Only a new order adds the upload list to the file list and sets the order info path. A
    // further product of the same order adds just its own edit file.
    if (newOrder) {
        orderFileList.append(photoListPath);
        orderInfoPath = folder + QStringLiteral("orderinfo.spf");
    }
    // Product P02 with make number 3 gets the file P02_3.spf in the order folder.
    productEditPath = folder + pcode + u'_' + QString::number(makeNumber) + QStringLiteral(".spf");
    orderFileList.append(productEditPath);
    if (designable) {
        paths::makeDir(folder + QStringLiteral("mi/"));
        paths::makeDir(folder + QStringLiteral("photo/"));
        paths::makeDir(folder + QStringLiteral("photobk/"));
    } else {
        paths::makeDir(folder + QStringLiteral("photo/"));
    }
}

void EditorState::writeIndexEntry(bool designable) const
{
    const OrderIndex index(dataDir(), orderDate);
    ProfileBatch batch;
    index.setKey(indexId, QString::fromLatin1(OrderIndex::kRunNumber), runNumber);
    if (designable)
        index.setKey(indexId, QString::fromLatin1(OrderIndex::kStatus), QStringLiteral("1"));
}

CProductRecord *EditorState::appendProduct(float width, float height, int pagenum)
{
    auto p = std::make_unique<CProductRecord>();
    p->width = width;
    p->height = height;
    p->num = 1;
    p->bvalue = 1;
    p->pagenum = pagenum;
    p->bfinish = 0;
    p->current = 1;
    p->pcode = pcode;
    p->makeid = QString::number(makeNumber);
    p->pname = pname;
    p->price.clear();
    p->tpid = tpid;
    // The basket owns the record and openProduct only points to it. Moving the unique_ptr does not
    // move the record, so the pointer stays valid until the basket drops it.
    openProduct = p.get();
    basket.push_back(std::move(p));
    return openProduct;
}

void EditorState::writeStatus(int status) const
{
    // Without an allocated index entry or a date there is nothing to update, so the call does
    // nothing.
    if (indexId <= 0 || orderDate.isEmpty())
        return;
    OrderIndex(dataDir(), orderDate).setKey(indexId, QString::fromLatin1(OrderIndex::kStatus), status);
}

void EditorState::releaseOrder()
{
    // Cleared first, because it points into the basket and would dangle once the records are
    // destroyed.
    openProduct = nullptr;
    // From the last to the first, as the basket was built.
    while (!basket.empty())
        basket.pop_back();
    orderFileList.clear();
}
