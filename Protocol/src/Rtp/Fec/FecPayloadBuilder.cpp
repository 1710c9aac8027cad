#include "Rtp/Fec/FecPayloadBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

bool FecPayloadBuilder::CheckPayloadTypes() const {
    if (!redPacketType_.has_value()) {
        TAVRIN_DEBUG_ASSERT(false, "redPacketType_ must be set");
        return false;
    }
    if (!fecPacketType_.has_value()) {
        TAVRIN_DEBUG_ASSERT(false, "fecPacketType_ must be set");
        return false;
    }
    return true;
}

void FecPayloadBuilder::WarnMaskPastWindow() {
    TAVRIN_DEBUG_ASSERT(false, "Unable to select payloads according to mask");
}

void FecPayloadBuilder::WarnNothingSelected(FecLevel0HeaderMask mask) {
    TAVRIN_DEBUG_ASSERT(false, "No payload is selected although the mask [" << mask << "] is not zero");
}

void FecPayloadBuilder::WarnEmptyWindow(int64_t distance) {
    TAVRIN_DEBUG_ASSERT(false, "The distance between Payload collection end and payload collection begin ["
                                   << distance << "] is less than 1");
}

void FecPayloadBuilder::WarnWindowOutOfOrder(uint64_t first, uint64_t last) {
    TAVRIN_DEBUG_ASSERT(
        false, "The sequence number of last payload [" << last << "] is less than that of the first [" << first << "]");
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
