#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <QtEndian>

#include <atomic>
#include <cstdint>
#include <cstring>

// The ASCII loops read four UTF-16 units as one 64-bit word, the first unit in the low bits.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the word-wise ASCII loops expect little-endian words");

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

inline bool isLoneHigh(const char16_t *d, qsizetype i, qsizetype n)
{
    return QChar::isHighSurrogate(d[i]) && !(i + 1 < n && QChar::isLowSurrogate(d[i + 1]));
}

// What the converter writes for text; only bytes that GBK can hold, two a unit at most.
qsizetype convert(char *out, QStringView text)
{
    QVarLengthArray<char, kPieceRoom> bytes(encoder().requiredSpace(text.size()));
    const qsizetype written = encoder().appendToBuffer(bytes.data(), text) - bytes.data();
    const qsizetype kept = qMin(written, gbk::maxEncodedSize(text.size()));
    std::memcpy(out, bytes.constData(), size_t(kept));
    return kept;
}

// Writes the GBK bytes of the character that starts at d[i] (not ASCII) and moves i past it. Out of
// line, so that the ASCII loops around it stay small.
Q_NEVER_INLINE char *encodeCharacter(char *out, const char16_t *d, qsizetype &i, qsizetype n)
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
    // A high surrogate without its low half becomes '?' or nothing, after what follows it: the
    // converter gets the rest of the text.
    const qsizetype len = isLoneHigh(d, i, n) ? n - i : QChar::isHighSurrogate(c) ? 2 : 1;
    out += convert(out, QStringView(d + i, len));
    i += len;
    return out;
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
    // Four ASCII units, packed into their four bytes.
    const auto narrow = [](char *to, std::uint64_t w) {
        w = (w | (w >> 8)) & 0x0000ffff0000ffffull;
        w = (w | (w >> 16)) & 0xffffffffull;
        const auto bytes = std::uint32_t(w);
        std::memcpy(to, &bytes, 4);
    };
    qsizetype i = 0;
    while (i < n) {
        // ASCII is copied four units at a time; the last units of a text as the four that end it,
        // over bytes just written from the same units.
        const qsizetype run = i;
        for (; i + 4 <= n; i += 4) {
            std::uint64_t w;
            std::memcpy(&w, d + i, sizeof w);
            if (w & 0xff80ff80ff80ff80ull)
                break;
            narrow(out, w);
            out += 4;
        }
        if (i < n && n - 4 >= run && i + 4 > n) {
            std::uint64_t w;
            std::memcpy(&w, d + n - 4, sizeof w);
            if (!(w & 0xff80ff80ff80ff80ull)) {
                narrow(out - (i - (n - 4)), w);
                return out + (n - i);
            }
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
    char piece[kPieceRoom];
    while (i < n) {
        if (d[i] < 0x80) {
            ++bytes;
            ++i;
        } else if (isLoneHigh(d, i, n)) {
            QVarLengthArray<char, 256> rest(maxEncodedSize(n - i));
            bytes += convert(rest.data(), QStringView(d + i, n - i));
            break;
        } else {
            bytes += encodeCharacter(piece, d, i, n) - piece;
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
    char piece[kPieceRoom];
    while (i < n) {
        qsizetype next = i + 1;
        qsizetype bytes = 1; // ASCII, and a lone high surrogate as the '?' it becomes before more text
        if (d[i] >= 0x80 && !isLoneHigh(d, i, n)) {
            next = i;
            bytes = encodeCharacter(piece, d, next, n) - piece;
        }
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i = next;
    }
    return text.left(i);
}

} // namespace gbk
