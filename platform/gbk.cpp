#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace {
// One converter per thread: converters are not thread-safe, and opening one per call costs more
// than the conversion of a short INI value.
QStringEncoder &encoder()
{
    thread_local QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    return enc;
}

QStringDecoder &decoder()
{
    // GB18030 is a superset of GBK, so every GBK file decodes; stateless so that a truncated
    // file cannot leave half a character pending for the next call.
    thread_local QStringDecoder dec("GB18030", QStringConverter::Flag::Stateless);
    return dec;
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
} // namespace

namespace gbk {

void appendEncoded(QByteArray &out, QStringView text)
{
    // Files are mostly ASCII: copy those runs, hand only the others to the converter. Room for
    // the ASCII case is made once; a GBK character never takes more bytes than its two UTF-16
    // units' worth here, so text.size() * 2 bounds the whole.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 2);
    char *dst = out.data() + start;
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && d[i] < 0x80)
            *dst++ = char(d[i++]);
        if (i == n)
            break;
        qsizetype e = i;
        while (e < n && d[e] >= 0x80)
            ++e;
        const QByteArray bytes = encoder().encode(text.mid(i, e - i));
        memcpy(dst, bytes.constData(), size_t(bytes.size()));
        dst += bytes.size();
        i = e;
    }
    out.resize(dst - out.constData());
}

QByteArray encode(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size() + text.size() / 2);
    appendEncoded(out, text);
    return out;
}

QString decode(const QByteArray &bytes)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    return decoder().decode(bytes);
}

int byteLength(const QString &text)
{
    if (isAscii(text))
        return int(text.size());
    return int(QByteArray(encoder().encode(text)).size());
}

QString truncateToBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    // Every UTF-16 unit takes at most two GBK bytes: most values need no measuring at all.
    if (text.size() * 2 <= maxBytes)
        return text;
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView ch = QStringView(text).mid(i, len);
        const int bytes = ch.at(0).unicode() < 0x80 ? 1 : int(QByteArray(encoder().encode(ch)).size());
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += len;
    }
    return text.left(i);
}

} // namespace gbk
