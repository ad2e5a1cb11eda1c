#pragma once

// Where image files come from: the platform opens them, the session and the
// check read them.

#include "image/byte_source.h"
#include "image/image_snapshot.h"
#include "text/error_category.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavex {

// Which file an open one is, and how it stood when it was opened: another
// file put in its place (mv), or the same one written to, has other stamps.
struct FileStamp {
    std::uint64_t volume = 0;    // the device or volume
    std::uint64_t file = 0;      // the inode or file index
    std::uint64_t length = 0;
    std::int64_t modified = 0;   // the last write, in the system's own units
    std::int64_t changed = 0;    // the last change of data or attributes
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What the platform answers when asked for an image file.
struct OpenedFile {
    enum class Status { Opened, NotFound, CannotOpen, LengthUnknown };
    Status status = Status::NotFound;
    std::unique_ptr<IByteSource> file;  // set when Opened
    std::uint64_t length = 0;
    std::optional<FileStamp> stamp;  // when Opened, where the system gives one
    std::string reason;  // the system's reason when not Opened, if it gave one
    ErrorCategory category = ErrorCategory::kNone;  // the reason's

    static OpenedFile Refused(Status status, std::string reason, ErrorCategory category)
    {
        OpenedFile refused;
        refused.status = status;
        refused.reason = std::move(reason);
        refused.category = category;
        return refused;
    }
};

class IImageFiles {
public:
    virtual ~IImageFiles() = default;
    // Opens `path` for reading, shared with no other user of the file.
    virtual OpenedFile Open(const std::string& path) = 0;

    // The bytes of `file`, which Open(path) has just opened with `stamp`,
    // read whole for one download. Files that serve several downloads of
    // one image at once may hand each the same copy, read once, of the same
    // file as it stood.
    virtual std::shared_ptr<const ImageSnapshot> Snapshot(const std::string& /*path*/,
                                                          const std::optional<FileStamp>& /*stamp*/, IByteSource& file,
                                                          std::uint64_t length)
    {
        return std::make_shared<const ImageSnapshot>(TakeSnapshot(file, length));
    }
};

} // namespace tavex
