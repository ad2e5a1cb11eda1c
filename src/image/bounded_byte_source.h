#pragma once

#include "image/byte_source.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tavex {

// Hands on at most `length` bytes of `source`: the image as long as it was
// when its length was taken. What a writer appends afterwards is never read,
// so every pass and its digest cover the same bytes.
class BoundedByteSource final : public IByteSource {
public:
    BoundedByteSource(std::unique_ptr<IByteSource> source, std::uint64_t length)
        : source_(std::move(source)), remaining_(length)
    {
    }

    std::size_t Read(std::uint8_t* into, std::size_t count) override
    {
        const auto allowed = static_cast<std::size_t>(std::min<std::uint64_t>(count, remaining_));
        const std::size_t read = allowed == 0 ? 0 : source_->Read(into, allowed);
        remaining_ -= read;
        return read;
    }
    bool ReadFailed() const override { return source_->ReadFailed(); }

private:
    std::unique_ptr<IByteSource> source_;
    std::uint64_t remaining_;
};

} // namespace tavex
