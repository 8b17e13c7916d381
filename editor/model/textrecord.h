#pragma once
// One text item of a page. Field names are the keys of the template and the product edit file.
#include <QPoint>
#include <QString>

class CTextRecord
{
public:
    QString textstr;   // lines separated by "\r\n"
    int textalign = 0; // 1 left, 2 centred, 3 right; anything else draws left-aligned
    unsigned char fontunderline = 0;
    unsigned char fontitalic = 0;
    float fontsize = 12.0f;    // em height, template pixels
    float linespace = 0.0f;    // extra space between lines, template pixels
    int textcolor = 0;         // Windows colour reference
    QString fontname;          // empty = the default face
    int fontweight = 0;        // 100 regular; anything else is drawn bold
    QPoint offsetpt;           // position, template pixels
    int angle = 0;             // rotation, degrees
    int specific = 0;          // 1 outlined, 0 plain
    float linewidth = 0.0f;    // outline width, template pixels
    int framecolor = 16777215; // outline colour (white), Windows colour reference

    bool operator==(const CTextRecord &) const = default;
};
