// The program's own messages keep their paragraphs on the console; a name
// put into one is shown escaped, so it cannot start a line of its own.

#include "download_rig.h"
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavex {
namespace {

using test::ChildProcess;
using test::DownloadRig;

struct ParagraphCase {
    const char* name;
    std::vector<std::string> keyboard;  // the simulator's options
    const char* imageName;              // in the rig's scratch folder
    std::string image;                  // its text; empty: the small sample
    // The message on stderr; IMAGE stands for the image's path as the
    // session names it (lower-cased, its line feeds escaped).
    std::string message;
};

void PrintTo(const ParagraphCase& c, std::ostream* out) { *out << c.name; }

// The path as a message shows it.
std::string Shown(const std::string& path)
{
    std::string shown;
    for (const char c : AsciiLowerCase(path)) {
        shown += c == '\n' ? std::string("\\x0a") : std::string(1, c);
    }
    return shown;
}

std::string WithImage(std::string message, const std::string& image)
{
    const std::size_t at = message.find("IMAGE");
    return at == std::string::npos ? message : message.replace(at, 5, Shown(image));
}

class MessageParagraphs : public testing::TestWithParam<ParagraphCase> {};

TEST_P(MessageParagraphs, StayOnStderrAndTheNameIsEscaped)
{
    const ParagraphCase& c = GetParam();
    DownloadRig rig(c.keyboard);
    const std::string image =
        rig.scratch.Write(c.imageName, c.image.empty() ? test::Slurp(std::string(TAVEX_EXAMPLES) + "/keyboard-small.s19")
                                                       : c.image);
    ChildProcess cli(TAVEXDL_CLI, {"download", image, "--device", rig.device});
    EXPECT_EQ(cli.Wait(60000), 1);
    const std::string err = cli.Err();
    EXPECT_NE(err.find(WithImage(c.message, image) + "\n"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageParagraphs,
    testing::Values(
        // PING unanswered at 19200 and at 57600: the message operators meet most.
        ParagraphCase{"NoCommunication", {"--fault", "C0:silent"}, "image.s19", "",
                      "Error: Communication could not be established.\n\nPlease make sure that:\n\n1) The correct COM "
                      "port has been chosen .\n2) The RS-232 cable is connected to the COM port and the keyboard.\n3) "
                      "The keyboard has been placed in \"bootloader\" mode.\n\nRefer to the ReadMe.txt file for more "
                      "information on placing the keyboard in \"bootloader\" mode."},
        ParagraphCase{"HardwareUnsupported", {"--hardware", "2"}, "image.s19", "",
                      "Error: The file \"IMAGE\" does not support this version of the keyboard hardware.\n\nFile "
                      "supports hardware version(s):\t0, 1\nCurrent keyboard hardware version:\t2"},
        ParagraphCase{"SchemaUnsupported", {}, "tables.s20", "#schema 2\r\n#hardware 1\r\nS2080001000102030400\r\n",
                      "Error: The file \"IMAGE\" is not supported by this version of the Tavex Firmware Upload "
                      "Utility.\n\nFile schema:\t2\nTFUU schema:\t1"},
        ParagraphCase{"LengthOutOfRangeInANameWithALineFeed", {}, "bad\nname.s19", "S215\r\n",
                      "Error: S2 record length out of range on line 1 of \"IMAGE\".\n\n(len = 21)"}),
    [](const testing::TestParamInfo<ParagraphCase>& info) { return info.param.name; });

// The image held by another download cannot be opened: the message's closing
// paragraph says what to look for, and the system's reason follows it.
TEST(MessageParagraphs, AnImageHeldByAnotherDownload)
{
    DownloadRig first({"--processing-ms", "300"});
    DownloadRig second({});
    const std::string image = first.scratch.Write("held\nimage.s19", test::Slurp(std::string(TAVEX_EXAMPLES) + "/keyboard-small.s19"));
    ChildProcess holder(TAVEXDL_CLI, {"download", image, "--device", first.device, "--json"});
    for (std::string line = holder.ReadLine(10000); line.find("Writing Block") == std::string::npos;
         line = holder.ReadLine(10000)) {
        ASSERT_FALSE(line.empty()) << holder.Err();
    }
    ChildProcess refused(TAVEXDL_CLI, {"download", image, "--device", second.device});
    EXPECT_EQ(refused.Wait(30000), 1);
    const std::string err = refused.Err();
    EXPECT_NE(err.find("An error occurred while trying to open \"" + Shown(image) +
                       "\".\n\nMake sure this file has not been opened by another application. ("),
              std::string::npos)
        << err;
    EXPECT_EQ(holder.Wait(30000), 0) << holder.Err();
}

} // namespace
} // namespace tavex
