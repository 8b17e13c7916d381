#pragma once
// The products of devshop's product page as its "开始制作" links name them, for the tests that
// open one through the edit session.
#include "editsession.h"

namespace shopproducts {

// "10寸单页相册" (P01, 10 x 8 inches, template T1001) in the order `runNumber`.
inline ProductLink album(const QString &runNumber)
{
    return {QStringLiteral("P01"),
            runNumber,
            10,
            8,
            QStringLiteral("T1001"),
            QStringLiteral("10寸单页相册"),
            QStringLiteral("1000"),
            QStringLiteral("album"),
            QString()};
}

} // namespace shopproducts
