#include "cli/output/terminal_text.h"

#include "text/control_escapes.h"

namespace tavex {

std::string TerminalSafe(std::string_view text) { return EscapeControls(text); }

// The names in the message were escaped where they were put in: every line
// feed left is the message's own.
std::string TerminalSafeMessage(std::string_view text, std::string_view detail)
{
    std::string shown = EscapeControls(text, true);
    if (!detail.empty()) {
        shown += " (" + TerminalSafe(detail) + ")";
    }
    return shown;
}

} // namespace tavex
