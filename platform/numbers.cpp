/*
 * Reads the integer at the start of a text and ignores whatever follows its digits.
 */
#include "numbers.h"

#include <limits>

namespace numbers {

int leadingInt(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n' || s[i] == u'\v' ||
                            s[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    // One past the int maximum, so that "-2147483648" keeps its value; v sticks there, so a longer
    // run of digits can't overflow qint64.
    constexpr qint64 kBeyond = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        v = std::min(v * 10 + (s[i].unicode() - u'0'), kBeyond);
    if (negative)
        return int(-v);
    return int(std::min<qint64>(v, std::numeric_limits<int>::max()));
}

} // namespace numbers
