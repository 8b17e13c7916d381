#pragma once
// One print photo of a photo-print product, as stored in the product's edit file. Field names
// are the keys of the file.
#include "coords.h"

#include <QPoint>
#include <QString>

struct PrintPhotoEntry
{
    QString srcfile;
    QString productid; // catalogue `pcode`; "0000" = free size
    int productindex = 0;
    float SizeW = 0.0f;
    float SizeH = 0.0f;
    int editpw = 0;
    int editph = 0;
    float rate = 1.0f;
    int unit = 0; // 0 inches, 1 centimetres
    int uploadindex = -1;
    int number = 1;
    int operate = 1; // 1 cut to size, 2 whole photo with white border
    PixRect rcDst;   // crop frame in shown pixels; all zero = not placed yet
    QPoint offsetSZ;
    int angle = 0; // 0 none, 1 left 90, 2 right 90, 3 180
    QString datetime;
    int AddDateTime = 0;
    int PhotoChange = 1;
};
