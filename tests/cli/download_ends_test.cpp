// tavexdl-cli download as a hostile operator would try it: an image rewritten
// during the transfer, a faulty line late in the image, a log that cannot be
// written, output that goes away. The keyboard comes out whole or untouched,
// and the end is reported as what it was.

#include "download_rig.h"
#include "image/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <regex>
#include <sys/resource.h>

namespace tavex {
namespace {

using test::ChildProcess;
using test::DigestLine;
using test::DownloadRig;
using test::ExpectedFlash;
using test::Slurp;

TEST(WholeImage, AnImageRewrittenDuringTheDownloadIsWrittenAsItWasAtTheStart)
{
    // Larger than the 64 KiB a file read takes at once, so that a reader of
    // the file itself would come back to it after the rewrite.
    DownloadRig rig({"--processing-ms", "1"});
    const std::string image = rig.scratch.Write("firmware.s19", test::BlockImage(4000, 1));
    const SimulatedFlash original = ExpectedFlash(image, FileKind::S19, 1);
    ChildProcess cli(TAVEXDL_CLI, {"download", image, "--device", rig.device, "--json"});
    for (std::string line = cli.ReadLine(30000); !line.empty(); line = cli.ReadLine(30000)) {
        if (line == "{\"event\":\"status\",\"text\":\"Writing Block: 20\"}") {
            std::ofstream(image, std::ios::binary | std::ios::trunc) << test::BlockImage(4000, 101);  // cp new.s19 firmware.s19
        }
    }
    EXPECT_EQ(cli.Wait(30000), 0) << cli.Err();
    ASSERT_NE(DigestLine(ExpectedFlash(image, FileKind::S19, 1)), DigestLine(original)) << "the image was not rewritten";
    const std::string summary = rig.Summary();
    EXPECT_NE(summary.find(DigestLine(original)), std::string::npos) << summary;
}

TEST(WholeImage, AFaultyLineLateInTheImageEndsTheDownloadBeforeAnyRecordFrame)
{
    DownloadRig rig({});
    std::string text = test::BlockImage(40);
    text.replace(text.find("\r\n", text.size() * 3 / 4) - 2, 2, "00");  // a wrong checksum on line 31
    const std::string image = rig.scratch.Write("late.s19", text);
    EXPECT_EQ(rig.Download(image), 1);
    std::string quoted = image;  // messages quote the name lower-cased
    std::transform(quoted.begin(), quoted.end(), quoted.begin(), [](unsigned char c) { return std::tolower(c); });
    ASSERT_GE(rig.events.size(), 3U);
    EXPECT_EQ(rig.events[rig.events.size() - 3],
              "{\"event\":\"message\",\"text\":\"Error: Invalid checksum (222) on line 31 of \\\"" + quoted +
                  "\\\".\"}");
    const std::string summary = rig.Summary();
    EXPECT_NE(summary.find("frames: C0 1 T7 1 C1 0 S2 0 S8 0"), std::string::npos) << summary;
}

TEST(ClosingLine, AGoodDownloadSaysWhatItWroteWhereAndAFailedOneEndsWithItsMessage)
{
    DownloadRig rig({"--hardware", "0"});
    const std::string image = rig.Sample("keyboard-small.s19");
    ChildProcess good(TAVEXDL_CLI, {"download", image, "--device", rig.device});
    EXPECT_EQ(good.Wait(30000), 0);
    const std::string out = good.RestOfOut();
    const std::regex closing("Wrote \"" + image + "\" to " + rig.device +
                             R"(: hardware 0, 7 blocks, 101 data bytes in [0-9]+\.[0-9] s\.\n$)");
    EXPECT_TRUE(std::regex_search(out, closing)) << out;

    ChildProcess failed(TAVEXDL_CLI, {"download", "/nowhere/x.s19", "--device", rig.device});
    EXPECT_EQ(failed.Wait(30000), 1);
    EXPECT_EQ(failed.RestOfOut().find("Wrote"), std::string::npos);
    EXPECT_EQ(failed.Err(),
              "Error: The file \"/nowhere/x.s19\" could not be found. (/nowhere/x.s19: No such file or directory)\n");
}

constexpr const char* kHeader =
    "time,device,image,hardware,result,message,image_sha256,blocks,bytes,seconds,keyboard_id\n";
constexpr const char* kHeaderWithoutId = "time,device,image,hardware,result,message,image_sha256,blocks,bytes,seconds\n";

std::string SampleSha256()
{
    const std::string sample = Slurp(std::string(TAVEX_EXAMPLES) + "/keyboard-small.s19");
    return Sha256Hex({reinterpret_cast<const std::uint8_t*>(sample.data()), sample.size()});
}

struct LogCase {
    const char* name;
    std::string log;  // a file name in the scratch directory, or an absolute path
    int exitCode;
    std::string err;         // what stderr must hold
    std::string keyboardGot;  // what the simulator's summary must hold
    rlim_t fileSizeLimit = RLIM_INFINITY;  // the program's: a log that cannot grow, as on a full disk
};

// The limit the next program started gets on the size of the files it
// writes; a write past it fails (EFBIG) instead of ending the program.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limit{bytes, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signalBefore_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*signalBefore_)(int) = nullptr;
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

class StationLogOfOneDevice : public testing::TestWithParam<LogCase> {};

TEST_P(StationLogOfOneDevice, IsWrittenOrRefusedOrReportedButNeverLostSilently)
{
    const LogCase& c = GetParam();
    DownloadRig rig({});
    const std::string log = c.log.front() == '/' ? c.log : rig.scratch.Path() + "/" + c.log;
    const std::string image = rig.Sample("keyboard-small.s19");
    int exitCode = -1;
    {
        const ScopedFileSizeLimit limit(c.fileSizeLimit);
        exitCode = rig.Download(image, {"--log", log});
    }
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_NE(rig.err.find(c.err), std::string::npos) << rig.err;
    if (c.exitCode == 0) {
        const std::regex entry(std::string("^") + kHeader + R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,")" + rig.device +
                               R"(","[^"]*keyboard-small\.s19",1,ok,"",)" + SampleSha256() +
                               R"(,7,101,\d+\.\d{3},)" + test::kSimulatorKeyboardId + "\n$");
        EXPECT_TRUE(std::regex_match(Slurp(log), entry)) << Slurp(log);
    }
    const std::string summary = rig.Summary();
    EXPECT_NE(summary.find(c.keyboardGot), std::string::npos) << summary;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, StationLogOfOneDevice,
    testing::Values(LogCase{"Written", "downloads.csv", 0, "", "blocks written: 7"},
                    LogCase{"Unopenable", "missing-folder/downloads.csv", 2,
                            "/missing-folder/downloads.csv\" could not be opened: No such file or directory\n",
                            "frames: C0 0"},
                    // A log must be a regular file (/dev/full is refused): a
                    // file that cannot grow past 128 bytes, room for the
                    // port's lock file but not for the log's line, stands
                    // for a full disk.
                    LogCase{"DiskFull", "downloads.csv", 1, "/downloads.csv\" could not be written: File too large\n",
                            "blocks written: 7", 128}),
    [](const testing::TestParamInfo<LogCase>& info) { return info.param.name; });

// A line is whole or absent: a write that fails half-way (a full disk,
// played by a file-size limit) is cut back, so the next line, once there is
// room, is not glued onto a torn one.
TEST(StationLog, AFailedLineIsCutBackAndTheNextOneIsWhole)
{
    DownloadRig rig({});
    const std::string image = rig.Sample("keyboard-small.s19");
    const std::string log = rig.scratch.Path() + "/downloads.csv";
    ASSERT_EQ(rig.Download(image, {"--log", log}), 0) << rig.err;
    const std::string first = Slurp(log);
    {
        const ScopedFileSizeLimit limit(first.size() + 40);  // room for part of a line only
        EXPECT_EQ(rig.Download(image, {"--log", log}), 1);
    }
    EXPECT_NE(rig.err.find("could not be written: File too large"), std::string::npos) << rig.err;
    EXPECT_EQ(Slurp(log), first) << "a torn line was left";
    ASSERT_EQ(rig.Download(image, {"--log", log}), 0) << rig.err;
    const std::string line = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,")" + rig.device + R"(","[^"]*",1,ok,"",)" + SampleSha256() +
                             R"(,7,101,\d+\.\d{3},)" + test::kSimulatorKeyboardId + "\n";
    EXPECT_TRUE(std::regex_match(Slurp(log), std::regex(std::string("^") + kHeader + line + line + "$"))) << Slurp(log);
}

// Two stations that start on one new log write one header: each decides it
// under the lock that guards its write, from the length it finds there.
TEST(StationLog, TwoStationsOnOneNewLogWriteOneHeader)
{
    DownloadRig first({});
    DownloadRig second({});
    const std::string log = first.scratch.Path() + "/shared.csv";
    ChildProcess one(TAVEXDL_CLI, {"download", first.Sample("keyboard-small.s19"), "--device", first.device, "--log", log});
    ChildProcess two(TAVEXDL_CLI,
                     {"download", second.Sample("keyboard-small.s19"), "--device", second.device, "--log", log});
    EXPECT_EQ(one.Wait(30000), 0) << one.Err();
    EXPECT_EQ(two.Wait(30000), 0) << two.Err();
    const std::string written = Slurp(log);
    std::size_t headers = 0;
    for (std::size_t at = written.find(kHeader); at != std::string::npos; at = written.find(kHeader, at + 1)) {
        ++headers;
    }
    EXPECT_EQ(headers, 1U) << written;
    EXPECT_EQ(written.rfind(kHeader, 0), 0U) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3) << written;
}

struct LogShapeCase {
    const char* name;
    std::string before;  // what the log holds before the download
    bool withId;         // the download's line ends with the keyboard's identity
};

void PrintTo(const LogShapeCase& c, std::ostream* out) { *out << c.name; }

class StationLogShape : public testing::TestWithParam<LogShapeCase> {};

// The header goes into a new or empty log only, and a log keeps the columns
// its header gives: one written before the keyboard's identity was known,
// with that header or none, gets its lines without it.
TEST_P(StationLogShape, TheHeaderGoesIntoANewLogOnlyAndALogKeepsItsColumns)
{
    const LogShapeCase& c = GetParam();
    DownloadRig rig({});
    const std::string image = rig.Sample("keyboard-small.s19");
    const std::string log = rig.scratch.Write("downloads.csv", c.before);
    ASSERT_EQ(rig.Download(image, {"--log", log}), 0) << rig.err;
    const std::string entry = ",\"" + rig.device + "\",\"" + image + "\",1,ok,\"\"," + SampleSha256() + ",7,101,";
    const std::string written = Slurp(log);
    const std::string expectedStart = c.before.empty() ? std::string(kHeader) : c.before;
    EXPECT_EQ(written.rfind(expectedStart, 0), 0U) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), std::count(expectedStart.begin(), expectedStart.end(), '\n') + 1)
        << written;
    const std::string line = written.substr(expectedStart.size());
    EXPECT_NE(line.find(entry), std::string::npos) << written;
    EXPECT_EQ(line.ends_with("," + std::string(test::kSimulatorKeyboardId) + "\n"), c.withId) << written;
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), c.withId ? 10 : 9) << line;
    // The JSON end event names the same image and keyboard.
    EXPECT_NE(rig.events.back().find(",\"image_sha256\":\"" + SampleSha256() + "\",\"keyboard_id\":\"" +
                                     test::kSimulatorKeyboardId + "\"}"),
              std::string::npos)
        << rig.events.back();
}

const std::string kOlderLine = "2024-01-02T03:04:05,\"/dev/ttyUSB0\",\"a.s19\",1,ok,\"\"\n";

INSTANTIATE_TEST_SUITE_P(
    Logs, StationLogShape,
    testing::Values(LogShapeCase{"Empty", "", true},
                    LogShapeCase{"WithTheHeader", std::string(kHeader) + "2025-01-02T03:04:05,\"d\",\"a.s19\",1,ok,\"\",,0,0,0.1,\n", true},
                    LogShapeCase{"WithTheHeaderOfBefore", std::string(kHeaderWithoutId) + kOlderLine, false},
                    LogShapeCase{"WithoutAHeader", kOlderLine, false}),
    [](const testing::TestParamInfo<LogShapeCase>& info) { return info.param.name; });

TEST(LostOutput, AReaderThatQuitsEarlyDoesNotStopTheDownload)
{
    DownloadRig rig({"--processing-ms", "2"});
    const std::string image = rig.scratch.Write("firmware.s19", test::BlockImage(100));
    ChildProcess cli(TAVEXDL_CLI, {"download", image, "--device", rig.device, "--json"});  // | head -1
    EXPECT_FALSE(cli.ReadLine(10000).empty());
    cli.CloseOut();
    EXPECT_EQ(cli.Wait(30000), 1);
    EXPECT_NE(cli.Err().find("tavexdl-cli: standard output could not be written: Broken pipe"), std::string::npos)
        << cli.Err();
    const std::string summary = rig.Summary();
    EXPECT_NE(summary.find(DigestLine(ExpectedFlash(image, FileKind::S19, 1))), std::string::npos) << summary;
    EXPECT_NE(summary.find("blocks written: 100"), std::string::npos) << summary;
}

TEST(LostOutput, ACheckWhoseReportCannotBeWrittenFails)
{
    const test::ScratchDirectory scratch;
    const std::string sample =
        scratch.Write("tables.s20", test::Slurp(std::string(TAVEX_EXAMPLES) + "/keyboard-tables.s20"));
    for (const char* json : {"", " --json"}) {
        ChildProcess check("/bin/sh", {"-c", std::string(TAVEXDL_CLI) + " check " + sample + json + " >/dev/full"});
        EXPECT_EQ(check.Wait(30000), 1) << json;
        EXPECT_NE(check.Err().find("standard output could not be written: No space left on device"),
                  std::string::npos)
            << check.Err();
    }
}

} // namespace
} // namespace tavex
