#pragma once
// Numbers in text as the original program read them.
#include "platform_export.h"

#include <QStringView>

namespace numbers {
// As C's atoi: leading white space, an optional sign, then the decimal digits that follow; text
// without digits gives 0. Saturates at the int limits instead of overflowing.
PLATFORM_EXPORT int leadingInt(QStringView text);
} // namespace numbers
