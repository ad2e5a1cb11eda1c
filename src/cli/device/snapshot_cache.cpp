/*
 * Hands sessions a shared image copy by path under one lock, reusing a live copy only when stamp
 * and length both match.
 */
#include "cli/device/snapshot_cache.h"

namespace tavex {

std::shared_ptr<const ImageSnapshot> SnapshotCache::Snapshot(const std::string& path,
                                                             const std::optional<FileStamp>& stamp, IByteSource& file,
                                                             std::uint64_t length)
{
    const std::lock_guard lock(mutex_);
    Held& held = held_[path];
    // An absent stamp never matches, so such a file is read for every session.
    const bool sameFile = stamp && held.stamp == stamp && held.length == length;
    if (std::shared_ptr<const ImageSnapshot> shared = held.snapshot.lock(); shared && sameFile) {
        return shared;
    }
    // Read with the lock held, so callers for any path wait meanwhile.
    auto snapshot = std::make_shared<const ImageSnapshot>(TakeSnapshot(file, length));
    held = {snapshot, stamp, length};
    return snapshot;
}

} // namespace tavex
