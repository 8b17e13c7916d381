/*
 * Checks a typed page count against the limits: " 400 " is accepted as 400, while "401", "12a" and
 * empty text fail.
 */
#include "pagecountchoice.h"

bool PageCountChoice::parsePageCount(const QString &text, int *pages)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < kMinPages || v > kMaxPages)
        return false;
    *pages = v;
    return true;
}

QString PageCountChoice::rangeMessage()
{
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(kMinPages).arg(kMaxPages);
}
