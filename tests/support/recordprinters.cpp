/*
 * Prints a product record as one braced line of named values, through the PrintTo overload that
 * GoogleTest picks up when an assertion fails.
 */
#include "recordprinters.h"

void PrintTo(const CProductRecord &p, std::ostream *os)
{
    *os << "{pcode " << p.pcode.toStdString() << ", makeid " << p.makeid.toStdString() << ", pname "
        << p.pname.toStdString() << ", tpid " << p.tpid.toStdString() << ", " << p.width << " x " << p.height
        << ", num " << p.num << ", bvalue " << p.bvalue << ", pagenum " << p.pagenum << ", bfinish " << p.bfinish
        << ", current " << p.current << ", price \"" << p.price.toStdString() << "\"}";
}
