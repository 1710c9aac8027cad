#include "Media/MpegTs/Parsing/Psi/Mpeg2ChecksumCalculator.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"

#include <algorithm>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000) != 0 ? (crc << 1) ^ kPolynomial : crc << 1;
        }
        table[i] = crc;
    }
    return table;
}

uint32_t Update(uint32_t crc, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        crc = Mpeg2ChecksumCalculator::kMpeg2CrcTable[((crc >> 24) ^ data[i]) & 0xFF] ^ (crc << 8);
    }
    return crc;
}

}  // namespace

const std::array<uint32_t, 256> Mpeg2ChecksumCalculator::kMpeg2CrcTable = MakeTable();

void Mpeg2ChecksumCalculator::UpdateCrc32(uint32_t* crc, const std::shared_ptr<const memory::IBuffer>& buffer) const {
    size_t remaining = buffer->GetSize();
    buffer->Visit([&](const uint8_t* data, size_t length) {
        const size_t count = std::min(length, remaining);
        *crc = Update(*crc, data, count);
        remaining -= count;
    });
    TAVRIN_DEBUG_ASSERT(remaining == 0, "No checksum was calculated for [" << remaining << "] byte(s)");
}

uint32_t Mpeg2ChecksumCalculator::CalculateCrc32(const std::shared_ptr<const memory::IBuffer>& buffer) const {
    uint32_t crc = kInitialValue;
    UpdateCrc32(&crc, buffer);
    return crc;
}

uint32_t Mpeg2ChecksumCalculator::CalculateCrc32(const memory::Buffer2View<const uint8_t*>& view) const {
    uint32_t crc = kInitialValue;
    size_t remaining = view.GetSize();
    memory::BufferUtilities::ForEachPiece(view, [&](const uint8_t* data, size_t length) {
        const size_t count = std::min(length, remaining);
        crc = Update(crc, data, count);
        remaining -= count;
    });
    TAVRIN_DEBUG_ASSERT(remaining == 0, "No checksum was calculated for [" << remaining << "] byte(s)");
    return crc;
}

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
