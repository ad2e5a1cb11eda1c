// Which keyboard got which image: the keyboard's identity in the end event
// and the trace, the approved image pinned by its digest, and `identify`,
// which greets a keyboard and writes nothing. tavexdl-cli as a process
// against tavexdl-kbsim.

#include "download_rig.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <string>
#include <vector>

namespace tavex {
namespace {

using test::ChildProcess;
using test::Sha256Of;
using test::kSimulatorKeyboardId;
using Rig = test::DownloadRig;

// Runs tavexdl-cli as a child process against keyboard simulators held by DownloadRig and checks
// three things: the keyboard identity in the end event and the trace, digest pinning with
// --image-sha256 for both `check` and `download`, and the `identify` command. Each test builds its
// rigs, runs the program, then compares the exit code, the JSON events and stderr. The simulator's
// frame counts come from Summary(), which stops the simulator, so each test calls it only after
// the program has finished. Exit codes follow one scheme: 0 for success, 1 for a failure or
// refusal, 2 for a usage error and 130 for a cancel by SIGINT.
std::string Upper(std::string text)
{
    // The lambda takes unsigned char so that a byte above 127 never reaches std::toupper as a
    // negative value.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// What no frame reached: the keyboard heard nothing at all.
constexpr const char* kNoFrame = "frames: C0 0 T7 0 C1 0 S2 0 S8 0";
// PING and read-ID, and nothing that writes.
constexpr const char* kGreetedOnly = "frames: C0 1 T7 1 C1 0 S2 0 S8 0";

// With --trace, the identity shows up twice: as the last field of the end event, and as an "
// identity " line on stderr.
TEST(KeyboardIdentity, EndsTheEventOfADownloadAndIsTraced)
{
    Rig rig({});
    EXPECT_EQ(rig.Download(rig.Sample("keyboard-small.s19"), {"--trace"}), 0) << rig.err;
    // keyboard_id is the final field, so the match is anchored on the closing brace.
    EXPECT_TRUE(rig.events.back().ends_with(",\"keyboard_id\":\"" + std::string(kSimulatorKeyboardId) + "\"}"))
        << rig.events.back();
    EXPECT_NE(rig.err.find(" identity " + std::string(kSimulatorKeyboardId) + "\n"), std::string::npos) << rig.err;
}

// A record that does not begin "KB" is no identity: the download ends
// without one, and says so with null.
TEST(KeyboardIdentity, IsNullWhenTheDownloadEndedBeforeOneWasAccepted)
{
    Rig rig({"--id-without-kb"});
    // Exit code 1 means the download failed. No identity was accepted, so the trace below holds no
    // identity line at all.
    EXPECT_EQ(rig.Download(rig.Sample("keyboard-small.s19"), {"--trace"}), 1);
    EXPECT_TRUE(rig.events.back().ends_with(",\"keyboard_id\":null}")) << rig.events.back();
    EXPECT_EQ(rig.err.find(" identity "), std::string::npos) << rig.err;
}

// The two flags give the four cases instantiated below.
struct PinCase {
    const char* name;
    bool approved;  // the pin is the image's own digest
    bool capitals;  // written in capital letters, as Windows' Get-FileHash prints it
};

// gtest uses this to print the case's name in failure messages instead of its raw bytes.
void PrintTo(const PinCase& c, std::ostream* out) { *out << c.name; }

class PinnedImage : public testing::TestWithParam<PinCase> {};

// The approved image goes through whatever the case of its digest; any
// other is refused before the port is opened, with both digests, by a
// download and by a check alike.
TEST_P(PinnedImage, GoesThroughOnlyWithTheApprovedDigest)
{
    // The pin is picked from the two flags. For example, OtherInCapitals gives
    // Upper(Sha256Of("another release")), and Approved gives the sample's own lower-case digest.
    const PinCase& c = GetParam();
    Rig rig({});
    const std::string image = rig.Sample("keyboard-small.s19");
    const std::string own = Sha256Of(test::Slurp(image));
    const std::string other = Sha256Of("another release");
    const std::string pin = c.capitals ? Upper(c.approved ? own : other) : (c.approved ? own : other);

    // `check` needs no device. It only compares the image's digest with the pin.
    ChildProcess check(TAVEXDL_CLI, {"check", image, "--image-sha256", pin});
    EXPECT_EQ(check.Wait(30000), c.approved ? 0 : 1) << check.Err();
    EXPECT_EQ(rig.Download(image, {"--image-sha256", pin}), c.approved ? 0 : 1) << rig.err;
    // The expected text always uses the lower-case `other`. So when the pin was given in capitals,
    // the refusal still prints the approved digest in lower case.
    const std::string refusal = "is not the approved image: its SHA-256 is " + own + ", the approved one's " + other;
    if (c.approved) {
        EXPECT_EQ(check.Err(), "");
        // keyboard-small.s19 is written in 7 blocks.
        EXPECT_NE(rig.Summary().find("blocks written: 7"), std::string::npos);
    } else {
        EXPECT_NE(check.Err().find(refusal), std::string::npos) << check.Err();
        EXPECT_TRUE(std::any_of(rig.events.begin(), rig.events.end(), [&](const std::string& event) {
            return event.find(refusal) != std::string::npos;
        })) << rig.events.back();
        // No frame at all shows the refusal happened before the port was opened.
        EXPECT_NE(rig.Summary().find(kNoFrame), std::string::npos);
    }
}

// The lambda names each instance after its case, so the names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(Digests, PinnedImage,
                         testing::Values(PinCase{"Approved", true, false}, PinCase{"ApprovedInCapitals", true, true},
                                         PinCase{"Other", false, false}, PinCase{"OtherInCapitals", false, true}),
                         [](const testing::TestParamInfo<PinCase>& info) { return info.param.name; });

// Malformed digests are usage errors, with exit code 2 from both `download` and `check`.
TEST(PinnedImage, AMalformedDigestIsAUsageError)
{
    Rig rig({});
    const std::string image = rig.Sample("keyboard-small.s19");
    const std::string own = Sha256Of(test::Slurp(image));
    // The four pins are 63 digits (the first one dropped), 65 digits, 64 characters with a non-hex
    // 'g', and an empty string.
    for (const std::string& pin : {own.substr(1), own + "0", "g" + own.substr(1), std::string()}) {
        EXPECT_EQ(rig.Download(image, {"--image-sha256", pin}), 2) << pin;
        EXPECT_NE(rig.err.find("--image-sha256 takes the image's SHA-256 in 64 hexadecimal digits"), std::string::npos)
            << rig.err;
        ChildProcess check(TAVEXDL_CLI, {"check", image, "--image-sha256", pin});
        EXPECT_EQ(check.Wait(30000), 2) << pin;
    }
    // A single summary after the whole loop shows that none of the eight runs sent a frame.
    EXPECT_NE(rig.Summary().find(kNoFrame), std::string::npos);
}

// `identify` ends with zero blocks and zero bytes, and its end event also carries the raw
// identification text.
TEST(Identify, GreetsTheKeyboardAndWritesNothing)
{
    Rig rig({"--hardware", "1"});
    EXPECT_EQ(rig.Identify(), 0) << rig.err;
    EXPECT_TRUE(rig.EndsWith(
        "{\"event\":\"end\",\"ok\":true,\"result\":\"ok\",\"reason\":null,\"blocks\":0,\"bytes\":0,\"hardware\":1,"))
        << rig.events.back();
    // The identification string contains a line feed and a NUL byte, so the expected text holds
    // their JSON escapes.
    EXPECT_TRUE(rig.events.back().ends_with(",\"identification\":\"Norwick KB1\\nKBD\\n\\u0000P\",\"keyboard_id\":\"" +
                                            std::string(kSimulatorKeyboardId) + "\"}"))
        << rig.events.back();
    EXPECT_NE(rig.Summary().find(kGreetedOnly), std::string::npos);
}

TEST(Identify, SaysInWordsWhatAnsweredOnEachDevice)
{
    // Two simulators with different hardware versions give two different identity records.
    Rig first({"--hardware", "0"});
    Rig second({"--hardware", "1"});
    // Without --json, the program reports in words on stdout, one device after the other.
    ChildProcess cli(TAVEXDL_CLI, {"identify", "--device", first.device, "--device", second.device});
    EXPECT_EQ(cli.Wait(30000), 0) << cli.Err();
    const std::string out = cli.RestOfOut();
    EXPECT_NE(out.find(first.device), std::string::npos) << out;
    // This is the hardware-0 simulator's record. It differs from kSimulatorKeyboardId, so each
    // device's own answer is checked.
    EXPECT_NE(out.find("4b42303431370056312e30302d53494d"), std::string::npos) << out;
    EXPECT_NE(out.find(kSimulatorKeyboardId), std::string::npos) << out;
    EXPECT_NE(first.Summary().find(kGreetedOnly), std::string::npos);
    EXPECT_NE(second.Summary().find(kGreetedOnly), std::string::npos);
}

TEST(Identify, FallsBackTo57600AsADownloadDoes)
{
    // The simulator answers only at 57600. The PING at 19200 goes unanswered, and the program then
    // retries at the second speed.
    Rig rig({"--only-baud", "57600"});
    EXPECT_EQ(rig.Identify(), 0) << rig.err;
    // The expected status text has two spaces before 57600, exactly as the program prints it.
    EXPECT_TRUE(rig.Saw("{\"event\":\"status\",\"text\":\"Sending PING...  at  57600 Baudrate \"}"));
    EXPECT_TRUE(rig.events.back().ends_with(",\"keyboard_id\":\"" + std::string(kSimulatorKeyboardId) + "\"}"))
        << rig.events.back();
    const std::string summary = rig.Summary();
    // The frame sent at the wrong speed is counted separately and not as "unknown".
    EXPECT_NE(summary.find("frames: C0 1 T7 1 C1 0 S2 0 S8 0 unknown 0"), std::string::npos) << summary;
    EXPECT_NE(summary.find("wrong-baud frames: 1\n"), std::string::npos) << summary;
}

TEST(Identify, ReportsASilentDeviceAfterBothSpeeds)
{
    // With C0 silent, PING is never answered at either speed. Both the identification and the
    // identity stay null.
    Rig rig({"--fault", "C0:silent"});
    EXPECT_EQ(rig.Identify(), 1);
    EXPECT_TRUE(std::any_of(rig.events.begin(), rig.events.end(), [](const std::string& event) {
        return event.starts_with(
            "{\"event\":\"message\",\"text\":\"Error: Communication could not be established.");
    })) << rig.events.back();
    EXPECT_TRUE(rig.EndsWith("{\"event\":\"end\",\"ok\":false,\"result\":\"failed\",")) << rig.events.back();
    EXPECT_TRUE(rig.events.back().ends_with(",\"identification\":null,\"keyboard_id\":null}")) << rig.events.back();
}

// A cancel while the identity is awaited goes off-line with no end-of-table:
// `identify` sends nothing that writes, whatever ends it.
TEST(Identify, ACancelSendsNoEndOfTable)
{
    // The read-ID answer is held back 3000 ms, which leaves time to send SIGINT while the identity
    // is still awaited.
    Rig rig({"--fault", "T7:late=3000"});
    ChildProcess cli(TAVEXDL_CLI, {"identify", "--device", rig.device, "--json"});
    // The loop stops on an empty line, meaning the output ended or stayed silent for 10 s.
    for (std::string line = cli.ReadLine(10000); !line.empty(); line = cli.ReadLine(10000)) {
        if (line == "{\"event\":\"status\",\"text\":\"Reading Keyboard ID\"}") {
            cli.Signal(SIGINT);
        }
        rig.events.push_back(line);
    }
    EXPECT_EQ(cli.Wait(10000), 130) << cli.Err();
    EXPECT_TRUE(rig.EndsWith("{\"event\":\"end\",\"ok\":false,\"result\":\"cancelled\",")) << rig.events.back();
    const std::string summary = rig.Summary();
    // An S8 count of zero shows that no end-of-table frame was sent.
    EXPECT_NE(summary.find("S8 0"), std::string::npos) << summary;
}

TEST(Identify, RefusesWhatItDoesNotTake)
{
    // Each argument list here is one that `identify` refuses. Every one must end with exit code 2
    // and the usage line.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"identify"},
             {"identify", "image.s19", "--com", "1"},
             {"identify", "--com", "1", "--loop"},
             {"identify", "--com", "1", "--log", "x.csv"},
             {"identify", "--com", "1", "--image-sha256", std::string(64, '0')},
             {"identify", "--com", "17"}}) {
        ChildProcess cli(TAVEXDL_CLI, arguments);
        // arguments.back() names the failing list in the message.
        EXPECT_EQ(cli.Wait(10000), 2) << arguments.back();
        EXPECT_NE(cli.Err().find("usage: tavexdl-cli identify (--device PATH | --com N)..."), std::string::npos)
            << cli.Err();
    }
}

} // namespace
} // namespace tavex
