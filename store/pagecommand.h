#pragma once
// Commands that the shop's pages give the client through links: the text after the last '#' of
// the address about to be loaded, recognised by its first characters.
#include <QList>
#include <QString>
#include <QUrl>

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

    // Whether `url` is a page of the shop server: scheme http or https, the shop's host (any case)
    // and its port.
    static bool isShopPage(const QUrl &url, const QString &host, int port);
    // Whether a navigation to `target` may carry a command: it must lead to a shop page and start
    // in a shop page's frame (`frame`) under a shop page at the top (`top`). Empty `frame` and
    // `top` stand for a load the program started itself, which needs only the shop as target.
    // A command from anywhere else (a third-party frame, an outside site) is not run; the
    // navigation goes on as a link's.
    static bool takenFrom(const QUrl &target, const QUrl &frame, const QUrl &top, const QString &host, int port);

    // Leading decimal fraction of a text ("8.5cm" -> 8.5); text that is no number gives 0.
    static float toFraction(const QString &text);
};
