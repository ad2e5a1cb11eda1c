/*
 * Claims a descriptor with a non-blocking exclusive flock, retried while signals interrupt it.
 */
#include "serial/posix/exclusive_claim.h"

#include <cerrno>
#include <sys/file.h>

namespace tavex {

ClaimResult ClaimExclusively(int fd)
{
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        return ClaimResult::kClaimed;
    }
    // Any other errno means unsupported, not in use.
    return errno == EWOULDBLOCK ? ClaimResult::kHeldElsewhere : ClaimResult::kNotSupported;
}

} // namespace tavex
