/*
 * Stores an order's basket and photo counter in a profile file and rebuilds them from it. save()
 * and read() share one product table, so a key added there is both written and read back. Products
 * are tied to their sections by position alone: basket index 0 is section "1". read() also works
 * out which product was open.
 */
#include "orderinfofile.h"

#include "datadir.h"
#include "editformat.h"
#include "paths.h"
#include "profile.h"
#include "recordtable.h"

using namespace editformat;
using namespace recordtable;

namespace {
// Section "main": the number of products, the photo counter and the memo (written, never read:
// the memo comes from the order index).
constexpr const char *kMain = "main";
constexpr const char *kCount = "pcount";
constexpr const char *kPhotoNum = "photonum";
constexpr const char *kMemo = "memo";

// One product's section, "1", "2", ... in basket order.
const Table<CProductRecord> &productTable()
{
    using P = CProductRecord;
    // clang-format off
    static const Table<P> table = {
        integer("bvalue", &P::bvalue),
        integer("bfinish", &P::bfinish),
        decimal4("width", &P::width, "0"),
        decimal4("height", &P::height, "0"),
        text("pcode", &P::pcode, "0", Check::PlainName), // with makeid, the edit file's name
        text("pname", &P::pname, "0"),
        text("makeid", &P::makeid, "0", Check::PlainName),
        integer("num", &P::num),
        integer("pagenum", &P::pagenum),
        text("price", &P::price, "0"),
        text("tpid", &P::tpid, "0", Check::PlainName), // the template folder's name
    };
    // clang-format on
    return table;
}
} // namespace

QString OrderInfoFile::path(const QString &orderFolder)
{
    return paths::join(orderFolder, QLatin1String(kFileName));
}

QString OrderInfoFile::path(const QString &datePath, const QString &runNumber)
{
    // A refused run number gives an empty path instead of one outside datePath, so callers must be
    // ready for an empty string.
    return DataDir::isPlainName(runNumber) ? path(paths::join(datePath, runNumber)) : QString();
}

bool OrderInfoFile::save(const QString &f, const ProductList &basket, int photonum, const QString &memo)
{
    // Must be in place before the first write, so that the count and the product sections go out
    // in the single commit() below.
    ProfileBatch batch;
    const QString main = QLatin1String(kMain);
    Profile::writeInt(f, main, QLatin1String(kCount), int(basket.size()));
    Profile::writeInt(f, main, QLatin1String(kPhotoNum), photonum);
    Profile::writeString(f, main, QLatin1String(kMemo), memo);
    int n = 0;
    for (const auto &p : basket)
        write(f, QString::number(++n), *p, productTable());
    return batch.commit();
}

OrderInfo OrderInfoFile::read(const QString &f)
{
    const Reader file(f);
    OrderInfo info;
    const QString main = QLatin1String(kMain);
    // The stated count is limited before the loop, so a damaged "pcount" cannot make it create
    // records without end.
    const Reader::Count count = file.count(file.readInt(main, QLatin1String(kCount)), kMaxItems);
    info.truncated = count.truncated;
    info.photonum = file.readInt(main, QLatin1String(kPhotoNum));
    for (int n = 1; n <= count.entries; ++n) {
        auto p = std::make_unique<CProductRecord>();
        file.read(QString::number(n), *p, productTable());
        // Cleared for each product here, because which one is the last with bvalue 1 is known only
        // after the loop.
        p->current = 0;
        // Taken before push_back, so size() is this product's own index. With bvalue 1, 0, 1 in
        // sections "1" to "3", openIndex goes to 0 and then 2, and only the third product is
        // marked.
        if (p->bvalue == 1)
            info.openIndex = int(info.products.size());
        info.products.push_back(std::move(p));
    }
    if (info.openIndex >= 0)
        info.products[size_t(info.openIndex)]->current = 1;
    return info;
}
