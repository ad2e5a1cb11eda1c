/*
 * Replaces control bytes in outside text with \xNN escapes. EscapeControls walks the text once and
 * tests each position first for a two-byte UTF-8 C1 control, then for a single C0 byte or DEL.
 */
#include "text/control_escapes.h"

#include <cstdio>

namespace tavex {

namespace {

bool IsC0OrDelete(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7F; }

// A C1 control, U+0080 to U+009F, is C2 80 to C2 9F in UTF-8.
bool StartsC1(std::string_view text, std::size_t at)
{
    // The bounds test comes before the second byte is read, so a lone 0xC2 at the end is copied as
    // it is.
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

void AppendEscaped(std::string& safe, char byte)
{
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(byte));
    safe += escaped;
}

} // namespace

std::string EscapeControls(std::string_view text, bool keepLineFeeds)
{
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (StartsC1(text, at)) {
            AppendEscaped(safe, text[at]);
            // Escapes both bytes of the C1 sequence and steps past the second, so C2 9B becomes
            // \xc2\x9b.
            AppendEscaped(safe, text[++at]);
        } else if (IsC0OrDelete(static_cast<unsigned char>(text[at])) && !(keepLineFeeds && text[at] == '\n')) {
            AppendEscaped(safe, text[at]);
        } else {
            safe += text[at];
        }
    }
    return safe;
}

} // namespace tavex
