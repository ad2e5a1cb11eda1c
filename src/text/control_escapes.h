#pragma once

// Text that came from outside the program (a file name, a device path, a
// line of an image) put into one of its messages: printed raw, its control
// characters would be commands to a terminal (recolour, clear the screen,
// move the cursor) and a line feed would start a line of its own making.

#include <string>
#include <string_view>

namespace tavex {

// `text` with every control character shown as \xNN, one a byte: the C0
// controls but tab, DEL, and the C1 controls in UTF-8 (C2 80 to C2 9F).
// Everything else, other UTF-8 included, stays as it is. `keepLineFeeds`
// leaves line feeds as they are, for a text whose line breaks are its own.
std::string EscapeControls(std::string_view text, bool keepLineFeeds = false);

} // namespace tavex
