#pragma once

// `--log FILE`: one CSV line per download. The columns are those of the
// header line; the first six are the log's first columns and keep their
// order, so that a reader of the older logs still reads them. A new or empty
// log gets the header with its first line; an older log, with the header of
// before the keyboard's identity or without one, is appended to as it is,
// in its own columns. The file is opened before the first download, each
// line is on the disk before the next keyboard starts, and a line that
// cannot be written is reported at once, never lost silently. A line is
// whole or absent: each append holds the file's exclusive lock, decides the
// header from the length it finds under it (two stations on one new log
// write one header), and cuts the file back after a failed write, so that
// no torn line is left for the next one to be glued onto.

#include "cli/output/download_outcome.h"

#include <cstdio>
#include <string>

namespace tavex {

class StationLog {
public:
    StationLog() = default;
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    // Opens `path` for appending, creating it; false with the reason in
    // OpenError() when it cannot be.
    bool Open(const std::string& path);
    const std::string& OpenError() const { return openError_; }

    // Appends the download's line; does nothing without an open log. A
    // failed write is reported on stderr and remembered.
    void Append(const DownloadOutcome& outcome);
    bool WriteFailed() const { return writeFailed_; }

private:
    static std::string LocalTimeNow();
    bool BeginsWithTheHeader();
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string openError_;
    bool writeFailed_ = false;
};

inline constexpr const char* kStationLogHeader =
    "time,device,image,hardware,result,message,image_sha256,blocks,bytes,seconds,keyboard_id\n";
// The header of the logs written before the keyboard's identity was known.
inline constexpr const char* kStationLogHeaderWithoutId =
    "time,device,image,hardware,result,message,image_sha256,blocks,bytes,seconds\n";

// A CSV field, quoted, with line ends made spaces.
std::string CsvField(std::string text);

// The download's line, without its time; with the keyboard's identity as
// the last column, or in the older log's columns.
std::string StationLogColumns(const DownloadOutcome& outcome, bool withKeyboardId = true);

} // namespace tavex
