#pragma once
// Commands that the shop's pages give the client through links: the text after the last '#' of
// the address about to be loaded, recognised by its first characters.
#include <QList>
#include <QString>

struct OpenFrameArgs
{
    QString pcode;     // product code (the template id when the link leaves it empty)
    QString runNumber; // empty: add the product to the order already open
    float width = 0;
    float height = 0;
    QString tpid;        // template id
    QString pname;       // product name
    QString productKind; // product kind code, decimal text
    QString templetPath;
    QString templetSubPath;
};

class PageCommand
{
public:
    enum Kind { OpenFrame, LocalOrder, About, DelHData, SelfUpFile, UploadSelfFile, SystemSet };

    // The text after the last '#' of the address, or the whole address when it has none.
    static QString commandOf(const QString &address);
    // Every command word whose characters begin the command, in the order of the table
    // (case-sensitive; a shorter command matches no word).
    static QList<Kind> match(const QString &command);
    static QString word(Kind kind);

    // "openframe|f1|...|f9|": the nine fields; a field without a following '|' is empty. The
    // product page takes the template id for an empty product code (`codeFromTemplate`); the
    // editor's add-product dialog takes the fields as they stand.
    static OpenFrameArgs parseOpenFrame(const QString &command, bool codeFromTemplate = true);
    // "selfupfile|...": the text after the command's second '|' (the package's product list).
    static QString selfUpFileProductList(const QString &command);

    // Leading decimal fraction of a text ("8.5cm" -> 8.5); text that is no number gives 0.
    static float toFraction(const QString &text);
};
