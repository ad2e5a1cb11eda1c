#pragma once

#include <optional>

namespace tavex {

// A console's mode (none for a pipe or a file) takes the live table when it
// has terminal sequences on.
constexpr bool ConsoleTakesLiveTable(std::optional<unsigned long> consoleMode)
{
    constexpr unsigned long kVirtualTerminalProcessing = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
    return consoleMode && (*consoleMode & kVirtualTerminalProcessing) != 0;
}

} // namespace tavex
