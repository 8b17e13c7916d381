#include "loginaddress.h"

#include "gbk.h"

namespace {

// The GBK bytes of a value, percent-encoded: only letters, digits and "-._~" stay as they are, so
// no character of the value can end it or start another parameter.
QString encodedValue(const QString &value)
{
    return QString::fromLatin1(gbk::encode(value).toPercentEncoding());
}

} // namespace

QString LoginAddress::replaceMemo(const QString &memo)
{
    QString out = memo;
    out.replace(QLatin1Char(';'), QLatin1Char(','));
    out.replace(QLatin1Char(' '), QLatin1Char(','));
    out.replace(QStringLiteral("--"), QStringLiteral("|"));
    out.replace(QStringLiteral("*/"), QStringLiteral("|"));
    out.replace(QStringLiteral("/*"), QStringLiteral("|"));
    return out;
}

QString LoginAddress::address(const ServerAddress &server, const LoginParams &params)
{
    return server.url(QStringLiteral("/zadadirud/webif/userlogin.asp?")) + QStringLiteral("ptlist=") +
           encodedValue(params.ptlist) + QStringLiteral("&editmode=") + QString::number(params.editmode) +
           QStringLiteral("&runno=") + encodedValue(params.runno) + QStringLiteral("&memo=") +
           encodedValue(params.memo) + QStringLiteral("&errorstatus=0");
}

QString LoginAddress::packagePtList(const QString &productList)
{
    QString out;
    qsizetype start = 0;
    // Each turn consumes one "|"-ended item, so the loop ends after at most one turn per "|".
    while (start < productList.size()) {
        const qsizetype end = productList.indexOf(QLatin1Char('|'), start);
        if (end < 0)
            break; // a remainder without its "|" is not an item
        const QStringView item = QStringView(productList).mid(start, end - start);
        start = end + 1;
        const qsizetype first = item.indexOf(QLatin1Char(':'));
        const qsizetype second = first < 0 ? -1 : item.indexOf(QLatin1Char(':'), first + 1);
        if (second < 0)
            continue;
        out += item.left(first);
        out += QLatin1Char(':');
        out += item.mid(second + 1);
        out += QStringLiteral(":20|");
    }
    return out;
}

LoginParams LoginAddress::package(const QString &productList)
{
    return {packagePtList(productList), kEditModePackage, QStringLiteral("00"), QStringLiteral("设计包上传")};
}
