#pragma once

#include "Protocol/Stun/Parsing/IStunChecksumCalculator.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The FINGERPRINT value (RFC 5389, section 15.5): the CRC-32 of IEEE 802.3 and zlib (polynomial
// 0x04C11DB7 reflected, register and final XOR 0xFFFFFFFF, check value 0xCBF43926 over "123456789")
// XOR 0x5354554E. No state: one instance serves any number of threads.
class StunChecksumCalculator final : public IStunChecksumCalculator {
public:
    static constexpr uint32_t kFingerprintXor = 0x5354554E;

    uint32_t CalculateCrc32(const std::shared_ptr<const memory::IBuffer>& buffer) const override;
    uint32_t CalculateCrc32(const memory::Buffer2View<const uint8_t*>& view) const override;

private:
    // Feeds one contiguous piece into a CRC register (pre- and post-inverted by the caller).
    static uint32_t UpdateCrc32(uint32_t crc, const uint8_t* data, size_t length);
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
