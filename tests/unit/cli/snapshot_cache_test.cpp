#include "cli/device/snapshot_cache.h"

#include "image/memory_byte_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavex {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

FileStamp StampOf(std::uint64_t file, std::uint64_t length, std::int64_t modified = 1, std::int64_t changed = 1)
{
    return {7, file, length, modified, changed};
}

// Sessions running at once share one copy; once the last lets go, the next
// session reads the file again, as it may have changed in between.
TEST(SnapshotCache, SessionsRunningAtOnceShareOneCopyReadOnce)
{
    SnapshotCache cache;
    const std::vector<std::uint8_t> first = Bytes("S2 first");
    MemoryByteSource firstFile(first);
    const auto held = cache.Snapshot("img.s19", StampOf(1, first.size()), firstFile, first.size());
    ASSERT_EQ(held->bytes, first);
    EXPECT_FALSE(held->sha256.empty());

    const std::vector<std::uint8_t> other = Bytes("S2 other");
    MemoryByteSource untouched(other);
    EXPECT_EQ(cache.Snapshot("img.s19", StampOf(1, other.size()), untouched, other.size()), held);
    std::uint8_t byte = 0;
    EXPECT_EQ(untouched.Read(&byte, 1), 1U) << "the second session's file was read";

    MemoryByteSource anotherImage(other);
    EXPECT_EQ(cache.Snapshot("other.s19", StampOf(2, other.size()), anotherImage, other.size())->bytes, other);
}

// While one session still holds its copy, a file that is not the one it was
// read from, or not as it stood, is read anew: a copy serves only sessions
// that see the same file (one device's session of a station must never send
// the firmware that was replaced under its name).
TEST(SnapshotCache, AFileReplacedOrWrittenWhileACopyIsHeldIsReadAnew)
{
    SnapshotCache cache;
    const std::vector<std::uint8_t> old = Bytes("S2 old fw");
    MemoryByteSource oldFile(old);
    const auto held = cache.Snapshot("img.s19", StampOf(1, old.size()), oldFile, old.size());
    const std::vector<std::uint8_t> replacement = Bytes("S2 new fw");  // the same length
    struct Case {
        const char* what;
        std::optional<FileStamp> stamp;
    };
    for (const Case& c : {Case{"another file moved in its place", StampOf(2, old.size())},
                          Case{"written to in place", StampOf(1, old.size(), 2, 2)},
                          Case{"its attributes changed", StampOf(1, old.size(), 1, 3)},
                          Case{"a file the system gives no stamp for", std::nullopt}}) {
        SCOPED_TRACE(c.what);
        MemoryByteSource newFile(replacement);
        EXPECT_EQ(cache.Snapshot("img.s19", c.stamp, newFile, replacement.size())->bytes, replacement);
    }
    const std::vector<std::uint8_t> longer = Bytes("S2 old fw, longer");
    MemoryByteSource grown(longer);
    EXPECT_EQ(cache.Snapshot("img.s19", StampOf(1, longer.size()), grown, longer.size())->bytes, longer)
        << "a file of another length";
    EXPECT_EQ(held->bytes, old) << "the session that holds the old copy keeps it";
}

TEST(SnapshotCache, AFileIsReadAgainOnceNoSessionHoldsItsCopy)
{
    SnapshotCache cache;
    const std::vector<std::uint8_t> before = Bytes("S2 before");
    MemoryByteSource beforeFile(before);
    cache.Snapshot("img.s19", StampOf(1, before.size()), beforeFile, before.size()).reset();
    const std::vector<std::uint8_t> after = Bytes("S2 after!");
    MemoryByteSource afterFile(after);
    EXPECT_EQ(cache.Snapshot("img.s19", StampOf(1, after.size()), afterFile, after.size())->bytes, after);
}

} // namespace
} // namespace tavex
