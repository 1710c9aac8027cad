#include "Stun/Parsing/StunChecksumCalculator.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;
constexpr uint32_t kInitialRemainder = 0xFFFFFFFF;
constexpr uint32_t kFinalXor = 0xFFFFFFFF;
constexpr size_t kSlices = 8;

// Table k gives the CRC of a byte followed by k zero bytes, so eight bytes are folded in per step
// ("slicing by 8"); table 0 is the classic byte-wise table.
using Crc32Tables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr Crc32Tables MakeTables() {
    Crc32Tables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ kReflectedPolynomial : crc >> 1;
        }
        tables[0][byte] = crc;
    }
    for (size_t slice = 1; slice < kSlices; ++slice) {
        for (uint32_t byte = 0; byte < 256; ++byte) {
            const uint32_t previous = tables[slice - 1][byte];
            tables[slice][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr Crc32Tables kTables = MakeTables();

uint32_t ReadLittleEndian32(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
           static_cast<uint32_t>(data[3]) << 24;
}

}  // namespace

uint32_t StunChecksumCalculator::UpdateCrc32(uint32_t crc, const uint8_t* data, size_t length) {
    while (length >= kSlices) {
        const uint32_t low = ReadLittleEndian32(data) ^ crc;
        const uint32_t high = ReadLittleEndian32(data + 4);
        crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
              kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
              kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
        data += kSlices;
        length -= kSlices;
    }
    while (length-- > 0) {
        crc = (crc >> 8) ^ kTables[0][(crc ^ *data++) & 0xFF];
    }
    return crc;
}

uint32_t StunChecksumCalculator::CalculateCrc32(const std::shared_ptr<const memory::IBuffer>& buffer) const {
    uint32_t crc = kInitialRemainder;
    size_t remaining = buffer->GetSize();
    buffer->Visit([&](const uint8_t* data, size_t length) {
        const size_t count = std::min(length, remaining);
        crc = UpdateCrc32(crc, data, count);
        remaining -= count;
    });
    TAVRIN_DEBUG_ASSERT(remaining == 0, "No checksum was calculated for [" << remaining << "] byte(s)");
    return crc ^ kFinalXor ^ kFingerprintXor;
}

uint32_t StunChecksumCalculator::CalculateCrc32(const memory::Buffer2View<const uint8_t*>& view) const {
    uint32_t crc = kInitialRemainder;
    size_t remaining = view.GetSize();
    memory::BufferUtilities::ForEachPiece(view, [&](const uint8_t* data, size_t length) {
        const size_t count = std::min(length, remaining);
        crc = UpdateCrc32(crc, data, count);
        remaining -= count;
    });
    TAVRIN_DEBUG_ASSERT(remaining == 0, "No checksum was calculated for [" << remaining << "] byte(s)");
    return crc ^ kFinalXor ^ kFingerprintXor;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
