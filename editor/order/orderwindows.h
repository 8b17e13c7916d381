#pragma once
// What the order and basket flow needs of the editor's windows: the shop's dialogs it asks
// through (the product page, the memo and quantity dialog, the upload wait, the login, the
// success dialog) and the views it keeps in step (the pages on show, the print window, the
// basket page, the upload). The editor frame implements it; tests script it.
#include "editsession.h"
#include "loginaddress.h"
#include "loginresult.h"
#include "preflight.h"
#include "printphotoentry.h"
#include "unfinishedorders.h"

#include <QList>
#include <QString>
#include <optional>

class OrderWindows
{
public:
    virtual ~OrderWindows() = default;

    // --- the dialogs ---
    // The shop's product page ("追加产品"): the link followed, nullopt when closed without one.
    virtual std::optional<ProductLink> chooseProduct() = 0;
    struct MemoAnswer
    {
        QString memo;
        int quantity = 1;
    };
    enum class MemoMode { Memo, Quantity };
    // The memo and quantity dialog; nullopt when cancelled.
    virtual std::optional<MemoAnswer> askMemo(const QString &productName, const QString &memo, int quantity,
                                              MemoMode mode, bool printProduct) = 0;
    // Waits until the order's files are uploaded; false when the customer cancelled the order.
    virtual bool waitForOrderFiles() = 0;
    // The shop's login with the order; the result seen (success or failure), nullopt when the
    // dialog was closed without one.
    virtual std::optional<LoginResult> login(const LoginParams &params) = 0;
    // The shop's answer to a sent order, with the order's detail text.
    virtual void showSuccess(const LoginResult &result, const QString &detail) = 0;
    // The unfinished orders found in `dataPath` (the customer may discard some there): the one
    // to continue, nullopt when none is chosen.
    virtual std::optional<FoundOrder> chooseUnfinished(const QString &dataPath, const QList<FoundOrder> &found) = 0;

    // --- the views ---
    // The open product is on show and no drag runs: the flow may act.
    virtual bool ready() const = 0;
    // The edits of the pages on show into the session's pages.
    virtual void saveShownPages() = 0;
    // The pages on show are shown again as they were (after a cancelled step).
    virtual void reshowPages() = 0;
    // The pages on show are let go before another product's pages come.
    virtual void releaseShownPages() = 0;
    // Opens a product link as the frame opens one, the windows following; false when it did not
    // open (with `homeOnFailure` the editor has gone home then).
    virtual bool openProduct(const ProductLink &link, bool homeOnFailure) = 0;
    // The session's open product (designed) is shown anew: its pages laid out and shown.
    virtual void showOpenProduct() = 0;
    // The print photos of the open print product and its print list string.
    virtual QList<PrintPhotoEntry> printPhotos() const = 0;
    virtual QString printListString() const = 0;
    // The basket page shows the basket again.
    virtual void refreshBasket() = 0;
    virtual void closeGuideLines() = 0;
    // The editor leaves for the home page: upload hidden, guide lines closed, the main window told.
    virtual void goHome() = 0;
    // The page of a fault the check found is shown with its item selected.
    virtual void showFault(const PreflightFault &fault) { (void)fault; }

    // --- the upload ---
    virtual void pauseUpload() = 0;
    virtual void resumeUpload() = 0;
    virtual void showUploadMemo(const QString &memo) = 0;
    virtual void uploadSmallView() = 0;
    virtual void uploadLargeView() = 0;
    // The order's files leave the upload list (the order was not sent).
    virtual void dropOrderFiles() = 0;
};
