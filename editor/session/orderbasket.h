#pragma once
// What the order basket tells the server and the order index: the statistics string, the detail
// text and the product list text. Dropped products (bvalue 0) count for none of them.
#include "productrecord.h"

#include <QString>

class OrderBasket
{
public:
    // "code:copies:pages|" per product code, the codes from the last one met to the first; copies
    // and pages (copies x pagenum) add up over the products of a code. `detail`, when given, gets
    // "\r\n(产品:<name>页数:<pages>)(数量:<copies>)" per kept product in basket order.
    static QString statistics(const ProductList &basket, QString *detail = nullptr);
    // "<name>:<copies>;" per kept product in basket order (the index entry's "plist").
    static QString productListText(const ProductList &basket);
    // The number of kept products.
    static int keptCount(const ProductList &basket);
};
