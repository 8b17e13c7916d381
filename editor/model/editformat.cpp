/*
 * Turns page numbers, points, rectangles, decimals and text into the strings of the data files and
 * back. The functions keep no state and can be called in any order. The parsers report no error:
 * input they cannot read comes back as zeros, so a caller cannot tell damage from a real 0.
 */
#include "editformat.h"

#include "numbers.h"

#include <QList>
#include <QStringView>

#include <limits>

namespace {
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// The numbers of "(a,b,...,)": drop the first and last character, split at the commas.
QList<int> parseNumbers(const QString &text, int count)
{
    // Filled with zeros up to count, so callers may index every place however short the text is.
    QList<int> values(count, 0);
    if (text.size() < 2)
        return values;
    const QStringView inner = QStringView(text).mid(1, text.size() - 2);
    qsizetype from = 0;
    // "(5,7,)" has the inner text "5,7,": the commas at 1 and 3 give 5 and 7. Numbers beyond count
    // are ignored.
    for (int n = 0; n < count && from <= inner.size(); ++n) {
        qsizetype comma = inner.indexOf(u',', from);
        // The last number may lack its comma; it then runs to the end of the inner text.
        if (comma < 0)
            comma = inner.size();
        values[n] = numbers::leadingInt(inner.mid(from, comma - from));
        from = comma + 1;
    }
    return values;
}
} // namespace

namespace editformat {

QString pageNumber(int page)
{
    return page < 10 ? QString::asprintf("0%d", page) : QString::number(page);
}

QString pageSection(int page)
{
    return pageNumber(page) + u'f';
}

QString pageImageName(int page)
{
    return pageNumber(page) + QStringLiteral(".jpg");
}

QString formatPoint(const QPoint &p)
{
    return QString::asprintf("(%d,%d,)", p.x(), p.y());
}

QString formatRect(const PixRect &r)
{
    return QString::asprintf("(%d,%d,%d,%d,)", r.left, r.top, r.right, r.bottom);
}

QPoint parsePoint(const QString &text)
{
    const QList<int> v = parseNumbers(text, 2);
    return QPoint(v[0], v[1]);
}

PixRect parseRect(const QString &text)
{
    const QList<int> v = parseNumbers(text, 4);
    return {v[0], v[1], v[2], v[3]};
}

QString formatDecimal4(double v)
{
    return QString::number(v, 'f', 4);
}

QString formatDecimal2(double v)
{
    return QString::number(v, 'f', 2);
}

double parseDecimal(const QString &text)
{
    const QStringView s(text);
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    const qsizetype start = i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 0x80) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    // A sign or a point alone is no number; ".5" and "5." are, since digits on both sides of the
    // point are counted together.
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        // Looks ahead with j and moves i only once a digit is found: "1.5e" reads as 1.5, "1.5e2"
        // as 150.
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+'))
            ++j;
        if (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
            while (j < s.size() && s[j] >= u'0' && s[j] <= u'9')
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = s.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

QString encodeTextEscapes(const QString &text)
{
    QString s = text;
    s.replace(u'\r', QStringLiteral("[r]"));
    s.replace(u'\n', QStringLiteral("[n]"));
    // Looks at the original text, because s has already been changed. A leading CR or LF needs no
    // marker, as it now begins with a bracket: " a" becomes "[space] a", while "\na" becomes
    // "[n]a".
    if (!text.isEmpty() && isBlank(text.at(0)) && text.at(0) != u'\r' && text.at(0) != u'\n')
        s.prepend(QStringLiteral("[space]"));
    return s;
}

QString decodeTextEscapes(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("[r]"), QStringLiteral("\r"));
    s.replace(QStringLiteral("[n]"), QStringLiteral("\n"));
    s.remove(QStringLiteral("[space]"));
    return s;
}

} // namespace editformat
