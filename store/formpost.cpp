#include "formpost.h"

#include "gbk.h"
#include "httpclient.h"

FormPost::FormPost(const QByteArray &userAgent, const QString &host, int port, int readChunk)
    : m_userAgent(userAgent), m_host(host), m_port(port), m_readChunk(readChunk)
{
}

FormPost FormPost::mainProgram(const QString &host, int port)
{
    return FormPost("kovel-frame-mainapp", host, port, 499);
}

FormPost FormPost::editor(const QString &host, int port)
{
    return FormPost("kovel-frame-mainapp", host, port, 499);
}

FormPost FormPost::printDesk(const QString &host, int port)
{
    return FormPost("kovel-frame-mainapp", host, port, 1999);
}

FormPost FormPost::uploadQueue(const QString &host, int port)
{
    return FormPost("Q-TunnelC", host, port, 499);
}

QByteArray FormPost::postBytes(const QByteArray &path, const QByteArray &body) const
{
    // Nothing is sent without a host or with a path that lacks its leading slash. The caller gets
    // the same empty result as for a failed request or an empty page.
    if (m_host.isEmpty() || !path.startsWith('/'))
        return QByteArray();
    HttpClient client(m_userAgent);
    client.setConnectTimeoutMs(m_connectTimeoutMs);
    client.setIdleTimeoutMs(m_idleTimeoutMs);
    client.setTotalTimeoutMs(m_totalTimeoutMs);
    client.setReplyLimit(m_replyLimit);
    const HttpResult r = client.postForm(m_host, m_port, path, body);
    // An error page is no reply: callers would search it for keys.
    if (!r.ok || r.status < 200 || r.status >= 300)
        return QByteArray();
    return r.body;
}

QString FormPost::post(const QString &path, const QString &body) const
{
    return gbk::decode(postBytes(gbk::encode(path), gbk::encode(body)));
}

QByteArray FormPost::escape(const QByteArray &gbkBytes)
{
    QByteArray out;
    out.reserve(gbkBytes.size() * 3);
    // One pass gives the same result as the ten replacements in order ("%" first). The replacements
    // go character by character: the trail byte of a double-byte character (0x40-0xFE, so it may be
    // "~") is part of that character and passes with it.
    for (qsizetype i = 0; i < gbkBytes.size(); ++i) {
        const char c = gbkBytes.at(i);
        // A lead byte pairs only with a valid trail byte (0x40-0x7E, 0x80-0xFE); a lone one is a byte
        // of its own, so the byte after it is escaped as ever.
        const auto isTrail = [](uchar t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE); };
        if (uchar(c) >= 0x81 && uchar(c) <= 0xFE && i + 1 < gbkBytes.size() && isTrail(uchar(gbkBytes.at(i + 1)))) {
            out += c;
            out += gbkBytes.at(++i);
            continue;
        }
        switch (c) {
        case '%':
            out += "%25";
            break;
        case '!':
            out += "%21";
            break;
        case '+':
            out += "%2B";
            break;
        case ' ':
            out += "%20";
            break;
        case '/':
            out += "%2f";
            break;
        case '?':
            out += "%3F";
            break;
        case '#':
            out += "%23";
            break;
        case '&':
            out += "%26";
            break;
        case '=':
            out += "%3D";
            break;
        case '~':
            out += "%7E";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

QString FormPost::escape(const QString &text)
{
    return gbk::decode(escape(gbk::encode(text)));
}

bool FormPost::contains(const QString &reply, const QString &needle)
{
    // QString::contains() is true for an empty needle, so that case is ruled out first.
    return !needle.isEmpty() && reply.contains(needle);
}

QString FormPost::value(const QString &reply, const QString &key, const QString &terminator)
{
    if (key.isEmpty())
        return QString();
    const qsizetype at = reply.indexOf(key);
    if (at < 0)
        return QString();
    const qsizetype from = at + key.size();
    if (terminator.isEmpty())
        return reply.mid(from);
    // The search starts behind the key, so a terminator earlier in the reply does not count. For
    // "id=7;x=1" with key "id=" and terminator ";", from is 3, end is 4 and the value is "7". A
    // terminator that never comes gives an empty string, not the rest of the reply.
    const qsizetype end = reply.indexOf(terminator, from);
    if (end < 0)
        return QString();
    return reply.mid(from, end - from);
}
