#pragma once

#include <span>
#include <string_view>

namespace tavex {

// `download FILE (--device PATH | --com N)... [options]`, given the arguments
// after the command's name. Answers the exit code: 0 a silent end, 1 an end
// with a message, 2 a usage error, 130 an interrupted download that ended
// without a message.
int RunDownloadCommand(char* programPath, std::span<const std::string_view> arguments);

// `identify (--device PATH | --com N)... [options]`: each keyboard's greeting
// and identity, nothing written. 0 when every keyboard answered, 1 when one
// did not, 2 a usage error, 130 interrupted.
int RunIdentifyCommand(char* programPath, std::span<const std::string_view> arguments);

} // namespace tavex
