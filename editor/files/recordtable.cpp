#include "recordtable.h"

#include "datadir.h"
#include "paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

using namespace editformat;

namespace recordtable {

QString formatted(Format, int v)
{
    return QString::number(v);
}

QString formatted(Format format, float v)
{
    return format == Format::Decimal2 ? formatDecimal2(v) : formatDecimal4(v);
}

QString formatted(Format format, const QString &v)
{
    return format == Format::Escaped ? encodeTextEscapes(v) : v;
}

QString formatted(Format, const PixRect &v)
{
    return formatRect(v);
}

QString formatted(Format, const QPoint &v)
{
    return formatPoint(v);
}

void parse(Format, const QString &text, float &v)
{
    // Saturates: converting a double beyond the float range is undefined.
    constexpr double most = std::numeric_limits<float>::max();
    v = float(std::clamp(parseDecimal(text), -most, most));
}

void parse(Format format, const QString &text, QString &v)
{
    v = format == Format::Escaped ? decodeTextEscapes(text) : text;
}

void parse(Format, const QString &text, PixRect &v)
{
    v = parseRect(text);
}

void parse(Format, const QString &text, QPoint &v)
{
    v = parsePoint(text);
}

bool passes(Check check, const QString &value)
{
    if (value.isEmpty())
        return true;
    switch (check) {
    case Check::None:
        return true;
    case Check::LocalFile:
        return !paths::namesOtherThanAFile(value);
    case Check::PlainName:
        return DataDir::isPlainName(value);
    case Check::RemoteName:
        return paths::isSafeRelative(value);
    }
    return false;
}

Reader::Reader(const QString &path) : m_path(path)
{
    const QFileInfo fi(path);
    m_usable = !path.isEmpty() && (!fi.exists() || (fi.isFile() && fi.size() <= kMaxEditFileBytes));
}

bool Reader::keeps(Check check, const QString &value) const
{
    if (check != Check::LocalFile || value.isEmpty())
        return passes(check, value);
    const auto known = m_localFiles.constFind(value);
    if (known != m_localFiles.constEnd())
        return *known;
    const bool kept = passes(check, value);
    m_localFiles.insert(value, kept);
    return kept;
}

int Reader::readInt(const QString &section, const QString &key, int def) const
{
    return m_usable ? Profile::readInt(m_path, section, key, def) : def;
}

QString Reader::readText(const QString &section, const QString &key, const QString &def, int buffer) const
{
    return m_usable ? Profile::readString(m_path, section, key, def, buffer) : def;
}

bool Reader::hasSection(const QString &section) const
{
    return m_usable && Profile::hasSection(m_path, section);
}

Reader::Count Reader::count(int stated, int cap, const QString &prefix, const QString &suffix) const
{
    if (stated <= 0)
        return {};
    if (stated <= cap)
        return {stated, false};
    return {std::min(cap, lastSection(prefix, suffix)), true};
}

namespace {
QString numberKey(QStringView prefix, QStringView suffix)
{
    return prefix.toString().toCaseFolded() + QChar(0) + suffix.toString().toCaseFolded();
}
} // namespace

int Reader::lastSection(const QString &prefix, const QString &suffix) const
{
    if (!m_lastNumbers) {
        // Every name splits at its last run of digits: "01f_12t" is "01f_", 12, "t".
        QHash<QString, int> last;
        const QStringList names = m_usable ? Profile::sectionNames(m_path) : QStringList();
        for (const QString &name : names) {
            qsizetype end = name.size();
            while (end > 0 && !(name[end - 1] >= u'0' && name[end - 1] <= u'9'))
                --end;
            qsizetype start = end;
            while (start > 0 && name[start - 1] >= u'0' && name[start - 1] <= u'9')
                --start;
            if (start == end)
                continue;
            bool ok = false;
            int n = QStringView(name).mid(start, end - start).toInt(&ok);
            if (!ok)
                n = std::numeric_limits<int>::max(); // more digits than an int holds
            int &slot = last[numberKey(QStringView(name).left(start), QStringView(name).mid(end))];
            slot = std::max(slot, n);
        }
        m_lastNumbers = std::move(last);
    }
    return m_lastNumbers->value(numberKey(prefix, suffix), 0);
}

} // namespace recordtable
