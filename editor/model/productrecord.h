#pragma once
// One product of the order basket, saved in "orderinfo.spf".
#include <QString>

#include <memory>
#include <vector>

class CProductRecord
{
public:
    float width = 1.0f; // product size as opened (also the page aspect ratio)
    float height = 1.0f;
    int num = 1;     // copies ordered
    int bvalue = 1;  // 1 = belongs to the order; 0 = dropped by the user
    int pagenum = 1; // number of pages
    int bfinish = 0; // 1 = editing finished
    int current = 0; // 1 = the product open in the editor; memory only, never saved
    QString price;   // unit price text
    QString pcode;   // product code
    QString makeid;  // make number within the order, in decimal
    QString pname;   // product name
    QString tpid;    // template id

    // "<pcode>_<makeid>.spf", the product's edit file in the order folder.
    QString editFileName() const;

    bool operator==(const CProductRecord &) const = default;
};

// The order basket: ordered, owning.
using ProductList = std::vector<std::unique_ptr<CProductRecord>>;
