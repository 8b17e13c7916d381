#pragma once
// How a self-designed package order gets into the order index after the package login. (An
// editor order is registered by the edit session as its products open.)
#include "datadir.h"

#include <QString>

class OrderRegistration
{
public:
    explicit OrderRegistration(const DataDir &dir) : m_dir(dir) {}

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
