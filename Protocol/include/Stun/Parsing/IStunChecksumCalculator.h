#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/IBuffer.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// A 32-bit checksum of exactly the bytes given, wherever they lie: in an IBuffer's segments or in
// the fragments of a view. Both forms give the same value for the same bytes.
class IStunChecksumCalculator {
public:
    virtual ~IStunChecksumCalculator() = default;

    virtual uint32_t CalculateCrc32(const std::shared_ptr<const memory::IBuffer>& buffer) const = 0;
    virtual uint32_t CalculateCrc32(const memory::Buffer2View<const uint8_t*>& view) const = 0;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
