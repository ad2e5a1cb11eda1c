// The memory the command line holds for a reader that has stopped: four
// keyboards, each sent 50,000 write-block records, with --json --trace and
// neither stdout nor stderr read until every keyboard is done. What waits
// for the reader is bounded (a device's statuses and progress fold into the
// newest, trace lines past the bound are dropped and counted), so the peak
// stays a few megabytes above the program's own, whatever the image.
//
//   unread-output-memory TAVEXDL_CLI TAVEXDL_KBSIM [--smoke]

#include "image_file.h"
#include "simulator_process.h"
#include "smoke_run.h"
#include "synthetic_image.h"
#include "temporary_directory.h"
#include "unread_output_run.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavex::bench;

constexpr int kKeyboards = 4;
constexpr long kTargetKiB = 24 * 1024;

// The peak resident memory of the download, 0 when a keyboard did not get
// the whole image.
long PeakWithOutputUnread(std::uint64_t records, const std::string& cli, const std::string& kbsim,
                          const std::string& image, std::uint64_t& outputBytes)
{
    std::vector<std::unique_ptr<SimulatorProcess>> simulators;
    std::vector<std::string> arguments = {cli, "download", image, "--json", "--trace"};
    for (int i = 0; i < kKeyboards; ++i) {
        simulators.push_back(std::make_unique<SimulatorProcess>(kbsim, std::vector<std::string>{}));
        if (simulators.back()->Device().empty()) {
            return 0;
        }
        arguments.insert(arguments.end(), {"--device", simulators.back()->Device()});
    }
    bool allWritten = true;
    const UnreadOutputRun unread = RunWithOutputUnreadWhile(arguments, [&] {
        for (const auto& simulator : simulators) {
            allWritten = allWritten &&
                         simulator->Finish().find("blocks written: " + std::to_string(records)) != std::string::npos;
        }
    });
    outputBytes = unread.outputBytes;
    return unread.run.started && unread.run.exitStatus == 0 && allWritten ? unread.run.peakResidentKiB : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = TakeSmokeOption(argc, argv);
    if (argc != 3) {
        std::fputs("usage: unread-output-memory TAVEXDL_CLI TAVEXDL_KBSIM [--smoke]\n", stderr);
        return 2;
    }
    TemporaryDirectory directory;
    const std::string image = directory.Path() + "/image.s19";
    const std::uint64_t records = smoke ? 500 : 50'000;
    if (!WriteS19Image(image, records * WriteBlockLines::LineSize() + EndOfTableLine().size())) {
        std::fputs("cannot write the image\n", stderr);
        return 1;
    }
    std::uint64_t outputBytes = 0;
    const long peak = PeakWithOutputUnread(records, argv[1], argv[2], image, outputBytes);
    std::printf("%d keyboards x %llu write-block records, --json --trace, output unread until the end: "
                "peak resident memory %ld KiB, output read afterwards %llu bytes%s\n",
                kKeyboards, static_cast<unsigned long long>(records), peak,
                static_cast<unsigned long long>(outputBytes), peak == 0 ? "  (a download failed)" : "");
    std::printf("target: peak at most %ld KiB: %s\n", kTargetKiB, peak > 0 && peak <= kTargetKiB ? "met" : "not met");
    return smoke && peak == 0 ? 1 : 0;
}
