#pragma once
// "orderinfo.spf": the order summary (basket, photo counter, memo).
#include "productrecord.h"

#include <QString>

struct OrderInfo
{
    ProductList products;
    int photonum = 0;
    int openIndex = -1;     // the last product with bvalue 1, or -1
    bool truncated = false; // "pcount" was beyond editformat::kMaxItems: the file is damaged
};

class OrderInfoFile
{
public:
    static constexpr const char *kFileName = "orderinfo.spf";

    // orderFolder + "orderinfo.spf".
    static QString path(const QString &orderFolder);
    // datePath + run + "/orderinfo.spf". Empty when the run number is not a plain folder name.
    static QString path(const QString &datePath, const QString &runNumber);

    // One persist. Sections "main" and "1".."n" in basket order.
    static bool save(const QString &filePath, const ProductList &basket, int photonum, const QString &memo);
    // Products in section order (a missing section gives a product of defaults); the last with
    // bvalue 1 gets its current mark. "memo" is not read (it comes from the order index).
    static OrderInfo read(const QString &filePath);
};
