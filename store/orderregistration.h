#pragma once
// How an order gets into the order index: an editor order when a product opens with a run number,
// a self-designed package order after the package login.
#include "datadir.h"

#include <QString>

class OrderRegistration
{
public:
    explicit OrderRegistration(const DataDir &dir) : m_dir(dir) {}

    // The order being designed in the editor.
    struct EditorOrder
    {
        QString runNumber;
        QString dateFolder;
        int entry = 0; // 0: not registered
        bool isValid() const { return entry > 0; }
    };

    // A product opened with a run number starts an order: its date folder, "orderpath/" and the
    // date folder created, an entry allocated. entry 0 when the run number is not a plain folder
    // name or the index could not be written.
    EditorOrder startEditorOrder(const QString &runNumber) const;

    // Every product opened in the order: a make number from the day's index, the order folder
    // with the sub-folders of its kind ("mi/", "photo/", "photobk/" for a designable product,
    // "photo/" for a photo-print one), then `runnumber` and, for a designable product, `status`
    // 1 in the order's entry. Returns the make number, 0 when it could not be allocated.
    int addEditorProduct(const EditorOrder &order, bool designable) const;

    // What the package login hands over.
    struct PackageOrder
    {
        QString runNumber;
        QString productList; // the package page's product list text: both `memo` and `plist`
        QString orderCount;
        QString orderTime; // as in the reply; "%20" becomes a blank here
        QString userCode;
        QString srcFile; // the package file on this computer
    };
    struct Registered
    {
        QString dateFolder;
        int entry = 0; // 0: not registered
        bool isValid() const { return entry > 0; }
    };

    // Date folder from the run number; "orderpath/", the date folder and the order folder
    // created; an entry allocated and its keys written in the order the queue expects, persisted
    // before this returns, so that `InsertNewOrder` can read them at once.
    Registered registerPackageOrder(const PackageOrder &order) const;

    const DataDir &dataDir() const { return m_dir; }

private:
    DataDir m_dir;
};
