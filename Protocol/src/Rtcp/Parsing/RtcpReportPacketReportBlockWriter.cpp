/*
 * Encodes report blocks into the 24-byte big-endian form that the block reader decodes. Each block
 * is put together on the stack and then written to the view in one call.
 */
#include "Rtcp/Parsing/RtcpReportPacketReportBlockWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

void PutWord(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

}  // namespace

size_t RtcpReportPacketReportBlockWriter::AddToBuffer(
    const std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>& blocks,
    const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    constexpr size_t kLength = RtcpReportPacketReportBlock::kLength;
    for (const auto& block : blocks) {
        uint8_t bytes[kLength];
        PutWord(bytes, block->mediaSsrc);
        // Clamped before masking, because the mask alone could flip the sign: 8388608 would be
        // stored as 0x800000 and read back as -8388608.
        const int32_t lost = std::clamp(block->cumulativeNumberOfPacketsLost,
                                        RtcpReportPacketReportBlock::kMinimumCumulativeNumberOfPacketsLost,
                                        RtcpReportPacketReportBlock::kMaximumCumulativeNumberOfPacketsLost);
        PutWord(bytes + 4, static_cast<uint32_t>(lost) & 0xffffffu);
        // Must follow the write of the loss count, which covers this byte too and sets it to zero.
        bytes[4] = block->fractionLost;
        PutWord(bytes + 8, block->extendedHighestSequenceNumberReceived);
        PutWord(bytes + 12, block->interarrivalJitter);
        PutWord(bytes + 16, block->lastSr);
        PutWord(bytes + 20, block->delaySinceLastSr);
        memory::Buffer2ViewAccessor::WriteBytes(view, offset, bytes, kLength);
        offset += kLength;
    }
    // The offset advanced above is a local copy, so the caller moves on by this result; no blocks
    // give 0.
    return kLength * blocks.size();
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
