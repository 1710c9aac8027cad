/*
 * Decodes the 24-byte report blocks that follow one another in sender and receiver reports. Blocks
 * are read in place when a direct pointer to the whole run is available, and otherwise through a
 * copy on the stack. Each becomes a new object made through the compound arena and appended to the
 * output, until the count is reached or the bytes run out.
 */
#include "Rtcp/Parsing/RtcpReportPacketReportBlockReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

// Reads big-endian byte by byte, so neither host byte order nor alignment matters. The casts come
// before the shifts because a byte of 0x80 or more would not fit a signed int after shifting by
// 24.
uint32_t Word(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace

bool RtcpReportPacketReportBlockReader::TryRead(
    uint8_t count, const memory::Buffer2View<const uint8_t*>& view,
    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>* blocks) const {
    constexpr size_t kLength = RtcpReportPacketReportBlock::kLength;
    blocks->reserve(blocks->size() + count);
    // Blocks in one fragment (a datagram as received) are read in place.
    const uint8_t* const start = view.GetStartBytes(count * kLength);
    for (size_t index = 0; index < count; ++index) {
        const size_t offset = index * kLength;
        // Avoids unsigned wrap once the offset passes the end. With 30 bytes and a count of 2, the
        // first block sees 30 and is read; the second sees 6 and fails.
        const size_t remaining = view.GetSize() > offset ? view.GetSize() - offset : 0;
        if (remaining < kLength) {
            TAVRIN_DROP_DETAIL() << "Unable to read RtcpReportPacketReportBlock because its size [" << kLength
                                 << "] is bigger than the size of the buffer [" << remaining << "]";
            return false;
        }
        uint8_t copy[kLength];
        const uint8_t* bytes = start != nullptr ? start + offset : copy;
        if (start == nullptr) {
            memory::Buffer2ViewAccessor::ReadBytes(view, copy, offset, kLength);
        }
        auto block = RtcpCompoundArena::MakeShared<RtcpReportPacketReportBlock>();
        block->mediaSsrc = Word(bytes);
        // The fraction is the top byte of the word whose other 24 bits hold the loss count, hence
        // the mask below.
        block->fractionLost = bytes[4];
        // The 24-bit two's complement value, sign-extended.
        const uint32_t lost = Word(bytes + 4) & 0xffffffu;
        // Bit 23 is the sign: 0xffffff becomes 16777215 - 16777216 = -1, and 0x800000 becomes
        // -8388608.
        block->cumulativeNumberOfPacketsLost = static_cast<int32_t>(lost) - ((lost & 0x800000u) != 0 ? 0x1000000 : 0);
        block->extendedHighestSequenceNumberReceived = Word(bytes + 8);
        block->interarrivalJitter = Word(bytes + 12);
        block->lastSr = Word(bytes + 16);
        block->delaySinceLastSr = Word(bytes + 20);
        blocks->push_back(std::move(block));
    }
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
