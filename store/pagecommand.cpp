#include "pagecommand.h"

#include <charconv>
#include <cmath>

namespace {
struct Word
{
    PageCommand::Kind kind;
    const char16_t *text;
};
constexpr Word kWords[] = {
    {PageCommand::OpenFrame, u"openframe"},   {PageCommand::LocalOrder, u"localorder"},
    {PageCommand::About, u"about"},           {PageCommand::DelHData, u"delhdata"},
    {PageCommand::SelfUpFile, u"selfupfile"}, {PageCommand::UploadSelfFile, u"uploadselffile"},
    {PageCommand::SystemSet, u"systemset"},
};
} // namespace

QString PageCommand::commandOf(const QString &address)
{
    const qsizetype hash = address.lastIndexOf(u'#');
    return hash < 0 ? address : address.mid(hash + 1);
}

QList<PageCommand::Kind> PageCommand::match(const QString &command)
{
    QList<Kind> kinds;
    for (const Word &w : kWords) {
        if (command.startsWith(QStringView(w.text)))
            kinds.append(w.kind);
    }
    return kinds;
}

QString PageCommand::word(Kind kind)
{
    for (const Word &w : kWords) {
        if (w.kind == kind)
            return QString::fromUtf16(w.text);
    }
    return QString();
}

OpenFrameArgs PageCommand::parseOpenFrame(const QString &command, bool codeFromTemplate)
{
    QString fields[9];
    qsizetype pos = command.indexOf(u'|');
    if (pos >= 0) {
        ++pos;
        for (QString &field : fields) {
            const qsizetype end = command.indexOf(u'|', pos);
            if (end < 0)
                break; // this field and all after it read as empty
            field = command.mid(pos, end - pos);
            pos = end + 1;
        }
    }
    OpenFrameArgs a;
    a.pcode = fields[0].isEmpty() && codeFromTemplate ? fields[4] : fields[0];
    a.runNumber = fields[1];
    a.width = toFraction(fields[2]);
    a.height = toFraction(fields[3]);
    a.tpid = fields[4];
    a.pname = fields[5];
    a.productKind = fields[6];
    a.templetPath = fields[7];
    a.templetSubPath = fields[8];
    return a;
}

QString PageCommand::selfUpFileProductList(const QString &command)
{
    const qsizetype first = command.indexOf(u'|');
    if (first < 0)
        return QString();
    const qsizetype second = command.indexOf(u'|', first + 1);
    if (second < 0)
        return QString();
    return command.mid(second + 1);
}

float PageCommand::toFraction(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    float value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // A width of "inf" or "nan" would only break the page layout later.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

bool PageCommand::isShopPage(const QUrl &url, const QString &host, int port)
{
    const QString scheme = url.scheme().toLower();
    if (host.isEmpty() || !url.isValid() || (scheme != u"http" && scheme != u"https"))
        return false;
    return url.host().compare(host, Qt::CaseInsensitive) == 0 && url.port(scheme == u"https" ? 443 : 80) == port;
}

bool PageCommand::takenFrom(const QUrl &target, const QUrl &frame, const QUrl &top, const QString &host, int port)
{
    if (!isShopPage(target, host, port))
        return false;
    if (frame.isEmpty() && top.isEmpty())
        return true;
    return isShopPage(frame, host, port) && isShopPage(top, host, port);
}
