#pragma once
// The print catalogue: the print sizes the shop sells, kept in "product.ini" of PrintDesk's
// installation folder. The shop server sends it as the reply of a form post; the reply is saved
// only when it is a whole catalogue, and written atomically, so that a failed, refused or garbled
// download leaves the last good catalogue in place.
#include "formpost.h"

#include <QList>
#include <QString>

struct CatalogueEntry
{
    QString pcode;  // "0000" is the free size, whose sides the customer gives
    QString name;   // shown on the size chooser
    float x = 0.0f; // print width, inches
    float y = 0.0f; // print height, inches

    bool isFreeSize() const { return pcode == QLatin1String(kFreeSizeCode); }
    bool operator==(const CatalogueEntry &) const = default;

    static constexpr const char *kFreeSizeCode = "0000";
};

using Catalogue = QList<CatalogueEntry>;

class PrintCatalogue
{
public:
    static constexpr const char *kFileName = "product.ini";
    static constexpr const char *kPath = "/zadadirud/other/getproductini.asp";
    // Values are read as text of at most 260 characters.
    static constexpr int kValueBuffer = 261;
    // A catalogue names a few dozen sizes; a count beyond this is damage, and only this many
    // entries are read.
    static constexpr int kMaxEntries = 1000;
    // Sides beyond this many inches (or below zero, or not numbers) read as 0.
    static constexpr float kMaxSide = 10000.0f;

    // The form body: store identifier and password, each escaped as form values are.
    static QString formBody(const QString &storeId, const QString &password);

    // The reply is taken when "status=0" stands in it after its first character.
    static bool isAccepted(const QString &reply);
    // The text written to "product.ini": every "<br>" turned into a line break.
    static QString fileText(const QString &reply);
    // A reply that is taken is whole only when the catalogue reader finds its entries in it: a
    // count of at least one, and a code in each numbered section.
    static bool isWholeCatalogue(const QString &text);

    // Writes an accepted, whole reply to `filePath` (GBK, atomically) and returns true; any other
    // reply leaves the file as it is and returns false.
    static bool save(const QString &reply, const QString &filePath);
    // Posts the form and saves the reply. False when the post failed or the reply was not saved.
    static bool download(const FormPost &post, const QString &storeId, const QString &password,
                         const QString &filePath);

    // Reads the catalogue: "printsnumb" of section "prints", then for i = 1..N the code of
    // section "i" and the name and sides of the section named by that code. A missing file gives
    // an empty catalogue; a missing code section an entry without name of 0 by 0.
    static Catalogue load(const QString &filePath);

    // A side as the file gives it: the leading decimal number of the text, 0 when there is none
    // or when it is out of range.
    static float side(const QString &text);
};
