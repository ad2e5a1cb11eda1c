#pragma once

// File names as the command line takes them: UTF-8 throughout. On Linux the
// arguments and names are bytes and pass unchanged; on Windows the arguments
// come from the system's UTF-16 command line (the C library's would be in
// the ANSI code page, which cannot hold every name) and names are opened
// through the UTF-16 calls.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavex {

// The program's arguments in UTF-8, from `argv` or from the system.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// std::fopen for a UTF-8 name, not inherited by child processes; `mode` is
// "a", "a+" or "w" (binary on Windows).
std::FILE* OpenNamedFile(const std::string& path, const char* mode);

// Hands what `file` has written to the disk itself (fsync), so that a power
// cut cannot take it back; false with errno set when that failed. A file
// that cannot be synchronised (a device, a pipe) counts as written.
bool SyncToDisk(std::FILE* file);

// An exclusive lock of the whole file, which every program of this kind
// takes before it appends to a log: waits for the others' appends to end.
// False when the system refused it (the append then goes without).
bool LockWhileAppending(std::FILE* file);
void UnlockAfterAppending(std::FILE* file);

// The file's length as the system has it; empty when it cannot tell.
std::optional<std::uint64_t> LengthOf(std::FILE* file);

// Cuts the file back to `length`, dropping what a failed append left of its
// line; false when the system refused.
bool CutBackTo(std::FILE* file, std::uint64_t length);

// Hands the entry of a file just created in its folder to the disk (fsync of
// the folder), so that a power cut cannot take the new file back. Windows'
// file systems keep their entries themselves: nothing to do there.
bool SyncFolderOf(const std::string& path);

// Two names of one file: the same file under any name or link, or two nodes
// of one device. False when either cannot be looked at (a file that is not
// there yet is no other file).
bool SameFile(const std::string& first, const std::string& second);

// Why `path` cannot take a log's lines, or empty when it can: what is there
// must be a regular file (or nothing yet), as a terminal, a device, a FIFO
// or a socket would carry the lines elsewhere (down another keyboard's
// line). Off Windows, another user's link in a folder anyone may write to
// (/tmp) is not followed either: its owner chose where the lines would go.
std::string WhyNotALogFile(const std::string& path);

// The path of a UTF-8 name, for the standard library's streams.
std::filesystem::path PathOfName(const std::string& path);

} // namespace tavex
