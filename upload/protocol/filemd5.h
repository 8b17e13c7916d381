#pragma once
// MD5 of a local file as 32 lower-case hexadecimal digits; empty when it cannot be read.
#include <QString>

namespace filemd5 {
QString of(const QString &path);
} // namespace filemd5
