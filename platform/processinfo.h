#pragma once
// Facts about the running process that the operating system keeps.
#include "platform_export.h"

namespace processinfo {
// True when the process runs with the rights of the system's administrator (root on Unix).
PLATFORM_EXPORT bool runsAsAdministrator();
} // namespace processinfo
