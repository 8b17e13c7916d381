#pragma once
// The order and basket flow of the editor: the memo and the copies, adding a product, switching
// to and deleting a basket product, ordering (the upload wait, the login, the success dialog),
// leaving the editor and continuing an unfinished order. It works on the edit session, asks the
// customer through the Prompter and reaches the windows through OrderWindows, so every branch runs
// headless with scripted answers. The editor frame's buttons call it.
//
// A photo-print product and other products are never one order: the shop's send step takes one
// edit mode per order (designed products or prints), so a print product chosen for an order that
// holds other products, or any product chosen while a print product is open, starts an order of
// its own. The order left is saved and can be continued; the customer is told.
#include "editjournal.h"
#include "orderwindows.h"
#include "unfinishedorders.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

class EditSession;

class OrderFlow
{
public:
    OrderFlow(EditSession *session, OrderWindows *windows);

    // "备注" and "设置数量".
    void memo(OrderWindows::MemoMode mode);
    // "追加产品".
    void addProduct();
    // The basket page's "编辑选中的产品" (wParam the index, or -1: drop the open product
    // without asking) for basket product `index`.
    void switchTo(std::intptr_t wParam, std::intptr_t index);
    // The basket page's "删除选中的产品".
    void deleteFromList(int index);
    // "下单": true when the order was sent. The product is checked first (checkProduct()).
    bool order();
    // "检查作品", and the first step of "下单" (`ordering`): the open product's faults are listed
    // when it has any; true when the order may go on (no faults, or "仍然下单"). Without faults
    // the button's check says so; the order's shows nothing.
    bool checkProduct(bool ordering, bool *listed = nullptr);
    // "返回主页": true when the editor went home.
    bool leave();
    // "继续制作该单" of the unfinished-order list.
    bool continueOrder(const FoundOrder &found);
    // Looks for unfinished orders of the last days as of `now` (the order open now is not one of
    // them) and continues the one the customer chooses; true when one was continued.
    bool offerUnfinishedOrders(const QDateTime &now);
    // After a crash: the order the journal names, with its journaled edits, on the page that
    // was shown.
    bool restoreJournal(const EditJournal::Entry &journal);

    // The detail text as the success dialog shows it: one line per kept product, no blank line
    // before the first; for a print product its photos and prints.
    static QString detailText(const QString &statistics, bool print, const QString &productName,
                              const QList<PrintPhotoEntry> &photos, const QString &basketDetail);

    static QString separateOrderText();
    static QString mixedOrderText();

private:
    bool askDropIncomplete(const QString &text);
    // The open print product's photos into its edit file.
    void savePrintPhotos();
    bool sendOrder(const QString &statistics, const QString &detail);

    EditSession *m_session;
    OrderWindows *m_windows;
};
