// What every system's image files do; each system's own cases are in
// posix/ and win32/.

#include "platform/system_image_files.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tavex {
namespace {

// Each test gets its own scratch directory and a SystemImageFiles in its default mode, which
// HoldsTheFileForItselfUntilReleased shows to be exclusive.
class SystemImageFilesTest : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) { return scratch_.Write(name, bytes); }

    test::ScratchDirectory scratch_;
    // Declared after scratch_, so it is set once the directory exists, and it stays valid as long
    // as the fixture does.
    const std::string& directory_ = scratch_.Path();
    SystemImageFiles files_;
};

// A file moved in place of another (as a line's new release arrives) is
// another file, even of the same length; the same file opened again is not.
TEST_F(SystemImageFilesTest, StampAFileMovedInPlaceOfAnotherAsAnother)
{
    const std::string image = Write("fw.s19", "S804FFFFFFFE\r\n");
    std::optional<FileStamp> first;
    std::optional<FileStamp> again;
    {
        const OpenedFile opened = files_.Open(image);
        first = opened.stamp;
        ASSERT_TRUE(first);
        EXPECT_EQ(first->length, opened.length);
    }
    again = files_.Open(image).stamp;
    ASSERT_TRUE(again);
    // Opening the same unchanged file again yields an equal stamp.
    EXPECT_EQ(*again, *first);

    const std::string replacement = Write("new.s19", "S804FFFFFFFD\r\n");
    std::filesystem::rename(replacement, image);  // over it, as mv does
    const OpenedFile replaced = files_.Open(image);
    ASSERT_TRUE(replaced.stamp);
    EXPECT_EQ(replaced.length, first->length);
    // The length is the same, yet the stamp differs, because the file now under that name is
    // another one.
    EXPECT_NE(*replaced.stamp, *first);
}

TEST_F(SystemImageFilesTest, ServesEveryByteInAnyPieceSizeAcrossItsBuffer)
{
    // The bytes follow i*31 mod 251, which repeats only every 251 bytes and includes zero bytes,
    // so a dropped, doubled or shifted span changes the result.
    std::string bytes(200'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 31 % 251);
    }
    OpenedFile opened = files_.Open(Write("big.s19", bytes));
    ASSERT_EQ(opened.status, OpenedFile::Status::Opened);
    EXPECT_EQ(opened.length, bytes.size());

    std::string served;
    std::uint8_t piece[46];
    // Piece sizes cycle 1, 2, …, 46, 1, …, so reads start at many offsets; a short read marks the
    // end of the file.
    for (std::size_t size = 1;; size = size % 46 + 1) {
        const std::size_t got = opened.file->Read(piece, size);
        served.append(reinterpret_cast<const char*>(piece), got);
        if (got < size) {
            break;
        }
    }
    EXPECT_EQ(served, bytes);
    EXPECT_FALSE(opened.file->ReadFailed());
    // After the end, a read gives 0 and does not count as a failure.
    EXPECT_EQ(opened.file->Read(piece, 2), 0U);
}

TEST_F(SystemImageFilesTest, TellsAMissingFileFromOneThatCannotBeOpened)
{
    const OpenedFile missing = files_.Open(directory_ + "/missing.s19");
    EXPECT_EQ(missing.status, OpenedFile::Status::NotFound);
    EXPECT_FALSE(missing.reason.empty());
    EXPECT_EQ(missing.category, ErrorCategory::kNotFound);
    // A missing folder on the path also counts as not found, while the directory itself exists but
    // is not a file that can be opened.
    EXPECT_EQ(files_.Open(directory_ + "/no-folder/x.s19").status, OpenedFile::Status::NotFound);
    const OpenedFile folder = files_.Open(directory_);
    EXPECT_EQ(folder.status, OpenedFile::Status::CannotOpen);
    EXPECT_FALSE(folder.reason.empty());
}

TEST_F(SystemImageFilesTest, HoldsTheFileForItselfUntilReleased)
{
    const std::string path = Write("held.s20", "#schema 1\r\n");
    OpenedFile first = files_.Open(path);
    ASSERT_EQ(first.status, OpenedFile::Status::Opened);
    const OpenedFile refused = files_.Open(path);
    EXPECT_EQ(refused.status, OpenedFile::Status::CannotOpen);
    EXPECT_EQ(refused.reason, "in use by another program");
    EXPECT_EQ(refused.category, ErrorCategory::kInUse);
    // Releasing the source is what frees the file for the next open.
    first.file.reset();
    EXPECT_EQ(files_.Open(path).status, OpenedFile::Status::Opened);
}

// Several downloads of one image read it side by side; a download of its
// own is kept out meanwhile.
TEST_F(SystemImageFilesTest, SharedReadersKeepAnExclusiveOneOut)
{
    const std::string path = Write("shared.s19", "S804FFFFFFFE\r\n");
    SystemImageFiles shared(SystemImageFiles::Sharing::SharedAmongReaders);
    OpenedFile first = shared.Open(path);
    OpenedFile second = shared.Open(path);
    ASSERT_EQ(first.status, OpenedFile::Status::Opened);
    EXPECT_EQ(second.status, OpenedFile::Status::Opened);
    // While the shared readers hold the file, the default exclusive opener is refused.
    EXPECT_EQ(files_.Open(path).status, OpenedFile::Status::CannotOpen);
}

} // namespace
} // namespace tavex
