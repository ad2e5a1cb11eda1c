#include "cli/host/file_names.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tavex {

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::FILE* OpenNamedFile(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
}

bool SyncToDisk(std::FILE* file)
{
    return ::fsync(::fileno(file)) == 0 || errno == EINVAL || errno == EROFS;
}

bool SameFile(const std::string& first, const std::string& second)
{
    struct stat one {};
    struct stat other {};
    if (::stat(first.c_str(), &one) != 0 || ::stat(second.c_str(), &other) != 0) {
        return false;
    }
    const bool devices = (S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode)) ||
                         (S_ISBLK(one.st_mode) && S_ISBLK(other.st_mode));
    if (devices) {
        return one.st_rdev == other.st_rdev;
    }
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

namespace {

// A folder anyone may write in and only an entry's owner may remove from.
bool InAnyonesFolder(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat attributes {};
    return ::stat(folder.empty() ? "." : folder.c_str(), &attributes) == 0 && (attributes.st_mode & S_ISVTX) != 0 &&
           (attributes.st_mode & S_IWOTH) != 0;
}

} // namespace

std::string WhyNotALogFile(const std::string& path)
{
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        return {};  // a new file
    }
    if (S_ISLNK(entry.st_mode) && entry.st_uid != ::geteuid() && InAnyonesFolder(path)) {
        return "is another user's link in a folder anyone may write to";
    }
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        return "is not a regular file";
    }
    return {};
}

std::filesystem::path PathOfName(const std::string& path) { return path; }

} // namespace tavex
