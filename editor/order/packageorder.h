#pragma once
// Registering a self-designed package order in the order index after its login succeeded.
#include "loginresult.h"

#include <QString>

class DataDir;

struct PackageOrderEntry
{
    int entry = 0;      // 0 when the order could not be registered
    QString dateFolder; // the date folder of the run number
    bool isValid() const { return entry > 0; }
};

class PackageOrder
{
public:
    // Date folder from the result's run number; "orderpath/", the date folder and the order
    // folder created; an entry allocated; then, in this order, `runnumber`, `status` 1,
    // `bvalue` 1, `orderclass` 1, `memo` and `plist` (the product list), `ordercount` (amount),
    // `orderTime`, `usercode`, `srcfile` (the package path) and `filename` (its last segment).
    // Refused (entry 0, nothing written) for a run number that gives no date folder.
    static PackageOrderEntry record(const DataDir &dir, const LoginResult &result, const QString &productList,
                                    const QString &packagePath);
};
