/*
 * Checks the two functions that make text fit to print on a terminal. TerminalSafe turns control
 * characters into visible \xNN escapes and leaves every other byte as it is. TerminalSafeMessage
 * does the same for a whole error message: it keeps the line breaks the message is built with and
 * escapes those that arrive inside an inserted name or the detail. Each table row runs through one
 * parameterised test and is reported under its name field.
 */
#include "cli/output/terminal_text.h"
#include "text/format.h"

#include <gtest/gtest.h>

#include <string>

namespace tavex {
namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    std::string shown;
};

// Prints only the case name, so a failed row is reported by name rather than as the raw bytes of
// its text.
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

class TerminalSafeText : public testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalSafeText, EscapesControlsAndNothingElse)
{
    // The rows fix the rule. C0 controls other than tab, DEL, and the two-byte UTF-8 forms C2 80
    // to C2 9F are escaped byte by byte. C2 A0, other UTF-8, a lone lead byte and backslashes pass
    // unchanged, so a name already holding "\x1b" as text is not doubled.
    EXPECT_EQ(TerminalSafe(GetParam().text), GetParam().shown);
}

// Adjacent literals keep a hex escape from taking the next character.
INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalSafeText,
    testing::Values(
        EscapeCase{"Plain", "/dev/ttyUSB0 img.s19", "/dev/ttyUSB0 img.s19"},
        EscapeCase{"Empty", "", ""},
        EscapeCase{"TabStaysLineFeedDoesNot", "one\ntwo\tthree", "one\\x0atwo\tthree"},
        EscapeCase{"Escape", "img\x1b[31m.s19", "img\\x1b[31m.s19"},
        EscapeCase{"CarriageReturnAndBackspace", "a\rb\bc", "a\\x0db\\x08c"},
        EscapeCase{"Bell", "\x07", "\\x07"},
        EscapeCase{"Nul", std::string("a\0b", 3), "a\\x00b"},
        EscapeCase{"UnitSeparator", "\x1f", "\\x1f"},
        EscapeCase{"Delete", "a\x7f"
                             "b",
                   "a\\x7fb"},
        EscapeCase{"FirstC1", "\xc2\x80", "\\xc2\\x80"},
        EscapeCase{"C1ControlSequenceIntroducer", "img\xc2\x9b"
                                                  "2J",
                   "img\\xc2\\x9b2J"},
        EscapeCase{"LastC1", "\xc2\x9f", "\\xc2\\x9f"},
        EscapeCase{"NoBreakSpaceJustAfterC1Stays", "\xc2\xa0", "\xc2\xa0"},
        EscapeCase{"OtherUtf8Stays", "Tastatur-\xc3\xbc-\xe2\x82\xac.s19", "Tastatur-\xc3\xbc-\xe2\x82\xac.s19"},
        EscapeCase{"LeadByteAtTheEndStays", "a\xc2", "a\xc2"},
        EscapeCase{"LeadByteBeforeAnEscape", "\xc2\x1b", "\xc2\\x1b"},
        EscapeCase{"BackslashStays", "C:\\x1b", "C:\\x1b"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

struct MessageCase {
    const char* name;
    std::string text;  // as the program made it
    // Extra text for the message. When it is not empty it is escaped and appended after a space in
    // parentheses, as the WithDetail row shows with its line feed turned into \x0a.
    std::string detail;
    std::string shown;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class TerminalSafeMessageText : public testing::TestWithParam<MessageCase> {};

TEST_P(TerminalSafeMessageText, KeepsTheMessagesOwnLineBreaks)
{
    // The expected text is written out in full, so any change in which line breaks survive shows
    // as a mismatch.
    EXPECT_EQ(TerminalSafeMessage(GetParam().text, GetParam().detail), GetParam().shown);
}

// The closing paragraph of the file-not-opened message, kept with its real line breaks when it
// comes from the message text itself.
const std::string kMakeSure = "\n\nMake sure this file has not been opened by another application.";

INSTANTIATE_TEST_SUITE_P(
    Messages, TerminalSafeMessageText,
    testing::Values(
        MessageCase{"OneLine", Message<string_id::kFileNotFound>(std::string("a.s19")), "",
                    "Error: The file \"a.s19\" could not be found."},
        MessageCase{"WithDetail", Message<string_id::kPortNotOpened>(1), "kb\n: gone",
                    "Error: COM 1 could not be opened. (kb\\x0a: gone)"},
        // Two blank lines and a list: no guess at the message's parts.
        MessageCase{"NoCommunicationKeepsEveryParagraph", std::string(StringText<string_id::kNoCommunication>), "",
                    std::string(StringText<string_id::kNoCommunication>)},
        MessageCase{"OwnParagraphKeptTheNameEscaped", Message<string_id::kFileNotOpened>(std::string("a\nb.s19")), "",
                    "An error occurred while trying to open \"a\\x0ab.s19\"." + kMakeSure},
        MessageCase{"CommandOfABlankLine", Message<string_id::kUnrecognizedCommand>('\r', '\n', 3, std::string("a.s19")),
                    "", "Error: Unrecognized command \"\\x0d\\x0a\" on line 3 of \"a.s19\"."},
        // A name that imitates a paragraph of the program's own is still a name.
        MessageCase{"ImitatedParagraphInAName",
                    Message<string_id::kFileNotFound>("a" + kMakeSure + "\nWrote "), "",
                    "Error: The file \"a\\x0a\\x0aMake sure this file has not been opened by another application."
                    "\\x0aWrote \" could not be found."},
        // A control character in a text that Format did not make is escaped all the same.
        MessageCase{"StrayControlEscaped", "Error: \x1b[2J\n\nsee", "", "Error: \\x1b[2J\n\nsee"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

} // namespace
} // namespace tavex
