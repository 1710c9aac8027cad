#pragma once

#include "Platform/AudioToolbox/CoreFoundationObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// One contiguous block of bytes: either memory of its own or memory of the caller's that it only
// references (and never frees).
class BlockBufferInstance final : public CoreFoundationObject {
public:
    // Memory of its own, not cleared.
    explicit BlockBufferInstance(size_t length) : owned_(new uint8_t[length]), data_(owned_.get()), length_(length) {}
    // The caller's memory.
    BlockBufferInstance(uint8_t* data, size_t length) : data_(data), length_(length) {}

    uint8_t* GetData() const { return data_; }
    size_t GetLength() const { return length_; }
    bool OwnsMemory() const { return owned_ != nullptr; }

private:
    const std::unique_ptr<uint8_t[]> owned_;
    uint8_t* const data_;
    const size_t length_;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
