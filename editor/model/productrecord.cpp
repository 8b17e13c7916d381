/*
 * Builds the edit file's name: code P1 with makeid 3 gives "P1_3.spf".
 */
#include "productrecord.h"

QString CProductRecord::editFileName() const
{
    return pcode + u'_' + makeid + QStringLiteral(".spf");
}
