#pragma once
// Numbered messages from a child window to its parent (the original's window messages).
// The numbers are named in windowids.h.
#include "windowids.h"

#include <cstdint>
#include <functional>

using MessageSink = std::function<void(unsigned message, std::intptr_t wParam, std::intptr_t lParam)>;
