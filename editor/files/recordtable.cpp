#include "recordtable.h"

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
    v = float(parseDecimal(text));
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

Reader::Reader(const QString &path) : m_path(path) {}

int Reader::readInt(const QString &section, const QString &key, int def) const
{
    return Profile::readInt(m_path, section, key, def);
}

QString Reader::readText(const QString &section, const QString &key, const QString &def, int buffer) const
{
    return Profile::readString(m_path, section, key, def, buffer);
}

bool Reader::hasSection(const QString &section) const
{
    return Profile::hasSection(m_path, section);
}

} // namespace recordtable
