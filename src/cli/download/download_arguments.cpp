/*
 * Parses the download and identify commands' arguments into DownloadOptions with one parser,
 * steered by a CommandShape that names the command in messages and says whether image options are
 * refused. ParseOptions walks the arguments. For download the first bare word is the image, flags
 * are set directly, and options with values go through ParseValueOption. ParseStationArguments
 * then refuses a device named twice and a log that would land on the image, a device or a file
 * that is not regular. A refusal yields nothing, and the public entry points only choose the
 * shape.
 */
#include "cli/download/download_arguments.h"

#include "cli/command_arguments.h"
#include "cli/host/file_names.h"
#include "cli/output/terminal_text.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tavex {

namespace {

constexpr const char* kUsageLine = "usage: tavexdl-cli download FILE (--device PATH | --com N)... [--wait SECONDS] "
                               "[--loop] [--log FILE] [--image-sha256 HEX] [--json] [--trace]\n";
constexpr const char* kIdentifyUsageLine =
    "usage: tavexdl-cli identify (--device PATH | --com N)... [--wait SECONDS] [--json] [--trace]\n";

// What a command reads: `identify` takes no image, and neither the options
// of the image nor those of a station that goes on from keyboard to keyboard.
struct CommandShape {
    const char* name;  // as its messages begin: "tavexdl-cli download"
    // True for identify, which takes no image and no --loop, --log or --image-sha256.
    bool identify;
};

constexpr CommandShape kDownload{"tavexdl-cli download", false};
constexpr CommandShape kIdentify{"tavexdl-cli identify", true};

// A whole decimal number from `lowest` to `highest`, and nothing after it.
std::optional<int> ParseNumberIn(std::string_view text, int lowest, int highest)
{
    int number = 0;
    // from_chars takes no leading spaces or '+'. "12x" stops before 'x' and fails the end check,
    // "" fails with an error, and a number too large for int fails as out of range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < lowest || number > highest) {
        return std::nullopt;
    }
    return number;
}

// "--com 1,3,5": the COM numbers, each from 1 to 16.
bool ParseComList(std::string_view text, std::vector<DownloadTarget>& targets)
{
    while (true) {
        // With no comma, npos makes substr take the whole rest, and the loop ends after that last
        // number. "1,3,5" adds 1, 3 and 5. "1," leaves an empty text, which fails, so a trailing
        // comma is refused.
        const std::size_t comma = text.find(',');
        const std::optional<int> number = ParseNumberIn(text.substr(0, comma), 1, 16);
        if (!number) {
            return false;
        }
        // An empty path with a number marks a COM target, where --device gives a path with 0.
        targets.push_back({"", *number});
        if (comma == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(comma + 1);
    }
}

// Reads one option that takes a value; false after printing why it is not
// usable.
bool ParseValueOption(CommandArguments& arguments, DownloadOptions& options, const CommandShape& command)
{
    const std::string_view option = arguments.Current();
    // Only the device options may repeat; for any other, FirstUse decides whether this is its
    // first appearance, and a repeat ends the parse here.
    const bool repeatable = option == "--device" || option == "--com";
    if (!repeatable && !arguments.FirstUse()) {
        return false;
    }
    // Value takes the option's value; when there is none, false returns with nothing printed by
    // this function.
    const std::optional<std::string_view> value = arguments.Value();
    if (!value) {
        return false;
    }
    if (option == "--device") {
        if (value->empty()) {
            std::fprintf(stderr, "%s: --device takes a device path, not an empty one\n", command.name);
            return false;
        }
        options.targets.push_back({std::string(*value), 0});
    } else if (option == "--com") {
        if (!ParseComList(*value, options.targets)) {
            std::fprintf(stderr, "%s: --com takes port numbers from 1 to 16, such as 1 or 1,3,5\n", command.name);
            return false;
        }
    } else if (option == "--log") {
        if (value->empty()) {
            // The message names download alone because TakesValue offers --log only when the shape
            // is not identify.
            std::fputs("tavexdl-cli download: --log takes a file name, not an empty one\n", stderr);
            return false;
        }
        options.logFile = std::string(*value);
    } else if (option == "--image-sha256") {
        const std::optional<std::string> digest = ParseSha256Hex(*value);
        if (!digest) {
            std::fputs("tavexdl-cli download: --image-sha256 takes the image's SHA-256 in 64 hexadecimal digits\n",
                       stderr);
            return false;
        }
        options.imageSha256 = *digest;
    } else {
        // The only other option TakesValue lets through is --wait, from 0 to 86400 seconds, a day.
        const std::optional<int> seconds = ParseNumberIn(*value, 0, 86400);
        if (!seconds) {
            std::fprintf(stderr, "%s: --wait takes a number of seconds\n", command.name);
            return false;
        }
        options.waitSeconds = *seconds;
    }
    return true;
}

bool TakesValue(std::string_view option, const CommandShape& command)
{
    // The device options and --wait suit both commands; the image's options are taken only for
    // download.
    if (option == "--device" || option == "--com" || option == "--wait") {
        return true;
    }
    return !command.identify && (option == "--log" || option == "--image-sha256");
}

std::optional<DownloadOptions> ParseOptions(std::span<const std::string_view> argumentList, const CommandShape& command)
{
    DownloadOptions options;
    options.identifyOnly = command.identify;
    bool haveFile = false;
    CommandArguments arguments(command.name, argumentList);
    while (arguments.Next()) {
        const std::string_view argument = arguments.Current();
        // Only the first bare word is the image. A second one, or any for identify, falls to the
        // last branch as unexpected, as do --loop and the image's options under identify.
        if (!arguments.IsOption() && !haveFile && !command.identify) {
            options.file = std::string(argument);
            haveFile = true;
        } else if (arguments.IsOption() && argument == "--json") {
            options.json = true;
        } else if (arguments.IsOption() && argument == "--trace") {
            options.trace = true;
        } else if (arguments.IsOption() && argument == "--loop" && !command.identify) {
            options.loop = true;
        } else if (arguments.IsOption() && TakesValue(argument, command)) {
            if (!ParseValueOption(arguments, options, command)) {
                return std::nullopt;
            }
        } else {
            // Passed through TerminalSafe, since an argument may carry control characters.
            std::fprintf(stderr, "%s: unexpected argument '%s'\n", command.name, TerminalSafe(argument).c_str());
            return std::nullopt;
        }
    }
    // Checked after the loop, so options and the image may come in any order.
    if (command.identify && options.targets.empty()) {
        std::fputs("tavexdl-cli identify: give --device PATH or --com N\n", stderr);
        return std::nullopt;
    }
    if (!command.identify && (!haveFile || options.targets.empty())) {
        std::fputs("tavexdl-cli download: give an image file and --device PATH or --com N\n", stderr);
        return std::nullopt;
    }
    return options;
}

// Why the log would write into the firmware or a keyboard's port, or empty:
// a CSV line appended to either harms what it lands in.
std::string LogConflict(const DownloadOptions& options)
{
    // With no log there is nothing to clash with, which is always the case for identify.
    if (options.logFile.empty()) {
        return {};
    }
    const std::string shownLog = "the log \"" + TerminalSafe(options.logFile) + "\"";
    // SameFile answers false when either name cannot be looked at, so a log that does not exist
    // yet never matches.
    if (SameFile(options.logFile, options.file)) {
        return shownLog + " is the image file; give the log a file of its own";
    }
    for (const DownloadTarget& target : options.targets) {
        if (SameFile(options.logFile, target.DevicePath())) {
            return shownLog + " is the device of " + TerminalSafe(target.Label()) + "; give the log a file of its own";
        }
    }
    // Last, so a clash with the image or a device is reported by name first.
    if (const std::string why = WhyNotALogFile(options.logFile); !why.empty()) {
        return shownLog + " " + why + "; give the log a file of its own";
    }
    return {};
}

} // namespace

const char* DownloadUsage() { return kUsageLine; }

const char* IdentifyUsage() { return kIdentifyUsageLine; }

namespace {

std::optional<DownloadOptions> ParseStationArguments(std::span<const std::string_view> arguments,
                                                     const CommandShape& command)
{
    std::optional<DownloadOptions> options = ParseOptions(arguments, command);
    if (!options) {
        return std::nullopt;
    }
    // A non-empty answer is the device named a second time.
    if (const std::string repeated = RepeatedDevice(options->targets); !repeated.empty()) {
        std::fprintf(stderr, "%s: %s names a device already given; each keyboard once\n", command.name,
                     TerminalSafe(repeated).c_str());
        return std::nullopt;
    }
    if (const std::string conflict = LogConflict(*options); !conflict.empty()) {
        // Only download can carry a log, so the message names download.
        std::fprintf(stderr, "tavexdl-cli download: %s\n", conflict.c_str());
        return std::nullopt;
    }
    return options;
}

} // namespace

std::optional<DownloadOptions> ParseDownloadArguments(std::span<const std::string_view> arguments)
{
    return ParseStationArguments(arguments, kDownload);
}

std::optional<DownloadOptions> ParseIdentifyArguments(std::span<const std::string_view> arguments)
{
    return ParseStationArguments(arguments, kIdentify);
}

} // namespace tavex
