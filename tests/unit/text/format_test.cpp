/*
 * Checks the numbered string table and the typed formatter built on it. Each id appears once with
 * non-empty text, an unknown id loads as empty text, and the texts stay exactly as the program
 * shows them. Message<id> fills each conversion in order from its arguments, escaping control
 * characters in what it puts in while keeping the format's own line breaks. ConversionsMatch and
 * ConversionFor check at compile time that conversion letters and argument types agree.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <set>

namespace tavex {
namespace {

TEST(StringTable, HoldsEachNumberOnce)
{
    std::set<int> seen;
    for (const NumberedString& entry : kStringTable) {
        // The set's insert reports false for a repeated id, so a duplicate fails here and the
        // message names that id.
        EXPECT_TRUE(seen.insert(entry.id).second) << entry.id;
        EXPECT_FALSE(entry.text.empty()) << entry.id;
    }
    EXPECT_EQ(LoadString(112), "OFF-LINE");
    // An id missing from the table loads as the empty string rather than failing.
    EXPECT_EQ(LoadString(999), "");
}

TEST(StringTable, KeepsTheTextsAsTheProgramShowsThem)
{
    EXPECT_EQ(StringText<123>, "An internal error occured (code = %d).");
    EXPECT_EQ(StringText<137>, "Error: A download operation can not be peformed until a valid .s19 or .s20 filename "
                               "has been specified.");
    EXPECT_EQ(StringText<100>, "OLE initialization failed.  Make sure that the OLE libraries are the correct version.");
    EXPECT_EQ(StringText<103>, "s20 Files (*.s20)|*.s20|s19 Files (*.s19)|*.s19|All Files (*.*)|*.*||");
}

// Every numbered string that takes arguments, formatted with the argument
// types its callers give; the compiler checks the types, this checks the text.
TEST(Format, FillsEveryConversionInOrder)
{
    EXPECT_EQ(Message<107>("A.S19X"), "Error: The file \"A.S19X\" does not have an .s19 or .s20 extension.");
    EXPECT_EQ(Message<108>(std::string("x.s19")), "Error: The file \"x.s19\" could not be found.");
    EXPECT_EQ(Message<109>(std::string("x.s19")),
              "An error occurred while trying to open \"x.s19\".\n\nMake sure this file has not been opened by another "
              "application.");
    EXPECT_EQ(Message<110>(std::string("x.s19")), "An error occurred while accessing \"x.s19\".");
    EXPECT_EQ(Message<115>(5), "Writing Block: 5");
    EXPECT_EQ(Message<122>(std::string("FSM_s19-0")), "An internal error occured (code = FSM_s19-0).");
    EXPECT_EQ(Message<123>(5004), "An internal error occured (code = 5004).");
    // A '\0' argument comes out as the escape \x00, an empty string leaves nothing between the
    // quotes, and a negative line number prints as it is.
    EXPECT_EQ(Message<124>('\0', 'x', -1, ""), "Error: Unrecognized command \"\\x00x\" on line -1 of \"\".");
    EXPECT_EQ(Message<135>(16), "Error: An exception was thrown attempting to select COM16.");
    EXPECT_EQ(Message<139>(1), "Error: COM 1 could not be opened.");
    EXPECT_EQ(Message<401>(std::string("f.s20"), -7, 1),
              "Error: The file \"f.s20\" is not supported by this version of the Tavex Firmware Upload Utility.\n\n"
              "File schema:\t-7\nTFUU schema:\t1");
    // "%%" gives one literal percent sign and uses no argument, so the single int fills the only
    // %d.
    EXPECT_EQ(Format<int>("100%% of %d", 3), "100% of 3");
}

// What is put into a text came from outside (a name, a line of the image):
// its control characters are escaped where they are put in, and only the
// format's own line breaks stand as breaks.
TEST(Format, EscapesTheControlsOfWhatItPutsInAndKeepsItsOwnLineBreaks)
{
    // The embedded "\n\n" and the 0x1b byte come out as \x0a and \x1b, so a file name cannot make
    // a paragraph of its own; the real break after the closing quote comes from the format.
    EXPECT_EQ(Message<109>(std::string("a\n\nMake sure\x1b[2J.s19")),
              "An error occurred while trying to open \"a\\x0a\\x0aMake sure\\x1b[2J.s19\".\n\nMake sure this file "
              "has not been opened by another application.");
    // Each byte of the two-byte sequence in the name is escaped separately, as are both character
    // arguments.
    EXPECT_EQ(Message<124>('\r', '\n', 3, std::string("a\xc2\x9b.s19")),
              "Error: Unrecognized command \"\\x0d\\x0a\" on line 3 of \"a\\xc2\\x9b.s19\".");
    // The tab and the non-ASCII letter stay as they are: neither is escaped.
    EXPECT_EQ(Message<127>(std::string("S2"), 4, std::string("x\ty\u00fc.s19"), 21),
              "Error: S2 record length out of range on line 4 of \"x\ty\u00fc.s19\".\n\n(len = 21)");
}

TEST(Format, ChecksConversionsAgainstArgumentTypes)
{
    using format_detail::ConversionsMatch;
    // The second text has one letter per argument, and the four conversions match them in count
    // and kind.
    static_assert(ConversionsMatch("%c%c %d %s", "ccds"));
    static_assert(!ConversionsMatch("%d", ""));
    static_assert(!ConversionsMatch("%d", "dd"));
    static_assert(!ConversionsMatch("%s", "d"));
    // A trailing '%' with no conversion letter is rejected even when there are no arguments.
    static_assert(!ConversionsMatch("50%", ""));
    static_assert(format_detail::ConversionFor<std::uint8_t>() == 'c');
    static_assert(format_detail::ConversionFor<std::int32_t>() == 'd');
    static_assert(format_detail::ConversionFor<std::string_view>() == 's');
    // bool maps to '?', which is none of the letters these formats use, so a bool argument matches
    // no conversion here.
    static_assert(format_detail::ConversionFor<bool>() == '?');
    // The checks above already ran at compile time; this only gives the test a passing body.
    SUCCEED();
}

} // namespace
} // namespace tavex
