/*
 * Answers the command line's device questions on Linux with stat, access and realpath, without
 * opening the device. PortPathOf brings every name to one form, and both the lock-file checks and
 * SameDeviceKey go through it, so they look at the file the port will open.
 */
#include "cli/host/device_access.h"

#include "serial/posix/lock_failure.h"
#include "serial/posix/port_lock_files.h"
#include "serial/qt/com_device_map.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tavex {

namespace {

std::string InWorkingFolder(const std::string& path)
{
    // An absolute name is kept as given.
    if (path.starts_with('/')) {
        return path;
    }
    char folder[PATH_MAX];
    // When getcwd fails, the relative name passes unchanged.
    return ::getcwd(folder, sizeof folder) != nullptr ? std::string(folder) + "/" + path : path;
}

} // namespace

std::string ComDevicePath(int comNumber) { return ComDeviceName(comNumber).toStdString(); }

bool DevicePresent(const std::string& path)
{
    struct stat attributes {};
    return ::stat(path.c_str(), &attributes) == 0;
}

bool DeviceReady(const std::string& path)
{
    struct stat attributes {};
    // Stops at the first check that fails: existence, then a character device, then read and write
    // access, then no lock file in the way.
    return ::stat(path.c_str(), &attributes) == 0 && S_ISCHR(attributes.st_mode) &&
           ::access(path.c_str(), R_OK | W_OK) == 0 && !LockInTheWay(PortPathOf(path));
}

bool NeverASerialDevice(const std::string& path)
{
    struct stat attributes {};
    return ::stat(path.c_str(), &attributes) == 0 && !S_ISCHR(attributes.st_mode);
}

std::string WhatKeepsTheDevice(const std::string& path)
{
    if (const std::optional<LockFileState> lock = LockInTheWay(PortPathOf(path))) {
        return LockFileReason(*lock).text;
    }
    return ::access(path.c_str(), R_OK | W_OK) != 0 ? "this user may not read and write it" : "";
}

std::string PortPathOf(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : InWorkingFolder(path);
}

// A Linux device name never stands for a COM number.
std::optional<int> ComNumberNamedBy(const std::string&) { return std::nullopt; }

std::string SameDeviceKey(const std::string& path)
{
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) == 0 && S_ISCHR(attributes.st_mode)) {
        // A node and a link with device numbers 4 and 64 both give "character device 4:64", so the
        // two match.
        return "character device " + std::to_string(major(attributes.st_rdev)) + ":" +
               std::to_string(minor(attributes.st_rdev));
    }
    return PortPathOf(path);
}

} // namespace tavex
