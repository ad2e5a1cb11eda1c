/*
 * Explains a refused lock file: first a lack of file descriptors, then a lock name too long for
 * the system, then whatever lock file the folders hold, which LockFileReason words as in use.
 */
#include "serial/posix/lock_failure.h"

#include "serial/port_reasons.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavex {

namespace {

// A lock file cannot even be made when no descriptor is left.
std::optional<SystemReason> OutOfDescriptors()
{
    // Opening /dev/null probes whether a descriptor can be had at all.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        return std::nullopt;
    }
    // Only EMFILE or ENFILE mean descriptors ran out; other failures say nothing.
    if (errno != EMFILE && errno != ENFILE) {
        return std::nullopt;
    }
    return SystemReason{std::string("no file descriptor is left for its lock file (") + std::strerror(errno) + ")",
                        ErrorCategory::kTooManyOpenFiles};
}

} // namespace

// A stale or foreign lock file keeps the device from this program as one
// in use would: the user has to act either way.
SystemReason LockFileReason(const LockFileState& lock)
{
    switch (lock.kind) {
    // A live holder reads as an ordinary in-use refusal with its pid and lock path added.
    case LockFileState::Kind::Held:
        return {std::string(port_reason::kInUse) + " (process " + std::to_string(lock.pid) + " holds " + lock.path +
                    ")",
                ErrorCategory::kInUse};
    case LockFileState::Kind::Stale:
        return {"a stale lock file, " + lock.path + ", names process " + std::to_string(lock.pid) +
                    ", which has ended; remove it if no program uses the device",
                ErrorCategory::kInUse};
    case LockFileState::Kind::Foreign:
        return {"a lock file this program cannot read, " + lock.path +
                    ", is in the way; remove it if no program uses the device",
                ErrorCategory::kInUse};
    case LockFileState::Kind::NotAFile:
        return {lock.path + ", where the device's lock file would be, is not a regular file and is in the way; "
                            "remove it if no program uses the device",
                ErrorCategory::kInUse};
    }
    return {};
}

std::optional<SystemReason> LockFailureReason(const std::string& device, const std::vector<std::string>& folders)
{
    // Checked first: with no descriptor left, every lock file would read as unreadable and be
    // called foreign.
    if (std::optional<SystemReason> reason = OutOfDescriptors()) {
        return reason;
    }
    // E.g. a 300-character name under /dev/ gives a 305-character lock name, over Linux's 255.
    if (const std::size_t nameLength = LockFileName(device).size(); nameLength > NAME_MAX) {
        return SystemReason{"the name of its lock file (" + std::to_string(nameLength) +
                                " characters) is longer than the system allows (" + std::to_string(NAME_MAX) + ")",
                            ErrorCategory::kUnsupported};
    }
    // Stale and foreign locks count too; a live one is named first.
    if (const std::optional<LockFileState> lock = FindLockFile(device, folders)) {
        return LockFileReason(*lock);
    }
    // No cause seen: the caller keeps the port library's reason.
    return std::nullopt;
}

} // namespace tavex
