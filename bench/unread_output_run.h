#pragma once

// Runs a program whose stdout and stderr nobody reads for a while, as
// output piped to a reader that has stopped; then reads both to their end.

#include "program_run.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavex::bench {

struct UnreadOutputRun {
    ProgramRun run;
    std::uint64_t outputBytes = 0;  // read from both pipes once `meanwhile` returned
};

// arguments[0] is the program's path. `meanwhile` runs while nobody reads.
UnreadOutputRun RunWithOutputUnreadWhile(const std::vector<std::string>& arguments,
                                         const std::function<void()>& meanwhile);

} // namespace tavex::bench
