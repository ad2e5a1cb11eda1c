#include "cli/station/station_log.h"

#include "cli/host/file_names.h"
#include "cli/output/console_output.h"
#include "cli/output/terminal_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

namespace tavex {

StationLog::~StationLog()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool StationLog::Open(const std::string& path)
{
    path_ = path;
    std::error_code ignored;
    const bool existed = std::filesystem::exists(PathOfName(path), ignored);
    file_ = OpenNamedFile(path, "a+");  // read too: the header says the columns
    if (file_ == nullptr) {
        openError_ = "tavexdl-cli download: the log \"" + TerminalSafe(path) + "\" could not be opened: " +
                     std::strerror(errno);
        return false;
    }
    // Unbuffered: a write that fails leaves nothing behind in the program
    // for a later one to push out after the cut.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (!existed) {
        SyncFolderOf(path);
    }
    return true;
}

std::string CsvField(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

// ISO 8601, local time to the second. The log is written on the main
// thread alone.
std::string StationLog::LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", std::localtime(&now));
    return std::string(text, length);
}

std::string StationLogColumns(const DownloadOutcome& outcome, bool withKeyboardId)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", outcome.seconds);
    return CsvField(outcome.device) + "," + CsvField(outcome.image) + "," +
           (outcome.hardware ? std::to_string(*outcome.hardware) : std::string()) + "," +
           std::string(ResultName(outcome.result)) + "," + CsvField(outcome.message) + "," + outcome.imageSha256 +
           "," + std::to_string(outcome.blocks) + "," + std::to_string(outcome.dataBytes) + "," + seconds +
           (withKeyboardId ? "," + outcome.keyboardId : std::string());
}

// Whether the log begins with today's header, read under the lock: no more
// than the header, whatever the file holds. The writes still go to the end.
bool StationLog::BeginsWithTheHeader()
{
    const std::string header = kStationLogHeader;
    std::string begin(header.size(), '\0');
    const bool read = std::fseek(file_, 0, SEEK_SET) == 0 &&
                      std::fread(begin.data(), 1, begin.size(), file_) == begin.size();
    std::fseek(file_, 0, SEEK_END);
    return read && begin == header;
}

void StationLog::Append(const DownloadOutcome& outcome)
{
    if (file_ == nullptr) {
        return;
    }
    const bool locked = LockWhileAppending(file_);
    const std::optional<std::uint64_t> lengthBefore = LengthOf(file_);
    const bool fresh = lengthBefore == 0;
    std::string line = fresh ? kStationLogHeader : "";
    line += LocalTimeNow() + "," + StationLogColumns(outcome, fresh || BeginsWithTheHeader()) + "\n";
    std::clearerr(file_);
    errno = 0;
    const bool written = std::fputs(line.c_str(), file_) >= 0 && std::fflush(file_) == 0 && SyncToDisk(file_);
    const int error = errno != 0 ? errno : EIO;
    if (!written && lengthBefore) {
        CutBackTo(file_, *lengthBefore);
        SyncToDisk(file_);
    }
    if (locked) {
        UnlockAfterAppending(file_);
    }
    if (written) {
        return;
    }
    writeFailed_ = true;
    WriteErr("tavexdl-cli download: the log \"" + TerminalSafe(path_) + "\" could not be written: " +
             std::strerror(error) + "\n");
}

} // namespace tavex
