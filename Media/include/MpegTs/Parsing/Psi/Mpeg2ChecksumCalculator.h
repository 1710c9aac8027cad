#pragma once

#include "Protocol/Stun/Parsing/IStunChecksumCalculator.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/IBuffer.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

// CRC-32/MPEG-2 of PSI sections (ISO/IEC 13818-1 Annex A): polynomial 0x04C11DB7, preset 0xFFFFFFFF,
// most significant bit first, no reflection, no final XOR. Stateless.
class Mpeg2ChecksumCalculator final : public protocol::stun::parsing::IStunChecksumCalculator {
public:
    static constexpr uint32_t kInitialValue = 0xFFFFFFFF;
    static const std::array<uint32_t, 256> kMpeg2CrcTable;

    uint32_t CalculateCrc32(const std::shared_ptr<const memory::IBuffer>& buffer) const override;
    uint32_t CalculateCrc32(const memory::Buffer2View<const uint8_t*>& view) const override;

    // Continues the running CRC over the buffer's bytes.
    void UpdateCrc32(uint32_t* crc, const std::shared_ptr<const memory::IBuffer>& buffer) const;
    // Continues the running CRC over length bytes from offset of the buffer, which must hold them.
    void UpdateCrc32(uint32_t* crc, const memory::IBuffer& buffer, size_t offset, size_t length) const;
};

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
