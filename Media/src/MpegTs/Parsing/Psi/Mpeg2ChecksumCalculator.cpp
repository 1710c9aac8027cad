/*
 * Computes the CRC-32 used by MPEG-2 sections, most significant bit first, over buffers that may
 * be held in several pieces. Every public method feeds its pieces to Update, which carries the
 * register from one piece to the next, so the way the data is split does not change the result.
 * The lookup tables are shared by all calculators and derived from kMpeg2CrcTable.
 */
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

// The x^32 term is not in the constant; it is the bit that falls out at the left shift.
constexpr uint32_t kPolynomial = 0x04C11DB7;

// Each entry is the register after a byte has been shifted through all eight bits. For byte 1 the
// set bit reaches the top after seven shifts, so the eighth leaves just the polynomial,
// 0x04C11DB7.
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

// The table for a byte followed by 0 to 3 more: four bytes are folded in per step (slicing by four),
// which a section read for every PSI packet makes worth its 4 KiB.
std::array<std::array<uint32_t, 256>, 4> Mpeg2ChecksumMakeSlicedTables(const std::array<uint32_t, 256>& table) {
    std::array<std::array<uint32_t, 256>, 4> tables{};
    tables[0] = table;
    for (size_t k = 1; k < tables.size(); ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t previous = tables[k - 1][i];
            // Moves the entry of the previous table on by one more zero byte.
            tables[k][i] = (previous << 8) ^ table[previous >> 24];
        }
    }
    return tables;
}

// Built once, on the first call, and then kept, so that call must come after kMpeg2CrcTable has
// been initialised.
const std::array<std::array<uint32_t, 256>, 4>& Mpeg2ChecksumSlicedTables() {
    static const std::array<std::array<uint32_t, 256>, 4> tables =
        Mpeg2ChecksumMakeSlicedTables(Mpeg2ChecksumCalculator::kMpeg2CrcTable);
    return tables;
}

uint32_t Update(uint32_t crc, const uint8_t* data, size_t length) {
    const auto& tables = Mpeg2ChecksumSlicedTables();
    size_t i = 0;
    // Ten bytes take two steps of four, and the loop below takes the last two.
    for (; i + 4 <= length; i += 4) {
        crc ^= (static_cast<uint32_t>(data[i]) << 24) | (static_cast<uint32_t>(data[i + 1]) << 16) |
               (static_cast<uint32_t>(data[i + 2]) << 8) | static_cast<uint32_t>(data[i + 3]);
        // The first of the four bytes is in the top bits and has three more bytes after it, hence
        // tables[3]; the last has none, hence tables[0].
        crc =
            tables[3][crc >> 24] ^ tables[2][(crc >> 16) & 0xFF] ^ tables[1][(crc >> 8) & 0xFF] ^ tables[0][crc & 0xFF];
    }
    for (; i < length; ++i) {
        crc = Mpeg2ChecksumCalculator::kMpeg2CrcTable[((crc >> 24) ^ data[i]) & 0xFF] ^ (crc << 8);
    }
    return crc;
}

}  // namespace

const std::array<uint32_t, 256> Mpeg2ChecksumCalculator::kMpeg2CrcTable = MakeTable();

// The checksum is both input and output, so calls can be chained over consecutive buffers.
void Mpeg2ChecksumCalculator::UpdateCrc32(uint32_t* crc, const std::shared_ptr<const memory::IBuffer>& buffer) const {
    size_t remaining = buffer->GetSize();
    buffer->Visit([&](const uint8_t* data, size_t length) {
        const size_t count = std::min(length, remaining);
        *crc = Update(*crc, data, count);
        remaining -= count;
    });
    TAVRIN_DEBUG_ASSERT(remaining == 0, "No checksum was calculated for [" << remaining << "] byte(s)");
}

void Mpeg2ChecksumCalculator::UpdateCrc32(uint32_t* crc, const memory::IBuffer& buffer, size_t offset,
                                          size_t length) const {
    // One pointer captured, so that the visitor is held without an allocation.
    struct Range {
        uint32_t crc;
        size_t skip;
        size_t remaining;
    } range{*crc, offset, length};
    Range* const state = &range;
    buffer.Visit([state](const uint8_t* data, size_t size) {
        // Pieces that lie wholly before the range only reduce the skip. For offset 5 and length 4,
        // a piece of 3 bytes leaves 2 to skip, and the next piece is read from its index 2.
        if (state->skip >= size) {
            state->skip -= size;
            return;
        }
        // Once the range is used up this is 0, and later pieces leave the checksum as it is.
        const size_t count = std::min(size - state->skip, state->remaining);
        state->crc = Update(state->crc, data + state->skip, count);
        state->skip = 0;
        state->remaining -= count;
    });
    TAVRIN_DEBUG_ASSERT(range.remaining == 0, "No checksum was calculated for [" << range.remaining << "] byte(s)");
    *crc = range.crc;
}

// The register is returned without a final inversion. Data followed by its own checksum, high byte
// first, therefore gives 0.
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
