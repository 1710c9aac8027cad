#pragma once

#include "Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformationReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the 8-byte entries of a full intra request; false when the bytes are not whole entries.
class RtcpFullIntraRequestReader final : public IRtcpPayloadSpecificFeedbackControlInformationReader {
public:
    bool TryRead(const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
