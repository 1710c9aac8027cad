/*
 * Takes over when the inline TryRead cannot find the whole header in one fragment: a packet that
 * is too short is counted and refused, a split header is gathered and decoded.
 */
#include "Rtp/Parsing/RtpHeaderReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

system::InputDropCounter truncatedDrops("rtp-truncated");

}  // namespace

bool RtpHeaderReader::TryReadAcrossFragments(const memory::Buffer2View<const uint8_t*>& view, RtpHeader* header) const {
    if (view.GetSize() < RtpHeader::kLength) {
        TAVRIN_DROP_INPUT(truncatedDrops) << "Unable to read header from buffer that is too small";
        return false;
    }
    // Decode needs contiguous bytes, which a split header lacks.
    uint8_t bytes[RtpHeader::kLength];
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes, 0, sizeof(bytes));
    Decode(bytes, header);
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
