#include "orderinfofile.h"

#include "editformat.h"
#include "paths.h"
#include "profile.h"

using namespace editformat;

QString OrderInfoFile::path(const QString &orderFolder)
{
    return paths::join(orderFolder, QLatin1String(kFileName));
}

QString OrderInfoFile::path(const QString &datePath, const QString &runNumber)
{
    return path(paths::join(datePath, runNumber));
}

bool OrderInfoFile::save(const QString &f, const ProductList &basket, int photonum, const QString &memo)
{
    ProfileBatch batch;
    const QString main = QStringLiteral("main");
    Profile::writeInt(f, main, QStringLiteral("pcount"), int(basket.size()));
    Profile::writeInt(f, main, QStringLiteral("photonum"), photonum);
    Profile::writeString(f, main, QStringLiteral("memo"), memo);
    int n = 0;
    for (const auto &p : basket) {
        const QString s = QString::number(++n);
        Profile::writeInt(f, s, QStringLiteral("bvalue"), p->bvalue);
        Profile::writeInt(f, s, QStringLiteral("bfinish"), p->bfinish);
        Profile::writeString(f, s, QStringLiteral("width"), formatDecimal4(p->width));
        Profile::writeString(f, s, QStringLiteral("height"), formatDecimal4(p->height));
        Profile::writeString(f, s, QStringLiteral("pcode"), p->pcode);
        Profile::writeString(f, s, QStringLiteral("pname"), p->pname);
        Profile::writeString(f, s, QStringLiteral("makeid"), p->makeid);
        Profile::writeInt(f, s, QStringLiteral("num"), p->num);
        Profile::writeInt(f, s, QStringLiteral("pagenum"), p->pagenum);
        Profile::writeString(f, s, QStringLiteral("price"), p->price);
        Profile::writeString(f, s, QStringLiteral("tpid"), p->tpid);
    }
    return batch.commit();
}

OrderInfo OrderInfoFile::read(const QString &f)
{
    const ProfileReadScope readScope; // one look at the file on disk for all its keys
    OrderInfo info;
    const QString main = QStringLiteral("main");
    const int pcount = Profile::readInt(f, main, QStringLiteral("pcount"));
    info.photonum = Profile::readInt(f, main, QStringLiteral("photonum"));
    const QString zero = QStringLiteral("0");
    auto text = [&](const QString &s, const char *key) {
        return Profile::readString(f, s, QLatin1String(key), zero, kTextBuffer);
    };
    for (int n = 1; n <= pcount && n <= kMaxItems; ++n) {
        const QString s = QString::number(n);
        if (n > kFreeItems && !Profile::hasSection(f, s))
            break;
        auto p = std::make_unique<CProductRecord>();
        p->bvalue = Profile::readInt(f, s, QStringLiteral("bvalue"));
        p->bfinish = Profile::readInt(f, s, QStringLiteral("bfinish"));
        p->width = float(parseDecimal(text(s, "width")));
        p->height = float(parseDecimal(text(s, "height")));
        p->pcode = text(s, "pcode");
        p->pname = text(s, "pname");
        p->makeid = text(s, "makeid");
        p->num = Profile::readInt(f, s, QStringLiteral("num"));
        p->pagenum = Profile::readInt(f, s, QStringLiteral("pagenum"));
        p->price = text(s, "price");
        p->tpid = text(s, "tpid");
        p->current = 0;
        if (p->bvalue == 1)
            info.openIndex = int(info.products.size());
        info.products.push_back(std::move(p));
    }
    if (info.openIndex >= 0)
        info.products[size_t(info.openIndex)]->current = 1;
    return info;
}
