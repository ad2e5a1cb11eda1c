#include "serial/posix/port_lock_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavex {

namespace {

// More than any lock file's id, program name and host name.
constexpr std::size_t kLockReadLimit = 512;

// What stands under a name: nothing, a regular file's first bytes, or
// something else.
struct FileText {
    enum class Found { Nothing, Text, NotAFile, Unreadable };
    Found found = Found::Nothing;
    std::string text;
};

// Reads at most `limit` bytes of a regular file: nothing else is opened (a
// device's open could pulse its DTR), no link is followed, and a FIFO put in
// its place between the look and the open is not waited on. A folder this
// program may not search holds nothing it can see.
FileText ReadRegularFile(const std::string& path, std::size_t limit)
{
    struct stat entry{};
    if (::lstat(path.c_str(), &entry) != 0) {
        return {};
    }
    if (!S_ISREG(entry.st_mode)) {
        return {FileText::Found::NotAFile, {}};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return {errno == ELOOP ? FileText::Found::NotAFile : FileText::Found::Unreadable, {}};
    }
    struct stat status{};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {FileText::Found::NotAFile, {}};
    }
    std::string text(limit, '\0');
    std::size_t length = 0;
    for (ssize_t got = 0; length < limit && (got = ::read(fd, text.data() + length, limit - length)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return {FileText::Found::Unreadable, {}};
        }
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(length);
    return {FileText::Found::Text, std::move(text)};
}

// The highest process id the system gives; Linux's own limit where the
// system does not say.
long PidMax()
{
    constexpr long kLinuxPidLimit = 4194304;
    const FileText entry = ReadRegularFile("/proc/sys/kernel/pid_max", 32);
    long pidMax = 0;
    const char* const end = entry.text.data() + entry.text.size();
    if (entry.found != FileText::Found::Text ||
        std::from_chars(entry.text.data(), end, pidMax).ec != std::errc() || pidMax <= 1) {
        return kLinuxPidLimit;
    }
    return pidMax;
}

// A process lives when a signal could be sent to it, or it is another user's.
bool ProcessLives(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

LockFileState StateOf(const FileText& entry, const std::string& path)
{
    if (entry.found == FileText::Found::NotAFile) {
        return {LockFileState::Kind::NotAFile, path, 0};
    }
    const std::optional<long> pid = entry.found == FileText::Found::Text ? LockPid(entry.text) : std::nullopt;
    if (!pid) {
        return {LockFileState::Kind::Foreign, path, 0};
    }
    return {ProcessLives(*pid) ? LockFileState::Kind::Held : LockFileState::Kind::Stale, path, *pid};
}

} // namespace

std::optional<long> LockPid(std::string_view text)
{
    const std::string_view line = text.substr(0, text.find('\n'));
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    long long pid = 0;
    const char* const end = line.data() + line.size();
    const auto [stop, error] = std::from_chars(line.data() + first, end, pid);
    if (error != std::errc() || line.substr(static_cast<std::size_t>(stop - line.data())).find_first_not_of(" \r") !=
                                    std::string_view::npos) {
        return std::nullopt;
    }
    // 1 is init, which holds no serial port; a negative id or 0 would make
    // kill() ask about a whole group of processes.
    static const long pidMax = PidMax();
    if (pid <= 1 || pid > pidMax) {
        return std::nullopt;
    }
    return static_cast<long>(pid);
}

const std::vector<std::string>& LockFolders()
{
    static const std::vector<std::string> folders = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                                     "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock"};
    return folders;
}

std::string LockFileName(const std::string& device)
{
    std::string name = device.starts_with("/dev/") ? device.substr(5) : device;
    std::replace(name.begin(), name.end(), '/', '_');
    return "LCK.." + name;
}

std::optional<long> LiveLockHolder(const std::string& device, const std::vector<std::string>& folders)
{
    const std::optional<LockFileState> lock = FindLockFile(device, folders);
    if (lock && lock->kind == LockFileState::Kind::Held) {
        return lock->pid;
    }
    return std::nullopt;
}

namespace {

// The lock files of `device` in folder order.
std::vector<LockFileState> LockFilesOf(const std::string& device, const std::vector<std::string>& folders)
{
    const std::string name = LockFileName(device);
    std::vector<LockFileState> locks;
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + name;
        const FileText entry = ReadRegularFile(path, kLockReadLimit);
        if (entry.found != FileText::Found::Nothing) {
            locks.push_back(StateOf(entry, path));
        }
    }
    return locks;
}

// A live lock before any other; then the first that `counts`.
template <typename Counts>
std::optional<LockFileState> FirstLock(const std::vector<LockFileState>& locks, Counts counts)
{
    const auto held = std::find_if(locks.begin(), locks.end(),
                                   [](const LockFileState& lock) { return lock.kind == LockFileState::Kind::Held; });
    if (held != locks.end()) {
        return *held;
    }
    const auto first = std::find_if(locks.begin(), locks.end(), counts);
    return first != locks.end() ? std::optional<LockFileState>(*first) : std::nullopt;
}

} // namespace

std::optional<LockFileState> FindLockFile(const std::string& device, const std::vector<std::string>& folders)
{
    return FirstLock(LockFilesOf(device, folders), [](const LockFileState&) { return true; });
}

std::optional<LockFileState> LockInTheWay(const std::string& device, const std::vector<std::string>& folders)
{
    return FirstLock(LockFilesOf(device, folders),
                     [](const LockFileState& lock) { return lock.kind != LockFileState::Kind::Stale; });
}

} // namespace tavex
