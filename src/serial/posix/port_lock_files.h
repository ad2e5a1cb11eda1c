#pragma once

// Programs that open a serial device the UUCP way leave a lock file
// (LCK..ttyUSB0) holding their process id in one of the lock folders; Qt's
// serial ports do so too. A lock whose process still runs says the device is
// held, without opening it. Anyone may write in some of those folders (/tmp),
// so a lock file is read only when it is a regular file, without following a
// link and without waiting, and only its first few hundred bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavex {

// The folders looked in, in order.
const std::vector<std::string>& LockFolders();

// The lock file's name for a device: /dev/ttyUSB0 is LCK..ttyUSB0, and
// /dev/pts/3 is LCK..pts_3.
std::string LockFileName(const std::string& device);

// The process that holds `device` by a live lock file in `folders`.
std::optional<long> LiveLockHolder(const std::string& device,
                                   const std::vector<std::string>& folders = LockFolders());

// A lock file of a device as found, and what it says.
struct LockFileState {
    enum class Kind {
        Held,      // its process runs
        Stale,     // its process has ended
        Foreign,   // no process id of another program's that this program can read
        NotAFile,  // a FIFO, a device, a link, a folder: in the way, never read
    };
    Kind kind = Kind::Foreign;
    std::string path;
    long pid = 0;
};

// The first lock file of `device` in `folders`: a live one before any other.
std::optional<LockFileState> FindLockFile(const std::string& device,
                                          const std::vector<std::string>& folders = LockFolders());

// The lock file that keeps `device` from this program: any but a stale one,
// which the port's open removes. The program decides this itself, before the
// port library sees the port: that library would take a live lock without
// its own program-name line for a stale one and remove it.
std::optional<LockFileState> LockInTheWay(const std::string& device,
                                          const std::vector<std::string>& folders = LockFolders());

// The process id a lock file's text names: decimal on its first line, as the
// HDB UUCP locks ("%10d\n", "%d\n") and Qt's write it; none for an id that
// cannot be another program's (0, 1, negative, above the system's pid_max).
std::optional<long> LockPid(std::string_view text);

} // namespace tavex
