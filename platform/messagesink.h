#pragma once
// Numbered messages from a child window to its parent (the original's window messages).
#include <cstdint>
#include <functional>

using MessageSink = std::function<void(unsigned message, std::intptr_t wParam, std::intptr_t lParam)>;

// The main window's messages.
constexpr unsigned UM_GO_HOME = 0x657;
constexpr unsigned UM_MINIMIZE_MAIN = 0x658;
constexpr unsigned UM_HIDE_PAGE = 0x7f1;
constexpr unsigned UM_UPDATE_FOUND = 0x465;
constexpr unsigned UM_OPEN_SETTINGS = 0x7f2;
