#pragma once
// Continuing an unfinished order: the summary, the open product's pages and the photo list.
#include "orderinfofile.h"
#include "pagelist.h"
#include "photorecord.h"

#include <QString>

struct RestoredOrder
{
    ProductList basket;
    int photonum = 0;
    int openIndex = -1;     // index in basket of the open product, -1 when none is wanted
    int pageCount = 0;      // the open product's pagenum
    PageList pages;         // the open product's pages
    PhotoList photos;       // the entries of "upload.spf"
    bool truncated = false; // a count in one of the files was damaged: not all could be read
};

class OrderRestore
{
public:
    // datePath ends with '/'; reads "orderinfo.spf", then the open product's edit file, then
    // "upload.spf" of the order folder datePath + runNumber. A run number that is not a plain folder
    // name reads nothing. The files are outside input: product codes and make numbers that would
    // lead the edit file's name out of the order folder read as missing, and so do paths that name
    // anything but a regular file.
    static RestoredOrder restoreOrder(const QString &datePath, const QString &runNumber);
};
