// An image file held with a lock (flock) while open: exclusive, or shared
// with other readers.

#include "image/buffered_file_source.h"
#include "platform/system_image_files.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavex {

namespace {

// Reads an image through a descriptor it owns; copying is deleted so that the descriptor is closed
// exactly once.
class PosixImageFile final : public BufferedFileSource {
public:
    explicit PosixImageFile(int descriptor) : descriptor_(descriptor) {}
    ~PosixImageFile() override;
    PosixImageFile(const PosixImageFile&) = delete;
    PosixImageFile& operator=(const PosixImageFile&) = delete;

private:
    std::optional<std::size_t> ReadFromFile(std::uint8_t* into, std::size_t count) override;

    // Opened and locked by SystemImageFiles::Open, then owned from construction to destruction.
    int descriptor_;
};

PosixImageFile::~PosixImageFile()
{
    ::close(descriptor_);  // also drops the lock
}

// A read cut short by a signal (EINTR) is tried again. Any other error gives nullopt, the end of
// the file gives 0, and a read may return fewer bytes than asked.
std::optional<std::size_t> PosixImageFile::ReadFromFile(std::uint8_t* into, std::size_t count)
{
    while (true) {
        const ssize_t got = ::read(descriptor_, into, count);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

} // namespace

OpenedFile SystemImageFiles::Open(const std::string& path)
{
    struct stat attributes {};
    // The stat comes first, so that a path that cannot be looked up is NotFound rather than
    // CannotOpen.
    if (::stat(path.c_str(), &attributes) != 0) {
        return OpenedFile::Refused(OpenedFile::Status::NotFound, std::strerror(errno), ErrnoCategory(errno));
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are
    // images.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        return OpenedFile::Refused(OpenedFile::Status::CannotOpen, std::strerror(errno), ErrnoCategory(errno));
    }
    struct stat openedAttributes {};
    std::optional<SystemReason> refusal;
    // The checks below use fstat on the descriptor, so they see the file that was really opened,
    // even if the path was replaced after the stat.
    if (::fstat(descriptor, &openedAttributes) != 0) {
        refusal = SystemReason{std::strerror(errno), ErrnoCategory(errno)};
    } else if (!S_ISREG(openedAttributes.st_mode)) {
        refusal = SystemReason{"not a regular file", ErrorCategory::kUnsupported};
    } else if (::flock(descriptor, (sharing_ == Sharing::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        refusal = errno == EWOULDBLOCK ? SystemReason{"in use by another program", ErrorCategory::kInUse}
                                       : SystemReason{std::strerror(errno), ErrnoCategory(errno)};
    }
    // Every refusal closes the descriptor before answering, so nothing stays open.
    if (refusal) {
        ::close(descriptor);
        return OpenedFile::Refused(OpenedFile::Status::CannotOpen, refusal->text, refusal->category);
    }
    // The length comes from seeking to the end, and the seek back to 0 makes the first read start
    // at the first byte.
    const off_t length = ::lseek(descriptor, 0, SEEK_END);
    if (length < 0 || ::lseek(descriptor, 0, SEEK_SET) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(descriptor);
        return OpenedFile::Refused(OpenedFile::Status::LengthUnknown, std::strerror(error), ErrnoCategory(error));
    }
    OpenedFile opened;
    opened.status = OpenedFile::Status::Opened;
    opened.length = static_cast<std::uint64_t>(length);
    // Seconds and nanoseconds as one count: 2 s and 500 ns give 2000000500.
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    opened.stamp = FileStamp{static_cast<std::uint64_t>(openedAttributes.st_dev),
                             static_cast<std::uint64_t>(openedAttributes.st_ino), opened.length,
                             nanoseconds(openedAttributes.st_mtim), nanoseconds(openedAttributes.st_ctim)};
    // From here on the source owns the descriptor and, with it, the lock.
    opened.file = std::make_unique<PosixImageFile>(descriptor);
    return opened;
}

} // namespace tavex
