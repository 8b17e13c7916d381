#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>
#include <cstdint>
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

// ---- what the converter answered, per character ----------------------------------------------
// GBK maps each character on its own (no state, no context), so the converter's answer for one
// character is its answer inside any text. A call of the converter costs about as much as a
// hundred table look-ups, and a product's texts repeat a few thousand characters, so each answer is
// kept, process-wide, the first time it is asked for. Entries are filled once and never change:
// threads that race on one store the same value.
constexpr quint16 kUnknown = 0;      // not asked yet
constexpr quint16 kNotKept = 0xffff; // the answer does not fit an entry: ask the converter each time

// BMP character -> its GBK bytes: below 0x100 one byte, else lead << 8 | trail (no lead is 0xff).
std::atomic<quint16> g_toGbk[0x10000];

// Two-byte code (lead 0x81-0xfe, trail 0x40-0xfe but 0x7f) -> the BMP character it stands for.
constexpr int kTrails = 0xfe - 0x40 + 1;
std::atomic<quint16> g_fromGbk[(0xfe - 0x81 + 1) * kTrails];

// Room for what the converter writes for one character (it asks for four bytes a unit).
constexpr int kPieceRoom = 16;

quint16 learnEncoding(char16_t c)
{
    char bytes[kPieceRoom] = {};
    const qsizetype n = encoder().appendToBuffer(bytes, QStringView(&c, 1)) - bytes;
    quint16 v = kNotKept;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (n == 1 && b0 != 0)
        v = b0;
    else if (n == 2 && b0 >= 0x81 && b0 <= 0xfe)
        v = quint16(b0 << 8 | static_cast<unsigned char>(bytes[1]));
    g_toGbk[c].store(v, std::memory_order_relaxed);
    return v;
}

// The table entry of a two-byte code, or -1 when the two bytes are no such code.
inline int pairIndex(unsigned char lead, unsigned char trail)
{
    if (lead < 0x81 || lead > 0xfe || trail < 0x40 || trail > 0xfe || trail == 0x7f)
        return -1;
    return (lead - 0x81) * kTrails + (trail - 0x40);
}

quint16 learnDecoding(const char *pair, int index)
{
    const QString text = decoder().decode(QByteArrayView(pair, 2));
    quint16 v = kNotKept;
    if (text.size() == 1 && text.at(0).unicode() >= 0x80 && text.at(0) != QChar::ReplacementCharacter &&
        !text.at(0).isSurrogate())
        v = text.at(0).unicode();
    g_fromGbk[index].store(v, std::memory_order_relaxed);
    return v;
}

// End of the run of ASCII units that starts at i; four units are looked at in one go.
inline qsizetype asciiRunEnd(const char16_t *d, qsizetype i, qsizetype n)
{
    for (; i + 4 <= n; i += 4) {
        std::uint64_t w;
        std::memcpy(&w, d + i, sizeof w);
        if (w & 0xff80ff80ff80ff80ull)
            break;
    }
    while (i < n && d[i] < 0x80)
        ++i;
    return i;
}

inline qsizetype asciiRunEnd(const char *d, qsizetype i, qsizetype n)
{
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, d + i, sizeof w);
        if (w & 0x8080808080808080ull)
            break;
    }
    while (i < n && static_cast<unsigned char>(d[i]) < 0x80)
        ++i;
    return i;
}

// Writes the GBK bytes of the character that starts at d[i] (not ASCII) and moves i past it.
char *encodeCharacter(char *out, const char16_t *d, qsizetype &i, qsizetype n)
{
    const char16_t c = d[i];
    if (!QChar::isSurrogate(c)) {
        quint16 v = g_toGbk[c].load(std::memory_order_relaxed);
        if (v == kUnknown)
            v = learnEncoding(c);
        if (v != kNotKept) {
            ++i;
            if (v >= 0x100)
                *out++ = char(v >> 8);
            *out++ = char(v & 0xff);
            return out;
        }
    }
    const qsizetype len = (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) ? 2 : 1;
    char bytes[kPieceRoom];
    const qsizetype written = encoder().appendToBuffer(bytes, QStringView(d + i, len)) - bytes;
    // GBK has no character of more than two bytes; the bound is what callers made room for.
    const qsizetype kept = qMin(written, gbk::maxEncodedSize(len));
    std::memcpy(out, bytes, size_t(kept));
    i += len;
    return out + kept;
}

// GBK bytes of the character that starts at d[i] (not ASCII), moving i past it.
qsizetype characterBytes(const char16_t *d, qsizetype &i, qsizetype n)
{
    char bytes[kPieceRoom];
    return encodeCharacter(bytes, d, i, n) - bytes;
}
} // namespace

namespace gbk {

bool isAscii(QStringView text)
{
    return asciiRunEnd(text.utf16(), 0, text.size()) == text.size();
}

bool isAscii(QByteArrayView bytes)
{
    return asciiRunEnd(bytes.data(), 0, bytes.size()) == bytes.size();
}

char *encodeTo(char *out, QStringView text)
{
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // ASCII is copied four units at a time.
        for (; i + 4 <= n; i += 4) {
            std::uint64_t w;
            std::memcpy(&w, d + i, sizeof w);
            if (w & 0xff80ff80ff80ff80ull)
                break;
            out[0] = char(w);
            out[1] = char(w >> 16);
            out[2] = char(w >> 32);
            out[3] = char(w >> 48);
            out += 4;
        }
        for (; i < n && d[i] < 0x80; ++i)
            *out++ = char(d[i]);
        while (i < n && d[i] >= 0x80)
            out = encodeCharacter(out, d, i, n);
    }
    return out;
}

void appendEncoded(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + maxEncodedSize(text.size()));
    char *begin = out.data();
    out.resize(encodeTo(begin + start, text) - begin);
}

QByteArray encode(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out;
    appendEncoded(out, text);
    return out;
}

QString decode(QByteArrayView bytes)
{
    const char *d = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = asciiRunEnd(d, 0, n);
    if (i == n)
        return QString::fromLatin1(d, n);
    // No byte gives more than one unit through the table.
    QString text(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype k = 0; k < i; ++k)
        out[k] = char16_t(d[k]);
    qsizetype used = i;
    while (i < n) {
        const auto b = static_cast<unsigned char>(d[i]);
        if (b < 0x80) {
            out[used++] = b;
            ++i;
            continue;
        }
        const int index = i + 1 < n ? pairIndex(b, static_cast<unsigned char>(d[i + 1])) : -1;
        quint16 v = index < 0 ? kNotKept : g_fromGbk[index].load(std::memory_order_relaxed);
        if (v == kUnknown)
            v = learnDecoding(d + i, index);
        if (v == kNotKept) {
            // Four-byte codes and broken bytes: the converter takes the rest, from this
            // character's start on.
            text.resize(used);
            text.append(decoder().decode(bytes.sliced(i)));
            return text;
        }
        out[used++] = v;
        i += 2;
    }
    text.resize(used);
    if (text.capacity() > used + used / 2 + 16)
        text.squeeze();
    return text;
}

int byteLength(const QString &text)
{
    const char16_t *d = QStringView(text).utf16();
    const qsizetype n = text.size();
    qsizetype i = asciiRunEnd(d, 0, n);
    qsizetype bytes = i;
    while (i < n) {
        if (d[i] < 0x80) {
            ++bytes;
            ++i;
        } else {
            bytes += characterBytes(d, i, n);
        }
    }
    return int(bytes);
}

QString truncateToBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    // Every UTF-16 unit takes at most two GBK bytes: most values need no measuring at all.
    if (text.size() * 2 <= maxBytes)
        return text;
    const char16_t *d = QStringView(text).utf16();
    const qsizetype n = text.size();
    // The ASCII head counts one byte a unit.
    qsizetype i = qMin<qsizetype>(asciiRunEnd(d, 0, n), maxBytes);
    qsizetype used = i;
    while (i < n) {
        qsizetype next = i;
        const qsizetype bytes = d[i] < 0x80 ? (++next, 1) : characterBytes(d, next, n);
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i = next;
    }
    return text.left(i);
}

} // namespace gbk
