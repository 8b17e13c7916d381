#include "productpagelinks.h"

#include "formpost.h"
#include "gbk.h"

QString ProductPageLinks::mainProductPage(const ServerAddress &server)
{
    return server.url(QStringLiteral("/zadadirud/clientproduct/mainproduct.asp"));
}

QString ProductPageLinks::packageChoicePage(const ServerAddress &server, const QString &packagePath)
{
    const QByteArray escaped = FormPost::escape(gbk::encode(packagePath));
    QString query;
    query.reserve(escaped.size());
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : escaped) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x21 || c > 0x7e || c == '"' || c == '<' || c == '>' || c == '`') {
            query += u'%';
            query += QLatin1Char(hex[c >> 4]);
            query += QLatin1Char(hex[c & 15]);
        } else {
            query += QLatin1Char(ch);
        }
    }
    return server.url(QStringLiteral("/zadadirud/selfpsfileup/selectzipproduct.asp?filename=") + query);
}
