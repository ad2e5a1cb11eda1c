/*
 * Carries out the file-name helpers on POSIX, where names are bytes handed straight to the C
 * library and the system calls. A log append pairs LockWhileAppending with UnlockAfterAppending
 * around the write. LengthOf and CutBackTo can drop a partial line, and SyncToDisk and
 * SyncFolderOf hand the result to the disk.
 */
#include "cli/host/file_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavex {

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::FILE* OpenNamedFile(const std::string& path, const char* mode)
{
    // Appending "e" asks the C library to open with close-on-exec, so "a" becomes "ae".
    return std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
}

bool SyncToDisk(std::FILE* file)
{
    // errno is read only after fsync failed. EINVAL or EROFS means the file cannot be
    // synchronised, which counts as written.
    return ::fsync(::fileno(file)) == 0 || errno == EINVAL || errno == EROFS;
}

bool SameFile(const std::string& first, const std::string& second)
{
    struct stat one {};
    struct stat other {};
    if (::stat(first.c_str(), &one) != 0 || ::stat(second.c_str(), &other) != 0) {
        return false;
    }
    // Two device nodes are one device when their device numbers match, even at different inodes.
    // Other files match on file system and inode.
    const bool devices = (S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode)) ||
                         (S_ISBLK(one.st_mode) && S_ISBLK(other.st_mode));
    if (devices) {
        return one.st_rdev == other.st_rdev;
    }
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool LockWhileAppending(std::FILE* file)
{
    int result = 0;
    do {
        result = ::flock(::fileno(file), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void UnlockAfterAppending(std::FILE* file) { ::flock(::fileno(file), LOCK_UN); }

std::optional<std::uint64_t> LengthOf(std::FILE* file)
{
    struct stat attributes {};
    if (::fstat(::fileno(file), &attributes) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(attributes.st_size);
}

bool CutBackTo(std::FILE* file, std::uint64_t length)
{
    return ::ftruncate(::fileno(file), static_cast<off_t>(length)) == 0;
}

namespace {

// The folder a name is in: "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // "log.csv" has no parent and gives "."; "/tmp/log.csv" gives "/tmp".
    return folder.empty() ? "." : folder;
}

} // namespace

bool SyncFolderOf(const std::string& path)
{
    const int descriptor = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

namespace {

// A folder anyone may write in and only an entry's owner may remove from.
bool InAnyonesFolder(const std::string& path)
{
    struct stat attributes {};
    // Sticky bit and writable by others, the marks a folder such as /tmp carries.
    return ::stat(FolderOf(path).c_str(), &attributes) == 0 && (attributes.st_mode & S_ISVTX) != 0 &&
           (attributes.st_mode & S_IWOTH) != 0;
}

} // namespace

std::string WhyNotALogFile(const std::string& path)
{
    struct stat entry {};
    // lstat looks at a link itself, not at what it points to.
    if (::lstat(path.c_str(), &entry) != 0) {
        return {};  // a new file
    }
    // A link owned by the effective user, or one in a folder without both marks, is followed
    // below.
    if (S_ISLNK(entry.st_mode) && entry.st_uid != ::geteuid() && InAnyonesFolder(path)) {
        return "is another user's link in a folder anyone may write to";
    }
    struct stat target {};
    // stat follows links. A link that points at nothing fails stat and passes as a new file.
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        return "is not a regular file";
    }
    return {};
}

// Names are bytes here, so the path is built straight from the string.
std::filesystem::path PathOfName(const std::string& path) { return path; }

} // namespace tavex
