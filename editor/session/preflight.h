#pragma once
// The check of a product before it is ordered: what a print shop would reject or a customer would
// regret, page by page. Template photo frames left without a photo, photos that print below
// layerrules::kMinPrintPpi, photo files (also a page's background photo) that are gone or do not
// decode, texts that run off the page and items that lie partly outside it; for a photo-print
// product its prints below the same resolution. It works on the records alone (photo headers, no decode of the whole photo), so a
// hundred-page album is checked in a blink.
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

class CPageRecord;
class PageList;
struct PrintPhotoEntry;

struct PreflightFault
{
    enum Kind { EmptyFrame, LowResolution, MissingPhoto, UnreadablePhoto, TextOffPage, ItemOffPage };
    Kind kind = EmptyFrame;
    int page = 0;        // page number (1 = the cover); 0 for a print photo
    int layer = -1;      // the layer of the page the fault belongs to
    int text = -1;       // the text of the page
    int printPhoto = -1; // the print photo of a photo-print product
    int ppi = 0;         // LowResolution: pixels per printed inch
    QString where;       // the page's name: "封面", "第3页", "冲印照片"
    QString item;        // the item's name: "照片框2 (IMG_1.jpg)", "文字“生日快乐”"
    QString problem;     // what is wrong, in a few words
};

class Preflight
{
public:
    // Faults of page `number` of a product of `productInches`, front layer first, then texts. A
    // page the customer cannot edit has none.
    static QList<PreflightFault> checkPage(const CPageRecord &page, int number, const QSizeF &productInches);
    // Every page of the product, the cover first.
    static QList<PreflightFault> checkPages(const PageList &pages, const QSizeF &productInches);
    // The prints of a photo-print product: photos gone, not decoding or below the resolution at
    // their print size.
    static QList<PreflightFault> checkPrintPhotos(const QList<PrintPhotoEntry> &photos);

    // The resolution of a print of `photo` pixels at `inches` (either orientation, the photo
    // turned to match): cut to size (`wholePhoto` false) the photo covers the print and the
    // tighter axis decides; whole on the print, the looser one. 0 when a size is missing.
    static double printResolution(const QSize &photo, const QSizeF &inches, bool wholePhoto);

    // "封面" for page 1, otherwise "第N页".
    static QString pageName(int number);
    // A one-line summary: "共发现N处问题" (or "未发现问题").
    static QString summary(const QList<PreflightFault> &faults);
};
