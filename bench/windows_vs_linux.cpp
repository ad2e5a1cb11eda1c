// The same download by the Linux program and by the Windows program under
// wine: a 2,000-block image to tavexdl-kbsim pacing the line at 57600 and at
// 115200 baud, three times each, the median of each program's own count of
// the download's seconds (wine's start-up is not the download's), and the
// ratio of wine's to Linux's. Beside them the wire's limit and the time the
// simulator sent its answers late, its own share of what lies beyond it.
//
// Run under scripts/under-wine.sh, which maps wine's COM1 to the link in
// $TAVEX_COM1_LINK:
//   windows-vs-linux TAVEXDL_CLI TAVEXDL_KBSIM TAVEXDL_CLI_EXE [--smoke]

#include "image_file.h"
#include "program_run.h"
#include "simulator_process.h"
#include "smoke_run.h"
#include "synthetic_image.h"
#include "temporary_directory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tavex::bench;

constexpr std::uint64_t kRecords = 2000;
constexpr std::uint64_t kSmokeRecords = 20;
constexpr int kRuns = 3;
constexpr double kPingPauseSeconds = 0.8;
constexpr double kTargetRatio = 1.15;

struct Download {
    std::optional<double> seconds;  // the program's own count; none when it failed
    double simulatorLateSeconds = 0;
};

struct Program {
    std::string name;
    std::vector<std::string> command;  // before the image and the port
    bool underWine = false;
};

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The number after `key` in `text`, when there is one.
std::optional<double> NumberAfter(const std::string& text, const std::string& key)
{
    const std::size_t at = text.rfind(key);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const char* start = text.c_str() + at + key.size();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    return end == start ? std::nullopt : std::optional<double>(value);
}

// Wine's name for a file of this machine: its drive Z: is the root.
std::string WinePath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

Download Run(const Program& program, const std::string& kbsim, const std::string& image, unsigned baud,
             std::uint64_t records, const std::string& outputPath)
{
    SimulatorProcess simulator(kbsim, {"--pace-baud", std::to_string(baud)});
    if (simulator.Device().empty()) {
        return {};
    }
    std::vector<std::string> arguments = program.command;
    if (program.underWine) {
        const std::filesystem::path link = std::getenv("TAVEX_COM1_LINK");
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(simulator.Device(), link, ignored);
        arguments.insert(arguments.end(), {"download", WinePath(image), "--com", "1", "--json"});
    } else {
        arguments.insert(arguments.end(), {"download", image, "--device", simulator.Device(), "--json"});
    }
    const ProgramRun run = RunWithOutputTo(arguments, outputPath);
    const std::string summary = simulator.Finish();
    const bool allWritten = summary.find("blocks written: " + std::to_string(records) + "\n") != std::string::npos;
    Download download;
    if (run.started && run.exitStatus == 0 && allWritten) {
        download.seconds = NumberAfter(FileText(outputPath), "\"seconds\":");
    }
    download.simulatorLateSeconds = NumberAfter(summary, "answers sent late: ").value_or(0) / 1e6;
    return download;
}

struct Series {
    std::optional<double> medianSeconds;  // none when a run failed
    double simulatorLateSeconds = 0;      // of the median run
};

Series RunSeries(const Program& program, const std::string& kbsim, const std::string& image, unsigned baud,
                 std::uint64_t records, int runs, const std::string& outputPath)
{
    std::vector<Download> downloads;
    for (int run = 0; run < runs; ++run) {
        downloads.push_back(Run(program, kbsim, image, baud, records, outputPath));
        if (!downloads.back().seconds) {
            return {};
        }
    }
    std::sort(downloads.begin(), downloads.end(),
              [](const Download& a, const Download& b) { return *a.seconds < *b.seconds; });
    const Download& median = downloads[downloads.size() / 2];
    return {median.seconds, median.simulatorLateSeconds};
}

// Both ways at 10 bits a byte: PING and its identification, read-ID and the
// ID, a write-block frame and "OK" per record, end-of-table and "OK"; and
// the pause before PING.
double WireLimitSeconds(unsigned baud, std::uint64_t records)
{
    const std::uint64_t wireBytes = (4 + 18) + (4 + 16) + records * (23 + 2) + (7 + 2);
    return static_cast<double>(wireBytes) * 10.0 / baud + kPingPauseSeconds;
}

std::string Shown(const Series& series)
{
    char text[32];
    if (!series.medianSeconds) {
        return "failed";
    }
    std::snprintf(text, sizeof text, "%.2f s", *series.medianSeconds);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = TakeSmokeOption(argc, argv);
    if (argc != 4 || std::getenv("TAVEX_COM1_LINK") == nullptr) {
        std::fputs("usage: scripts/under-wine.sh WINDOWS_BUILD_DIR windows-vs-linux TAVEXDL_CLI TAVEXDL_KBSIM "
                   "TAVEXDL_CLI_EXE [--smoke]\n",
                   stderr);
        return 2;
    }
    const std::uint64_t records = smoke ? kSmokeRecords : kRecords;
    const int runs = smoke ? 1 : kRuns;
    const std::string kbsim = argv[2];
    const Program linuxProgram{"Linux", {argv[1]}, false};
    const Program wineProgram{"under wine", {"wine", argv[3]}, true};
    TemporaryDirectory directory;
    const std::string image = directory.Path() + "/image.s19";
    const std::string outputPath = directory.Path() + "/output.txt";
    if (!WriteS19Image(image, records * WriteBlockLines::LineSize() + EndOfTableLine().size())) {
        std::fputs("cannot write the image\n", stderr);
        return 1;
    }
    std::printf("image: %llu write-block records; the download's own seconds, median of %d\n",
                static_cast<unsigned long long>(records), runs);
    std::printf("line speed | Linux | under wine | wine / Linux | wire limit | simulator late (Linux, wine)\n");
    bool allMet = true;
    bool allRan = true;
    for (const unsigned baud : {57600U, 115200U}) {
        const Series onLinux = RunSeries(linuxProgram, kbsim, image, baud, records, runs, outputPath);
        const Series onWine = RunSeries(wineProgram, kbsim, image, baud, records, runs, outputPath);
        const bool ran = onLinux.medianSeconds && onWine.medianSeconds;
        const double ratio = ran ? *onWine.medianSeconds / *onLinux.medianSeconds : 0;
        allRan = allRan && ran;
        allMet = allMet && ran && ratio <= kTargetRatio;
        std::printf("%10u | %s | %s | %.2f | %.2f s | %.3f s, %.3f s\n", baud, Shown(onLinux).c_str(),
                    Shown(onWine).c_str(), ratio, WireLimitSeconds(baud, records), onLinux.simulatorLateSeconds,
                    onWine.simulatorLateSeconds);
    }
    std::printf("target: wine / Linux at most %.2f at both speeds: %s\n", kTargetRatio, allMet ? "met" : "not met");
    return smoke && !allRan ? 1 : 0;
}
