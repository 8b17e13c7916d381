#include "gbk.h"

#include <QStringDecoder>

#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <memory>

// The ASCII loops read four UTF-16 units as one 64-bit word, the first unit in the low bits.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the word-wise ASCII loops expect little-endian words");

namespace {

// ---- the code page 936 table -------------------------------------------------------------------
// One table serves both ways, so that every character written reads back as itself. It is filled
// once, from the platform's code page 936 converter ("GBK": Windows' table, with the euro sign at
// 0x80 and the user-defined areas in the private use area), and the encoding is its inverse: a
// character the table does not hold is written as '?', a code it does not hold reads as '?'.

constexpr int kLeads = 0xfe - 0x81 + 1;  // lead bytes 0x81-0xfe
constexpr int kTrails = 0xfe - 0x40 + 1; // trail bytes 0x40-0xfe, 0x7f unused

struct Table
{
    // BMP unit -> its bytes: 0 none, below 0x100 one byte, else lead << 8 | trail.
    quint16 toCode[0x10000];
    // Two-byte code -> its character, 0 for none.
    quint16 fromPair[kLeads * kTrails];
    // Single bytes 0x80-0xff -> their character, 0 for none (0x80 and 0xff are characters).
    quint16 fromByte[0x80];
};

inline bool isTrail(unsigned char b)
{
    return b >= 0x40 && b <= 0xfe && b != 0x7f;
}

inline int pairIndex(unsigned char lead, unsigned char trail)
{
    return (lead - 0x81) * kTrails + (trail - 0x40);
}

std::unique_ptr<Table> buildTable()
{
    auto t = std::make_unique<Table>(); // zeroed
    for (char16_t c = 0; c < 0x80; ++c)
        t->toCode[c] = c;
    // Every single byte above ASCII and every two-byte code, each ended by a line break: one call of
    // the converter, and a code it rejects cannot take the next one with it.
    QByteArray all;
    all.reserve(0x80 * 2 + kLeads * kTrails * 3);
    for (int b = 0x80; b <= 0xff; ++b)
        all.append(char(b)).append('\n');
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0x40; trail <= 0xfe; ++trail) {
            if (isTrail(trail))
                all.append(char(lead)).append(char(trail)).append('\n');
        }
    }
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(all);
    const char16_t *d = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype at = 0;
    // The character of the next piece, or 0 when the piece is no single character above ASCII.
    const auto next = [&]() -> quint16 {
        qsizetype end = at;
        while (end < n && d[end] != u'\n')
            ++end;
        const qsizetype len = end - at;
        const char16_t c = len == 1 ? d[at] : 0;
        at = end + 1;
        return c >= 0x80 && c != QChar::ReplacementCharacter && !QChar::isSurrogate(c) ? c : 0;
    };
    const auto learn = [&](quint16 c, quint16 code) {
        if (c && !t->toCode[c]) // the first code of a character is the one it is written as
            t->toCode[c] = code;
    };
    for (int b = 0x80; b <= 0xff; ++b) {
        const quint16 c = next();
        t->fromByte[b - 0x80] = c;
        learn(c, quint16(b));
    }
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0x40; trail <= 0xfe; ++trail) {
            if (!isTrail(trail))
                continue;
            const quint16 c = next();
            t->fromPair[pairIndex(lead, trail)] = c;
            learn(c, quint16(lead << 8 | trail));
        }
    }
    // A code that decodes to a character written otherwise would not read back as it was written.
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0x40; trail <= 0xfe; ++trail) {
            if (!isTrail(trail))
                continue;
            quint16 &c = t->fromPair[pairIndex(lead, trail)];
            if (c && t->toCode[c] != quint16(lead << 8 | trail))
                c = 0;
        }
    }
    for (int b = 0x80; b <= 0xff; ++b) {
        quint16 &c = t->fromByte[b - 0x80];
        if (c && t->toCode[c] != b)
            c = 0;
    }
    return t;
}

const Table &table()
{
    static const std::unique_ptr<Table> t = buildTable();
    return *t;
}

// ---- ASCII runs --------------------------------------------------------------------------------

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

// The code of the character that starts at d[i] (not ASCII), 0 for '?', and how many units it takes.
inline quint16 codeAt(const Table &t, const char16_t *d, qsizetype i, qsizetype n, qsizetype *units)
{
    const char16_t c = d[i];
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
        *units = 2; // beyond the basic plane: no code
        return 0;
    }
    *units = 1;
    return t.toCode[c]; // surrogates on their own have none
}

inline int codeBytes(quint16 code)
{
    return code >= 0x100 ? 2 : 1; // '?' is one byte too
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
    const Table *t = nullptr;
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
        if (i < n && !t)
            t = &table();
        while (i < n && d[i] >= 0x80) {
            qsizetype units;
            const quint16 code = codeAt(*t, d, i, n, &units);
            i += units;
            if (code == 0)
                *out++ = '?';
            else if (code >= 0x100)
                *out++ = char(code >> 8), *out++ = char(code & 0xff);
            else
                *out++ = char(code);
        }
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
    const Table &t = table();
    // No byte gives more than one unit.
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
        quint16 c;
        if (b >= 0x81 && b <= 0xfe && i + 1 < n && isTrail(static_cast<unsigned char>(d[i + 1]))) {
            c = t.fromPair[pairIndex(b, static_cast<unsigned char>(d[i + 1]))];
            i += 2;
        } else {
            // A byte that starts no character, or a lead byte without its trail: the next byte
            // is read on its own, so a broken character cannot swallow a line break.
            c = t.fromByte[b - 0x80];
            i += 1;
        }
        out[used++] = c ? c : u'?';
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
    if (i == n)
        return int(bytes);
    const Table &t = table();
    while (i < n) {
        if (d[i] < 0x80) {
            ++bytes;
            ++i;
            continue;
        }
        qsizetype units;
        bytes += codeBytes(codeAt(t, d, i, n, &units));
        i += units;
    }
    return int(bytes);
}

QString truncateToBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    // Every UTF-16 unit takes at most two bytes: most values need no measuring at all.
    if (text.size() * 2 <= maxBytes)
        return text;
    const char16_t *d = QStringView(text).utf16();
    const qsizetype n = text.size();
    // The ASCII head counts one byte a unit.
    qsizetype i = qMin<qsizetype>(asciiRunEnd(d, 0, n), maxBytes);
    qsizetype used = i;
    const Table &t = table();
    while (i < n) {
        qsizetype units = 1;
        const int bytes = d[i] < 0x80 ? 1 : codeBytes(codeAt(t, d, i, n, &units));
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += units; // never half of a surrogate pair
    }
    return text.left(i);
}

QStringList unencodable(QStringView text)
{
    QStringList out;
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    const Table &t = table();
    for (qsizetype i = asciiRunEnd(d, 0, n); i < n;) {
        qsizetype units = 1;
        if (d[i] < 0x80 || codeAt(t, d, i, n, &units) != 0) {
            i += units;
            continue;
        }
        const QString c = text.mid(i, units).toString();
        if (!out.contains(c))
            out.append(c);
        i += units;
    }
    return out;
}

QString encodableOnly(QStringView text)
{
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    if (asciiRunEnd(d, 0, n) == n)
        return text.toString();
    const Table &t = table();
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        qsizetype units = 1;
        if (d[i] < 0x80 || codeAt(t, d, i, n, &units) != 0)
            out.append(text.mid(i, units));
        i += units;
    }
    return out;
}

} // namespace gbk
