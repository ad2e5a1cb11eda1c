/*
 * Checks a typed image name and opens the file it names, turning each failure into one message.
 * CheckImageName settles the file's kind from its extension. OpenImage runs that check first, then
 * asks IImageFiles for the file and keeps it only when it opened and is no larger than
 * kLargestSnapshot. RefusalOfUnapproved compares digests for a station pinned to one image.
 */
#include "image/image_file_checks.h"

#include "image/image_snapshot.h"
#include "text/ascii.h"
#include "text/format.h"

namespace tavex {

namespace {

// The (at most) three characters after the last '.', or "" when there is no
// '.' or fewer than two characters follow it.
std::string_view Extension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // The count after the dot is never negative, since dot < size. "image.s19" has 3 characters
    // after the dot and gives "s19", "a.s" has 1 and gives "", and "a.s190" is cut to "s19".
    if (dot == std::string_view::npos || name.size() - dot - 1 < 2) {
        return {};
    }
    return name.substr(dot + 1, 3);
}

} // namespace

ImageName CheckImageName(std::string_view typedName)
{
    ImageName name;
    // Lower-cased first, so "IMAGE.S19" matches its extension as "s19".
    name.fileName = AsciiLowerCase(typedName);
    if (name.fileName.empty()) {
        name.message = Message<string_id::kNoFileName>();
        return name;
    }
    const std::string_view extension = Extension(name.fileName);
    if (extension == StringText<string_id::kExtensionS19>) {
        name.fileKind = FileKind::S19;
    } else if (extension == StringText<string_id::kExtensionS20>) {
        name.fileKind = FileKind::S20;
    } else {
        // A refused extension is quoted as typed, not lower-cased.
        name.fileName = std::string(typedName);
        name.message = Message<string_id::kBadExtension>(name.fileName);
        return name;
    }
    name.accepted = true;
    return name;
}

OpenedImage OpenImage(IImageFiles& files, std::string_view typedName)
{
    OpenedImage image;
    ImageName name = CheckImageName(typedName);
    image.fileName = std::move(name.fileName);
    image.fileKind = name.fileKind;
    if (!name.accepted) {
        image.message = std::move(name.message);
        return image;
    }
    // The typed name is the one opened: on a case-sensitive file system the lower-cased one may
    // name another file or none.
    OpenedFile opened = files.Open(std::string(typedName));
    // A system reason is kept as the detail whatever the status turns out to be.
    if (!opened.reason.empty()) {
        image.detail = {std::string(typedName) + ": " + opened.reason, opened.category};
    }
    switch (opened.status) {
    case OpenedFile::Status::NotFound:
        // A missing file is quoted by the name the lookup used.
        image.fileName = std::string(typedName);
        image.message = Message<string_id::kFileNotFound>(image.fileName);
        break;
    case OpenedFile::Status::CannotOpen:
        image.message = Message<string_id::kFileNotOpened>(image.fileName);
        break;
    case OpenedFile::Status::LengthUnknown:
        image.message = Message<string_id::kFileNotAccessed>(image.fileName);
        break;
    case OpenedFile::Status::Opened:
        // A download holds the whole image in memory: a larger one is
        // refused here, so that check refuses it too. The file is released.
        if (opened.length > kLargestSnapshot) {
            image.message = Message<string_id::kImageTooLarge>(image.fileName, opened.length);
            break;
        }
        // Only here does the image keep the file; on every other path imageFile stays null.
        image.imageFile = std::move(opened.file);
        image.fileLength = opened.length;
        image.stamp = opened.stamp;
        break;
    }
    return image;
}

std::optional<std::string> RefusalOfUnapproved(const std::string& fileName, const std::string& imageSha256,
                                                const std::string& approvedSha256)
{
    // An empty approval admits any image; otherwise the digests must match as text.
    if (approvedSha256.empty() || imageSha256 == approvedSha256) {
        return std::nullopt;
    }
    // An empty digest never equals a set approval, so a file that did not read whole is always
    // refused, with "unknown" in the message.
    const std::string digest = imageSha256.empty() ? "unknown (the file did not read whole)" : imageSha256;
    return Message<string_id::kImageNotApproved>(fileName, digest, approvedSha256);
}

} // namespace tavex
