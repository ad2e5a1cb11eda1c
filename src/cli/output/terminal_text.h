#pragma once

// Names (files, devices) are text the operator chose or a program made up;
// printed raw, their control characters would be commands to the terminal:
// recolour, clear the screen, retitle the window, move the cursor; and a
// line feed would start a line of their own making (a forged "Wrote ...").

#include <string>
#include <string_view>

namespace tavex {

// `text` with every control character shown as \xNN (EscapeControls).
// Escape sequences of our own are added after, to the escaped text.
std::string TerminalSafe(std::string_view text);

// A message of the program's own, with its reason when there is one
// ("message (detail)"). The names it quotes were escaped where they were
// put in (Format), so its line breaks, its paragraphs, are its own and
// stay; any other control character, and every one of the detail, is
// escaped.
std::string TerminalSafeMessage(std::string_view text, std::string_view detail = {});

} // namespace tavex
