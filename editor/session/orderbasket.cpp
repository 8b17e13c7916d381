#include "orderbasket.h"

#include <QList>

#include <algorithm>

QString OrderBasket::statistics(const ProductList &basket, QString *detail)
{
    struct Tally
    {
        QString code;
        qint64 copies = 0;
        qint64 pages = 0;
    };
    QList<Tally> tallies;
    if (detail)
        detail->clear();
    for (const auto &p : basket) {
        if (p->bvalue == 0)
            continue;
        if (detail)
            *detail += QStringLiteral("\r\n(产品:%1页数:%2)(数量:%3)").arg(p->pname).arg(p->pagenum).arg(p->num);
        auto it = std::find_if(tallies.begin(), tallies.end(), [&](const Tally &t) { return t.code == p->pcode; });
        if (it == tallies.end()) {
            tallies.append({p->pcode, p->num, qint64(p->num) * p->pagenum});
        } else {
            it->copies += p->num;
            it->pages += qint64(p->num) * p->pagenum;
        }
    }
    QString text;
    for (auto it = tallies.crbegin(); it != tallies.crend(); ++it)
        text += QStringLiteral("%1:%2:%3|").arg(it->code).arg(it->copies).arg(it->pages);
    return text;
}

QString OrderBasket::productListText(const ProductList &basket)
{
    QString text;
    for (const auto &p : basket)
        if (p->bvalue != 0)
            text += QStringLiteral("%1:%2;").arg(p->pname).arg(p->num);
    return text;
}

int OrderBasket::keptCount(const ProductList &basket)
{
    int n = 0;
    for (const auto &p : basket)
        n += p->bvalue != 0 ? 1 : 0;
    return n;
}
