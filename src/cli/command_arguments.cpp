/*
 * Walks a command's arguments one at a time, taking a first "--" as the end of the options, giving
 * an option the next argument as its value only when that is not itself an option name, and
 * refusing a single-value option given twice; it also reads a SHA-256 written in hex. Value moves
 * past the value it takes, so the following Next lands on the argument after it.
 */
#include "cli/command_arguments.h"

#include "cli/output/terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tavex {

std::optional<std::string> ParseSha256Hex(std::string_view text)
{
    constexpr std::size_t kDigits = 64;
    if (text.size() != kDigits) {
        return std::nullopt;
    }
    std::string digits;
    for (const char c : text) {
        // Capitals are folded to lower case before the test, so "AB…" and "ab…" give the same
        // answer; any other byte, a 'G' or a space, gives nothing.
        const char lower = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
        if (!((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f'))) {
            return std::nullopt;
        }
        digits += lower;
    }
    return digits;
}

bool CommandArguments::Next()
{
    // The first call stays on index 0 rather than stepping past it; every later call steps by one
    // from wherever Value left the position.
    at_ = started_ ? at_ + 1 : 0;
    started_ = true;
    // Only the first "--" is stepped over: "a -- -- b" gives a, "--", b, the second "--" then
    // being a plain argument.
    if (at_ < arguments_.size() && !optionsEnded_ && Current() == "--") {
        optionsEnded_ = true;
        ++at_;
    }
    return at_ < arguments_.size();
}

std::optional<std::string_view> CommandArguments::Value()
{
    const std::string option = TerminalSafe(Current());
    const std::string command(command_);
    if (at_ + 1 == arguments_.size()) {
        std::fprintf(stderr, "%s: %s needs a value\n", command.c_str(), option.c_str());
        return std::nullopt;
    }
    const std::string_view value = arguments_[at_ + 1];
    // This also refuses "--hardware --", which would otherwise take the end-of-options marker as
    // the version.
    if (value.starts_with("--")) {
        std::fprintf(stderr, "%s: %s needs a value, not the option '%s'\n", command.c_str(), option.c_str(),
                     TerminalSafe(value).c_str());
        return std::nullopt;
    }
    ++at_;
    return value;
}

bool CommandArguments::FirstUse()
{
    // Compared by text; `used_` keeps views into the argument list, which must outlive this
    // object.
    if (std::find(used_.begin(), used_.end(), Current()) != used_.end()) {
        std::fprintf(stderr, "%s: %s is given twice; give it once\n", std::string(command_).c_str(),
                     TerminalSafe(Current()).c_str());
        return false;
    }
    used_.push_back(Current());
    return true;
}

} // namespace tavex
