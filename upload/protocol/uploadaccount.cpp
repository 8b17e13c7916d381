#include "uploadaccount.h"

#include <QList>

#include <arpa/inet.h>

namespace {

// Where each scrambled character came from: character i of the reply is character kOrder[i] of
// the password, shifted. The shop scrambles with the same table.
constexpr int kOrder[UploadAccount::kScrambledLength] = {7, 2, 15, 0, 19, 11, 4,  13, 9,  17,
                                                         1, 6, 18, 3, 14, 8,  12, 5,  16, 10};
constexpr int kDigitShift = 3;
constexpr int kLetterShift = 5;

QChar unshift(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return QChar(char16_t(u'0' + (u - u'0' + 10 - kDigitShift) % 10));
    if (u >= u'a' && u <= u'z')
        return QChar(char16_t(u'a' + (u - u'a' + 26 - kLetterShift) % 26));
    if (u >= u'A' && u <= u'Z')
        return QChar(char16_t(u'A' + (u - u'A' + 26 - kLetterShift) % 26));
    return c;
}

QString reply(const FormPost &post, const QString &body)
{
    return post.post(QString::fromLatin1(UploadAccount::kPath), body);
}

} // namespace

QString UploadAccount::unscramble(const QString &password)
{
    if (password.size() < kScrambledLength)
        return password;
    QString plain = password;
    for (int i = 0; i < kScrambledLength; ++i)
        plain[kOrder[i]] = unshift(password.at(i));
    return plain;
}

bool UploadAccount::isHostName(const QString &host)
{
    // It goes into the transfer's address as it stands: a "/", "@", ":" or blank would change where
    // the files go. A dotted IPv4 address is a name of digits by these rules too. An IPv6 literal
    // (hexadecimal digits, colons and perhaps a dotted IPv4 tail, no zone) goes in brackets there.
    if (host.contains(u':')) {
        in6_addr address;
        return host.size() < INET6_ADDRSTRLEN && inet_pton(AF_INET6, host.toLatin1().constData(), &address) == 1;
    }
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (const QStringView label : QStringView(host).split(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (const QChar c : label) {
            const char16_t u = c.unicode();
            const bool ok =
                (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
            if (!ok)
                return false;
        }
    }
    return true;
}

bool UploadAccount::applyReply(const QString &text, FtpAccount *account)
{
    if (!FormPost::contains(text, QStringLiteral("status=0")))
        return false;
    // A key whose value reads as empty (no closing "%") names nothing: an empty host or user would
    // only make every later attempt fail, so the value held before stays.
    const auto take = [&text](const char *key) { return FormPost::value(text, QLatin1String(key)); };
    QString host = take("host=");
    if (host.size() > 2 && host.startsWith(u'[') && host.endsWith(u']') && host.contains(u':'))
        host = host.mid(1, host.size() - 2); // an IPv6 literal as it stands in an address
    if (isHostName(host))
        account->host = host;
    const QString user = take("user=");
    if (!user.isEmpty())
        account->user = user;
    const QString password = take("password=");
    if (!password.isEmpty())
        account->password = unscramble(password);
    bool ok = false;
    const int port = take("port=").toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        account->port = port;
    return true;
}

bool UploadAccount::queryByUserCode(const FormPost &post, const QString &userCode, FtpAccount *account)
{
    return applyReply(reply(post, QStringLiteral("usercode=") + userCode), account);
}

bool UploadAccount::queryByRunNumber(const FormPost &post, const QString &runNumber)
{
    FtpAccount ignored;
    return applyReply(reply(post, QStringLiteral("runnumber=") + runNumber), &ignored);
}
